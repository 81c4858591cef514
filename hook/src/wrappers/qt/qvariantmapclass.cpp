#include "qvariantmapclass.h"

#include "constructor.h"
#include "inspector.h"
#include "method.h"
#include "property.h"
#include "qtarguments.h"

#include <QtCore/QMap>
#include <QtCore/QVariant>

namespace Wexel {
namespace QtWrapper {

namespace {
using Map = QMap<QString, QVariant>;

enum MethodIndex { Contains, IsEmpty, Clear, Count, Remove, Insert, Key, Keys, KeysOf, Values, Take, Value,
                   NumMethods };

Argument byRef(const char *className, const char *name)
{
    return classArg(className, QString::fromLatin1(name), ObjectAttribute::Reference);
}

Argument result(const char *className)
{
    return classArg(className, QString(), 0);
}

template<typename T>
const T &argument(const ObjectList &args, int k)
{
    return *static_cast<const T *>(args.at(k)->data());
}

// A new heap copy, owned by the object of the named class that holds it.
template<typename T>
SharedPtr<Object> ownedResult(const char *className, const T &value)
{
    const Class *cls = Inspector::self()->type(QString::fromLatin1(className));
    if (!cls)
        return SharedPtr<Object>();
    SharedPtr<Object> object = cls->wrap(new T(value), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

// Arguments come unchecked from the runner: one that is missing, without
// data or of another class gives no result.
bool haveArguments(const ObjectList &args, std::initializer_list<const Class *> classes)
{
    if (args.size() < int(classes.size()))
        return false;
    int k = 0;
    for (const Class *cls : classes) {
        const SharedPtr<Object> &a = args.at(k++);
        if (!cls || !a || !a->data() || !a->isA(cls))
            return false;
    }
    return true;
}
}

QVariantMapClass::QVariantMapClass(const char *name) : Class(name, true)
{
    setNumConstructors(2);
    setNumMethods(NumMethods);
    setNumProperties(2);
    setNumEnums(0);
}

void QVariantMapClass::deleteObjectData(void *data, const ObjectAttribute &attribute) const
{
    if (attribute.isArray())
        delete[] static_cast<Map *>(data);
    else
        delete static_cast<Map *>(data);
}

Constructor *QVariantMapClass::createConstructor(int index) const
{
    switch (index) {
    case 0:
        return new Constructor(this, Signature(), 0);
    case 1:
        return new Constructor(
            this, Signature(Argument(QStringLiteral("other"), this, ObjectAttribute(ObjectAttribute::Reference, 0), nullptr)),
            1);
    default:
        return nullptr;
    }
}

Method *QVariantMapClass::createMethod(int index) const
{
    const auto method = [this, index](const Argument &ret, const char *name, const Signature &signature) {
        return new Method(this, ret, QString::fromLatin1(name), signature, false, index);
    };
    const Signature key(byRef("QString", "key"));
    const Signature value(byRef("QVariant", "value"));
    switch (index) {
    case Contains: return method(boolArg(), "contains", key);
    case IsEmpty: return method(boolArg(), "isEmpty", Signature());
    case Clear: return method(voidArg(), "clear", Signature());
    case Count: return method(intArg(), "count", key);
    case Remove: return method(intArg(), "remove", key);
    case Insert: return method(voidArg(), "insert", Signature(byRef("QString", "key"), byRef("QVariant", "value")));
    case Key: return method(result("QString"), "key", value);
    case Keys: return method(result("QList<QString>"), "keys", Signature());
    case KeysOf: return method(result("QList<QString>"), "keys", value);
    case Values: return method(result("QList<QVariant>"), "values", Signature());
    case Take: return method(result("QVariant"), "take", key);
    case Value: return method(result("QVariant"), "value", key);
    default: return nullptr;
    }
}

Property *QVariantMapClass::createProperty(int index) const
{
    switch (index) {
    case 0: return new Property(this, boolArg(), QStringLiteral("empty"), Property::Readable, 0);
    case 1: return new Property(this, intArg(), QStringLiteral("size"), Property::Readable, 1);
    default: return nullptr;
    }
}

SharedPtr<Object> QVariantMapClass::getProperty(int index, SharedPtr<Object> object, const Property *) const
{
    const Map *map = object ? static_cast<const Map *>(object->data()) : nullptr;
    if (!map)
        return SharedPtr<Object>();
    switch (index) {
    case 0: return Inspector::self()->createPrimitive(map->isEmpty());
    case 1: return Inspector::self()->createPrimitive(int(map->size()));
    default: return SharedPtr<Object>();
    }
}

SharedPtr<Object> QVariantMapClass::invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                                           const Method *) const
{
    Map *map = self ? static_cast<Map *>(self->data()) : nullptr;
    if (!map || index < 0 || index >= NumMethods)
        return SharedPtr<Object>();
    Inspector *inspector = Inspector::self();
    const Class *key = inspector->type(QStringLiteral("QString"));
    const Class *value = inspector->type(QStringLiteral("QVariant"));
    const bool fits = index == IsEmpty || index == Clear || index == Keys || index == Values
        ? true
        : index == Insert ? haveArguments(args, {key, value})
                          : haveArguments(args, {index == Key || index == KeysOf ? value : key});
    if (!fits)
        return SharedPtr<Object>();
    switch (index) {
    case Contains: return inspector->createPrimitive(map->contains(argument<QString>(args, 0)));
    case IsEmpty: return inspector->createPrimitive(map->isEmpty());
    case Clear:
        map->clear();
        return inspector->voidObject();
    case Count: return inspector->createPrimitive(int(map->count(argument<QString>(args, 0))));
    case Remove: return inspector->createPrimitive(int(map->remove(argument<QString>(args, 0))));
    case Insert:
        map->insert(argument<QString>(args, 0), argument<QVariant>(args, 1));
        return inspector->voidObject();
    case Key: return ownedResult("QString", map->key(argument<QVariant>(args, 0)));
    case Keys: return ownedResult("QList<QString>", QList<QString>(map->keys()));
    case KeysOf: return ownedResult("QList<QString>", QList<QString>(map->keys(argument<QVariant>(args, 0))));
    case Values: return ownedResult("QList<QVariant>", QList<QVariant>(map->values()));
    case Take: return ownedResult("QVariant", map->take(argument<QString>(args, 0)));
    case Value: return ownedResult("QVariant", map->value(argument<QString>(args, 0)));
    default: return SharedPtr<Object>();
    }
}

SharedPtr<Object> QVariantMapClass::construct(int index, const ObjectList &args, const Constructor *) const
{
    Map *map = nullptr;
    if (index == 0)
        map = new Map;
    else if (index == 1 && haveArguments(args, {this}))
        map = new Map(argument<Map>(args, 0));
    if (!map)
        return SharedPtr<Object>();
    SharedPtr<Object> object = wrap(map, ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

} // namespace QtWrapper
} // namespace Wexel
