#pragma once

#include "class.h"
#include "constructor.h"
#include "inspector.h"
#include "method.h"
#include "namespace.h"
#include "property.h"

namespace Wexel {

// What the Map and Array classes share: objects that own a copy of a native
// container of object handles, made by constructor 0.
template<typename Container, typename Derived>
class ContainerClass : public Class
{
public:
    // Made while the inspector starts: registered in the global namespace.
    explicit ContainerClass(const char *name) : Class(name, true) {}

    static const Class *registeredClass()
    {
        Namespace *ns = Inspector::self()->globalNamespace();
        return ns ? ns->getClass(QLatin1String(Derived::ScriptName)) : nullptr;
    }

    static SharedPtr<Object> wrapObject(const Container &container)
    {
        const Class *cls = registeredClass();
        if (!cls)
            return SharedPtr<Object>();
        SharedPtr<Object> object = cls->wrap(new Container(container), ObjectAttribute::Pointer());
        object->setAutoDelete(true);
        return object;
    }

    // The container itself; null for a null object or one of another class.
    static Container *unwrapInternal(SharedPtr<Object> object)
    {
        const Class *cls = registeredClass();
        if (!object || !cls || !object->isA(cls))
            return nullptr;
        return static_cast<Container *>(object->data());
    }

    static Container unwrapObject(SharedPtr<Object> object)
    {
        const Container *c = unwrapInternal(object);
        return c ? *c : Container();
    }

    void deleteObjectData(void *data, const ObjectAttribute &) const override
    {
        delete static_cast<Container *>(data);
    }

    Constructor *createConstructor(int index) const override
    {
        return index == 0 ? new Constructor(this, Signature(), 0) : nullptr;
    }

    SharedPtr<Object> construct(int index, const ObjectList &, const Constructor *) const override
    {
        return index == 0 ? wrapObject(Container()) : SharedPtr<Object>();
    }

protected:
    static Argument stringArgument(const char *name)
    {
        return Argument(QString::fromLatin1(name), Inspector::self()->type(Inspector::Char),
                        ObjectAttribute::PointerFlag, 0);
    }
    static Argument anyArgument(const char *name)
    {
        return Argument(QString::fromLatin1(name), Inspector::self()->type(Inspector::Void), 0, 0);
    }
    static Argument int64Argument(const char *name)
    {
        return Argument(QString::fromLatin1(name), Inspector::self()->type(Inspector::Int64), 0, 0);
    }
    // The container of a receiver; invoke and getProperty see only
    // receivers of the class.
    static Container *containerOf(const SharedPtr<Object> &object)
    {
        return object ? static_cast<Container *>(object->data()) : nullptr;
    }
};

} // namespace Wexel
