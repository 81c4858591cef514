#include "mapclass.h"

#include "arrayclass.h"

namespace Wexel {

MapClass::MapClass() : ContainerClass("Wexel_Map")
{
    setNumConstructors(1);
    setNumMethods(2);
    setNumProperties(2);
    setNumEnums(0);
}

Argument MapClass::mapClassArg(const std::string &name)
{
    return Argument(QString::fromUtf8(name.c_str()), registeredClass(), 0, 0);
}

Method *MapClass::createMethod(int index) const
{
    switch (index) {
    case 0:
        return new Method(this, anyArgument(""), QStringLiteral("at"), Signature(stringArgument("i")), false, 0);
    case 1:
        return new Method(this, anyArgument(""), QStringLiteral("insert"),
                          Signature(stringArgument("i"), anyArgument("")), false, 1);
    default:
        return nullptr;
    }
}

Property *MapClass::createProperty(int index) const
{
    switch (index) {
    case 0:
        return new Property(this, int64Argument(""), QStringLiteral("length"), Property::Readable, 0);
    case 1:
        return new Property(this, ArrayClass::arrayClassArg(std::string()), QStringLiteral("keys"),
                            Property::Readable, 1);
    default:
        return nullptr;
    }
}

SharedPtr<Object> MapClass::getProperty(SharedPtr<Object> object, const Property *property) const
{
    const Container *c = containerOf(object);
    if (!property || !c)
        return SharedPtr<Object>();
    Inspector *inspector = Inspector::self();
    if (property->index() == 0)
        return inspector->createPrimitive(static_cast<long long>(c->size()));
    if (property->index() != 1)
        return SharedPtr<Object>();
    ArrayClass::Container keys;
    for (auto it = c->cbegin(); it != c->cend(); ++it)
        keys.push_back(inspector->createPrimitive(it.key().toUtf8().constData()));
    return ArrayClass::wrapObject(keys);
}

SharedPtr<Object> MapClass::invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                                   const Method *method) const
{
    Container *c = containerOf(self);
    if (!c || !method || !verifyMethodArgumentCount(className(), method, args) || !args.at(0))
        return SharedPtr<Object>();
    const QString key = args.at(0)->toString();
    Inspector *inspector = Inspector::self();
    if (index == 0) {
        const auto found = c->constFind(key);
        if (found == c->cend()) {
            inspector->setError(QStringLiteral("Map key not found"));
            return SharedPtr<Object>();
        }
        return found.value();
    }
    if (index == 1) {
        // The first value given for a key stays.
        if (!c->contains(key))
            c->insert(key, args.at(1));
        return inspector->voidObject();
    }
    return SharedPtr<Object>();
}

SharedPtr<Object> MapClass::createRemoteObject(const Container &map)
{
    const Class *cls = registeredClass();
    const Constructor *make = cls ? cls->constructor(0) : nullptr;
    SharedPtr<Object> object = make ? make->construct(ObjectList()) : SharedPtr<Object>();
    const MethodList insert = cls ? cls->methods(QStringLiteral("insert")) : MethodList();
    if (!object || insert.empty())
        return object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        insert.front()->invoke(object,
                               ObjectList{Inspector::self()->createPrimitive(it.key().toUtf8().constData()), it.value()});
    return object;
}

MapClass::Container MapClass::unwrapRemoteObject(SharedPtr<Object> object)
{
    Container result;
    const Class *cls = object ? object->type() : nullptr;
    const Property *keys = cls ? cls->property(QStringLiteral("keys")) : nullptr;
    const MethodList at = cls ? cls->methods(QStringLiteral("at")) : MethodList();
    if (!keys || at.empty())
        return result;
    for (const SharedPtr<Object> &key : ArrayClass::unwrapRemoteObject(keys->get(object))) {
        if (key)
            result.insert(key->toString(), at.front()->invoke(object, ObjectList{key}));
    }
    return result;
}

} // namespace Wexel
