#ifndef WEXEL_MARGINSCLASS_H
#define WEXEL_MARGINSCLASS_H

// What the script classes "QMargins" and "QMarginsF" share, over the margins
// type T and its number type V: the constructors of no sides and of the four
// (left, top, right, bottom, as Qt's), isNull, and the properties bottom,
// left, right and top.

#include "class.h"
#include "constructor.h"
#include "inspector.h"
#include "method.h"
#include "property.h"
#include "qtarguments.h"

#include <type_traits>

namespace Wexel {
namespace QtWrapper {

template<typename T, typename V>
class MarginsClass : public Class
{
public:
    explicit MarginsClass(const char *name) : Class(name, true)
    {
        setNumConstructors(2);
        setNumMethods(1);
        setNumProperties(4);
        setNumEnums(0);
    }

    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override
    {
        if (attribute.isArray())
            delete[] static_cast<T *>(data);
        else
            delete static_cast<T *>(data);
    }

    Constructor *createConstructor(int index) const override
    {
        if (index == 1)
            return new Constructor(this, Signature(valueArg(), valueArg(), valueArg(), valueArg()), 1);
        return index == 0 ? new Constructor(this, Signature(), 0) : nullptr;
    }

    Method *createMethod(int index) const override
    {
        return index == 0 ? new Method(this, boolArg(), QStringLiteral("isNull"), Signature(), false, 0) : nullptr;
    }

    Property *createProperty(int index) const override
    {
        static const char *const names[] = {"bottom", "left", "right", "top"};
        if (index < 0 || index > 3)
            return nullptr;
        return new Property(this, valueArg(), QString::fromLatin1(names[index]),
                            Property::Readable | Property::Writable, index);
    }

    // A value of another class than V is refused, never read as a V.
    bool setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value, const Property *) const override
    {
        T *margins = marginsOf(object);
        if (!margins || index < 0 || index > 3 || !value || !value->data() || value->type() != valueArg().type())
            return false;
        const V v = *static_cast<const V *>(value->data());
        switch (index) {
        case 0: margins->setBottom(v); break;
        case 1: margins->setLeft(v); break;
        case 2: margins->setRight(v); break;
        default: margins->setTop(v); break;
        }
        return true;
    }

    SharedPtr<Object> getProperty(int index, SharedPtr<Object> object, const Property *) const override
    {
        const T *margins = marginsOf(object);
        if (!margins)
            return SharedPtr<Object>();
        switch (index) {
        case 0: return Inspector::self()->createPrimitive(margins->bottom());
        case 1: return Inspector::self()->createPrimitive(margins->left());
        case 2: return Inspector::self()->createPrimitive(margins->right());
        case 3: return Inspector::self()->createPrimitive(margins->top());
        default: return SharedPtr<Object>();
        }
    }

    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &, const Method *) const override
    {
        const T *margins = marginsOf(self);
        return index == 0 && margins ? Inspector::self()->createPrimitive(margins->isNull()) : SharedPtr<Object>();
    }

    SharedPtr<Object> construct(int index, const ObjectList &args, const Constructor *) const override
    {
        V sides[4] = {};
        if (index == 1) {
            // Each side is a number of the class's own type, never read as another.
            for (int i = 0; i < 4; ++i) {
                const SharedPtr<Object> &a = i < int(args.size()) ? args.at(i) : SharedPtr<Object>();
                if (!a || !a->data() || a->type() != valueArg().type())
                    return SharedPtr<Object>();
                sides[i] = *static_cast<const V *>(a->data());
            }
        } else if (index != 0) {
            return SharedPtr<Object>();
        }
        SharedPtr<Object> object = wrap(index == 1 ? new T(sides[0], sides[1], sides[2], sides[3]) : new T,
                                         ObjectAttribute::Value());
        object->setAutoDelete(true);
        return object;
    }

private:
    static T *marginsOf(const SharedPtr<Object> &object) { return object ? static_cast<T *>(object->data()) : nullptr; }
    static Argument valueArg() { return std::is_same<V, int>::value ? intArg() : doubleArg(); }
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_MARGINSCLASS_H
