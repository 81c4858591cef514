// The runner's object ids: the dictionary of the objects it holds, the
// object tree by id, conversions to and from plain values, and the objects
// the runner asks to be made.
#include "hook.h"
#include "hook_p.h"

#include "arrayclass.h"
#include "class.h"
#include "delegatefactory.h"
#include "inspector.h"
#include "mapclass.h"
#include "objecthierarchydelegate.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

#include <cstdio>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Wexel {

void hookLogLine(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void refuseCall(const QString &text)
{
    hookLogLine(text);
    Inspector::self()->setError(text);
}

namespace {

bool isPrimitive(const Class *cls)
{
    return cls && cls->classId() >= Inspector::Short && cls->classId() <= Inspector::Int64;
}

// The class the inspector answered with, or null where it knows none (it
// answers with the undefined class).
const Class *definedClass(const Class *cls)
{
    return cls == Inspector::self()->type(Inspector::Undefined) ? nullptr : cls;
}

void invalidId(const char *text, int id)
{
    hookLogLine(QLatin1String(text) + QString::number(id));
}

// The runner's object, or the operation's line and null.
SharedPtr<Object> heldObject(const Hook *hook, int id, const char *text)
{
    SharedPtr<Object> object = hook->objectById(id);
    if (!object)
        invalidId(text, id);
    return object;
}

// The objects an array or a map holds; empty for any other object.
std::vector<Object *> heldElements(Object *object)
{
    std::vector<Object *> elements;
    if (ArrayClass::Container *array = ArrayClass::unwrapInternal(SharedPtr<Object>(object))) {
        for (const SharedPtr<Object> &e : *array)
            elements.push_back(e.data());
    } else if (MapClass::Container *map = MapClass::unwrapInternal(SharedPtr<Object>(object))) {
        // A map sharing its entries with a copy would count them once for both.
        map->detach();
        for (const SharedPtr<Object> &e : *map)
            elements.push_back(e.data());
    }
    return elements;
}

// Arrays and maps the runner fills with one another (or with themselves)
// hold each other's counts up, so dropping the runner's handles alone would
// never free them. Among the containers reachable from the dropped objects,
// which the caller still holds once each, those only that ring holds are
// emptied; a container anything else still holds keeps its elements.
void releaseUnheldRings(const std::vector<Object *> &dropped)
{
    std::unordered_map<Object *, int> inner; // container -> counts from the ring
    std::vector<Object *> order;
    std::vector<Object *> pending;
    for (Object *object : dropped) {
        if (object && !heldElements(object).empty() && inner.emplace(object, 0).second)
            pending.push_back(object);
    }
    while (!pending.empty()) {
        Object *object = pending.back();
        pending.pop_back();
        order.push_back(object);
        for (Object *e : heldElements(object)) {
            if (e && !heldElements(e).empty() && inner.emplace(e, 0).second)
                pending.push_back(e);
        }
    }
    for (Object *object : order) {
        for (Object *e : heldElements(object)) {
            const auto found = inner.find(e);
            if (found != inner.end())
                ++found->second;
        }
    }
    std::unordered_map<Object *, int> callers;
    for (Object *object : dropped)
        ++callers[object];
    // Held from outside the ring: kept, with everything it reaches.
    std::vector<Object *> kept;
    for (Object *object : order) {
        if (object->refCount() > inner[object] + callers[object])
            kept.push_back(object);
    }
    std::unordered_map<Object *, bool> live;
    while (!kept.empty()) {
        Object *object = kept.back();
        kept.pop_back();
        if (std::exchange(live[object], true))
            continue;
        for (Object *e : heldElements(object)) {
            if (inner.count(e))
                kept.push_back(e);
        }
    }
    // Moved out first and freed together: emptying one container may free
    // another of the ring.
    std::vector<ArrayClass::Container> arrays;
    std::vector<MapClass::Container> maps;
    for (Object *object : order) {
        if (live[object])
            continue;
        if (ArrayClass::Container *array = ArrayClass::unwrapInternal(SharedPtr<Object>(object)))
            arrays.push_back(std::exchange(*array, {}));
        else if (MapClass::Container *map = MapClass::unwrapInternal(SharedPtr<Object>(object)))
            maps.push_back(std::exchange(*map, {}));
    }
}

} // namespace

QVariant Hook::objectToVariant(SharedPtr<Object> object)
{
    if (!object)
        return QVariant();
    const int id = object->generateIndex();
    ObjectHandle &handle = d_func()->objects[id];
    if (!handle.object)
        handle.object = object;
    ++handle.count;
    const Class *cls = object->type();
    return QString(QString::number(id) + QLatin1Char(',') + QString::number(cls ? cls->classId() : -1));
}

SharedPtr<Object> Hook::objectById(int id) const
{
    return d_func()->objects.value(id).object;
}

void Hook::remoteObjectDestroyed(int id)
{
    QMap<int, ObjectHandle> &objects = d_func()->objects;
    const auto found = objects.find(id);
    if (found == objects.end() || --found->count > 0)
        return;
    // The object may die here and run code that reaches the dictionary.
    const SharedPtr<Object> last = std::move(found->object);
    objects.erase(found);
    releaseUnheldRings({ last.data() });
}

void Hook::clearObjectDict()
{
    // Swapped out first: a dying object must not see a half-cleared map.
    const QMap<int, ObjectHandle> gone = std::exchange(d_func()->objects, {});
    std::vector<Object *> dropped;
    for (const ObjectHandle &handle : gone)
        dropped.push_back(handle.object.data());
    releaseUnheldRings(dropped);
}

ObjectList Hook::idsToObjects(const FList<int> &ids) const
{
    ObjectList objects;
    for (int id : ids)
        objects.push_back(objectById(id));
    return objects;
}

int Hook::numObjects(int id)
{
    if (id == 0)
        return Inspector::self()->numObjects();
    const SharedPtr<Object> object = heldObject(this, id, "Hook::numObjects: invalid object id ");
    return object ? object->numChildren() : -1;
}

SharedPtr<Object> Hook::objectByIndex(int parentId, int index)
{
    if (parentId == 0) {
        Inspector *inspector = Inspector::self();
        if (index < 0 || index >= inspector->numObjects()) {
            hookLogLine(QStringLiteral("Hook::objectByIndex: index out of range!"));
            return SharedPtr<Object>();
        }
        SharedPtr<Object> object = inspector->object(index);
        if (!object)
            invalidId("Hook::objectByIndex: invalid object id ", index);
        return object;
    }
    const SharedPtr<Object> parent = heldObject(this, parentId, "Hook::objectByIndex: invalid parent object id ");
    return parent ? parent->child(index) : SharedPtr<Object>();
}

ObjectList Hook::objects(int id)
{
    if (id == 0)
        return Inspector::self()->objects();
    const SharedPtr<Object> object = heldObject(this, id, "Hook::objects: invalid parent object id ");
    return object ? object->children() : ObjectList();
}

QString Hook::objectName(int id)
{
    const SharedPtr<Object> object = heldObject(this, id, "Hook::objectName: invalid object id ");
    return object ? object->name() : QString();
}

QString Hook::qualifiedObjectName(int id)
{
    const SharedPtr<Object> object = heldObject(this, id, "Hook::qualifiedObjectName: invalid object id ");
    return object ? object->qualifiedName() : QString();
}

SharedPtr<Object> Hook::parent(int id)
{
    const SharedPtr<Object> object = objectById(id);
    if (!object) {
        invalidId("Hook::parent: invalid object id ", id);
        return SharedPtr<Object>();
    }
    auto *hierarchy = getDelegate<ObjectHierarchyDelegate>(object->type());
    if (!hierarchy) {
        hookLogLine(QStringLiteral("Hook::parent: object with id ") + QString::number(id) + QStringLiteral(" and type ")
                + object->className() + QStringLiteral("has no HierarchyDelegate"));
        return SharedPtr<Object>();
    }
    return hierarchy->parent(object);
}

QString Hook::objectToDebugString(int id)
{
    const SharedPtr<Object> object = heldObject(this, id, "Hook::objectToDebugString: invalid object id");
    return object ? object->toDebugString() : QString();
}

QByteArray Hook::getObjectAttribute(int id)
{
    const SharedPtr<Object> object = objectById(id);
    if (!object) {
        invalidId("Hook::getObjectAttribute: invalid object id", id);
        return QByteArray();
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(3);
    object->objectAttribute().writeObject(stream);
    return bytes;
}

namespace {

// One lookup for every conversion: the object, or the line and the
// neutral value with ok false.
template<typename T, typename Convert>
T convertObject(const SharedPtr<Object> &object, int id, const char *text, T neutral, bool *ok, Convert convert)
{
    *ok = bool(object);
    if (!object) {
        invalidId(text, id);
        return neutral;
    }
    return convert(object);
}

} // namespace

int Hook::objectToInteger(int id, bool *ok)
{
    return convertObject(objectById(id), id, "Hook::objectToInteger: invalid object id", -1, ok,
                         [](const SharedPtr<Object> &o) { return o->toInteger(); });
}

qint64 Hook::objectToInt64(int id, bool *ok)
{
    return convertObject<qint64>(objectById(id), id, "Hook::objectToInt64: invalid object id", -1, ok,
                                 [](const SharedPtr<Object> &o) { return qint64(o->toInt64()); });
}

QString Hook::objectToString(int id, bool *ok)
{
    return convertObject(objectById(id), id, "Hook::objectToString: invalid object id", QString(), ok,
                         [](const SharedPtr<Object> &o) { return o->toString(); });
}

double Hook::objectToDouble(int id, bool *ok)
{
    return convertObject(objectById(id), id, "Hook::objectToDouble: invalid object id", -1.0, ok,
                         [](const SharedPtr<Object> &o) { return o->toDouble(); });
}

bool Hook::objectToBoolean(int id, bool *ok)
{
    return convertObject(objectById(id), id, "Hook::objectToBoolean: invalid object id", false, ok,
                         [](const SharedPtr<Object> &o) { return o->toBoolean(); });
}

void Hook::objectFromInteger(int id, int value)
{
    if (const SharedPtr<Object> object = heldObject(this, id, "Hook::objectFromInteger: invalid object id"))
        object->fromInteger(value);
}

void Hook::objectFromInt64(int id, qint64 value)
{
    if (const SharedPtr<Object> object = heldObject(this, id, "Hook::objectFromInt64: invalid object id"))
        object->fromInt64(value);
}

void Hook::objectFromString(int id, const QString &value)
{
    if (const SharedPtr<Object> object = heldObject(this, id, "Hook::objectFromString: invalid object id"))
        object->fromString(value);
}

void Hook::objectFromDouble(int id, const double &value)
{
    if (const SharedPtr<Object> object = heldObject(this, id, "Hook::objectFromDouble: invalid object id"))
        object->fromDouble(value);
}

void Hook::objectFromBoolean(int id, bool value)
{
    if (const SharedPtr<Object> object = heldObject(this, id, "Hook::objectFromBoolean: invalid object id"))
        object->fromBoolean(value);
}

bool Hook::objectIsNull(int id)
{
    const SharedPtr<Object> object = heldObject(this, id, "Hook::objectIsNull: invalid object id");
    return object ? object->isNull() : false;
}

int Hook::objectCast(int id, int classId)
{
    const SharedPtr<Object> object = objectById(id);
    if (!object) {
        refuseCall(QStringLiteral("Hook::objectCast: invalid object id ") + QString::number(id));
        return -1;
    }
    ObjectHandle &handle = d_func()->objects[id];
    handle.refusedCast.clear();
    const Class *target = definedClass(Inspector::self()->type(classId));
    if (!target) {
        handle.refusedCast = QStringLiteral("there is no class with id %1 to cast object %2 to")
                                 .arg(classId)
                                 .arg(id);
        refuseCall(QStringLiteral("Hook::objectCast: ") + handle.refusedCast);
        return -1;
    }
    const QString from = object->className();
    const SharedPtr<Object> cast = object->castTo(target);
    // The object model keeps an object it cannot take as the class (a
    // QLabel as a QLineEdit, a primitive of another native type) as it was.
    if (!cast || cast->type() != target) {
        const bool primitives = cast && isPrimitive(cast->type()) && isPrimitive(target);
        handle.refusedCast = QString::fromLatin1(primitives ? "cannot retype the %1 with id %2 as %3"
                                                       : "the %1 with id %2 is no %3 and was not cast to it")
                                 .arg(from)
                                 .arg(id)
                                 .arg(target->className());
        refuseCall(QStringLiteral("Hook::objectCast: ") + handle.refusedCast);
        return -1;
    }
    return cast->type()->classId();
}

SharedPtr<Object> Hook::objectReference(int id)
{
    const SharedPtr<Object> object = heldObject(this, id, "Hook::objectReference: invalid object id ");
    return object ? object->reference() : SharedPtr<Object>();
}

SharedPtr<Object> Hook::objectDereference(int id)
{
    const SharedPtr<Object> object = heldObject(this, id, "Hook::objectDereference: invalid object id ");
    return object ? object->dereference() : SharedPtr<Object>();
}

bool Hook::objectCompare(int first, int second)
{
    const SharedPtr<Object> a = objectById(first);
    if (!a) {
        refuseCall(QStringLiteral("Hook::objectCompare: invalid 1st object id ") + QString::number(first));
        return false;
    }
    const SharedPtr<Object> b = objectById(second);
    if (!b) {
        refuseCall(QStringLiteral("Hook::objectCompare: invalid 2nd object id ") + QString::number(second));
        return false;
    }
    const bool same = a->compare(b);
    // A deleted object is null: it equals only another null one.
    for (const auto &[id, object] : {std::pair(first, a), std::pair(second, b)}) {
        if (!same && object->isNull())
            refuseCall(QStringLiteral("Hook::objectCompare: the %1 with id %2 is null or deleted")
                           .arg(object->className())
                           .arg(id));
    }
    return same;
}

namespace {
// A number from the runner's value: a number, or text that is one.
template<typename T>
bool numberOf(const QVariant &value, T *out)
{
    bool ok = false;
    if constexpr (std::is_floating_point_v<T>)
        *out = value.toDouble(&ok);
    else
        *out = T(value.toLongLong(&ok));
    return ok;
}
} // namespace

SharedPtr<Object> Hook::createPrimitive(const QString &typeName, const QVariant &value)
{
    Inspector *inspector = Inspector::self();
    const QString prefix = QStringLiteral("Hook::createPrimitive: ");
    if (typeName == QLatin1String("bool"))
        return inspector->createPrimitive(value.toBool());
    if (typeName == QLatin1String("char*"))
        return inspector->createPrimitive(value.toString().toUtf8().constData());
    if (typeName == QLatin1String("[char*"))
        return inspector->createPrimitive(QList<QString>(value.toStringList()));
    const bool numeric = QStringList{QStringLiteral("int"), QStringLiteral("long"), QStringLiteral("char"),
                                     QStringLiteral("double"), QStringLiteral("int64")}
                             .contains(typeName);
    if (!numeric) {
        // The runner's line stays the log's; the reason is its last error.
        hookLogLine(QStringLiteral("Hook::handleCall: F_CreatePrimitive: ") + typeName
                    + QStringLiteral("is not a primitive type"));
        const bool isClass = !typeName.isEmpty() && definedClass(inspector->type(typeName));
        inspector->setError(prefix
                            + (typeName.isEmpty() ? QStringLiteral("no type is named")
                                   : isClass ? QStringLiteral("%1 is a class, no primitive type; construct it").arg(typeName)
                                             : QStringLiteral("there is no primitive type %1").arg(typeName))
                            + QStringLiteral(" (int, long, bool, char, char*, double, int64, [char*)"));
        return SharedPtr<Object>();
    }
    qint64 integer = 0;
    double real = 0;
    if (!(typeName == QLatin1String("double") ? numberOf(value, &real) : numberOf(value, &integer))) {
        refuseCall(prefix + QStringLiteral("%1 is no %2").arg(value.toString(), typeName));
        return SharedPtr<Object>();
    }
    if (typeName == QLatin1String("int"))
        return inspector->createPrimitive(int(integer));
    if (typeName == QLatin1String("long"))
        return inspector->createPrimitive(long(int(integer)));
    if (typeName == QLatin1String("char"))
        return inspector->createPrimitive(int(integer) & 0xff);
    if (typeName == QLatin1String("double"))
        return inspector->createPrimitive(real);
    return inspector->createPrimitive(static_cast<long long>(integer));
}

SharedPtr<Object> Hook::createNull(const QString &className)
{
    // A null object without a class could not travel.
    Inspector *inspector = Inspector::self();
    const Class *cls = className.isEmpty() ? nullptr : definedClass(inspector->type(className));
    if (!cls) {
        refuseCall(className.isEmpty() ? QStringLiteral("Hook::createNull: no class is named")
                                       : QStringLiteral("Hook::createNull: there is no class %1").arg(className));
        return SharedPtr<Object>();
    }
    return cls->createNull();
}

SharedPtr<Object> Hook::getVoidObject()
{
    return Inspector::self()->voidObject();
}

} // namespace Wexel
