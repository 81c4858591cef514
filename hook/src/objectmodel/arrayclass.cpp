#include "arrayclass.h"

#include "primitive.h"

namespace Wexel {

ArrayClass::ArrayClass() : ContainerClass("Wexel_Array")
{
    setNumConstructors(1);
    setNumMethods(2);
    setNumProperties(1);
    setNumEnums(0);
}

Argument ArrayClass::arrayClassArg(const std::string &name)
{
    return Argument(QString::fromLatin1(name.c_str()), registeredClass(), 0, 0);
}

Method *ArrayClass::createMethod(int index) const
{
    if (index < 0 || index > 1)
        return nullptr;
    // The class's table owns what is made here.
    return index == 0
        ? new Method(this, anyArgument(""), QStringLiteral("at"), Signature(int64Argument("i")), false, 0)
        : new Method(this, anyArgument(""), QStringLiteral("push"), Signature(anyArgument("obj")), false, 1);
}

Property *ArrayClass::createProperty(int index) const
{
    if (index != 0)
        return nullptr;
    return new Property(this, int64Argument(""), QStringLiteral("length"), Property::Readable, 0);
}

SharedPtr<Object> ArrayClass::getProperty(SharedPtr<Object> object, const Property *property) const
{
    const Container *c = containerOf(object);
    if (!property || property->index() != 0 || !c)
        return SharedPtr<Object>();
    return Inspector::self()->createPrimitive(static_cast<long long>(c->size()));
}

SharedPtr<Object> ArrayClass::invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                                     const Method *method) const
{
    Container *c = containerOf(self);
    if (!c || !method || !verifyMethodArgumentCount(className(), method, args))
        return SharedPtr<Object>();
    Inspector *inspector = Inspector::self();
    if (index == 0) {
        if (!args.at(0))
            return SharedPtr<Object>();
        const long long i = args.at(0)->toInt64();
        if (i < 0) {
            inspector->setError(QStringLiteral("Negative index not supported"));
            return SharedPtr<Object>();
        }
        if (static_cast<unsigned long long>(i) >= c->size()) {
            inspector->setError(QStringLiteral("Out of bounds access: index: %1, size: %2").arg(i).arg(c->size()));
            return SharedPtr<Object>();
        }
        return c->at(size_t(i));
    }
    if (index == 1) {
        c->push_back(args.at(0));
        return inspector->voidObject();
    }
    return SharedPtr<Object>();
}

SharedPtr<Object> ArrayClass::createRemoteObject(const Container &elements)
{
    const Class *cls = registeredClass();
    const Constructor *make = cls ? cls->constructor(0) : nullptr;
    SharedPtr<Object> object = make ? make->construct(ObjectList()) : SharedPtr<Object>();
    const MethodList push = cls ? cls->methods(QStringLiteral("push")) : MethodList();
    if (!object || push.empty())
        return object;
    for (const SharedPtr<Object> &e : elements)
        push.front()->invoke(object, ObjectList{e});
    return object;
}

ArrayClass::Container ArrayClass::unwrapRemoteObject(SharedPtr<Object> object)
{
    Container result;
    const Class *cls = object ? object->type() : nullptr;
    const Property *length = cls ? cls->property(QStringLiteral("length")) : nullptr;
    const MethodList at = cls ? cls->methods(QStringLiteral("at")) : MethodList();
    SharedPtr<Object> count = length ? length->get(object) : SharedPtr<Object>();
    if (!count || at.empty())
        return result;
    const long long n = count->toInt64();
    for (long long i = 0; i < n; ++i)
        result.push_back(at.front()->invoke(object, ObjectList{Inspector::self()->createPrimitive(i)}));
    return result;
}

SharedPtr<Object> wrap(const QList<QString> &strings)
{
    ArrayClass::Container elements;
    for (const QString &s : strings)
        elements.push_back(wrap(s));
    return ArrayClass::wrapObject(elements);
}

void unwrap(SharedPtr<Object> object, QList<QString> *out)
{
    out->clear();
    for (const SharedPtr<Object> &e : ArrayClass::unwrapObject(object)) {
        QString s;
        if (e)
            unwrap(e, &s);
        out->append(s);
    }
}

} // namespace Wexel
