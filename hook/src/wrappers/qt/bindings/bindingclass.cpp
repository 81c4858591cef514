#include "bindingclass.h"

#include "constructor.h"
#include "globalclass.h"
#include "object.h"
#include "inspector.h"
#include "method.h"
#include "nativeregistry.h"
#include "property.h"
#include "propertydeclaration.h"
#include "qobjectclass.h"
#include "qtbindingsinit.h"
#include "signature.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaEnum>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace Wexel {

using namespace Binding;

namespace {
QObjectWatch s_watch;

const Class *primitiveClass(int id)
{
    return Inspector::self()->type(id);
}

// Qt names a few containers by their typedef; the script classes go by the
// template's name.
QByteArray scriptTypeName(const char *name)
{
    const QByteArray n(name);
    if (n == "QVariantList")
        return QByteArrayLiteral("QList<QVariant>");
    if (n == "QByteArrayList")
        return QByteArrayLiteral("QList<QByteArray>");
    return n;
}

const Class *knownClass(const QString &name)
{
    const Class *c = Inspector::self()->type(name);
    return c == primitiveClass(Inspector::Undefined) ? nullptr : c;
}

const Class *classOf(const TypeSpec &spec)
{
    if (spec.kind == TypeSpec::Primitive)
        return primitiveClass(spec.primitive);
    if (spec.kind == TypeSpec::Own)
        return nullptr;
    return spec.name ? knownClass(QString::fromLatin1(scriptTypeName(spec.name))) : nullptr;
}

// The hook's own objects (its attach watcher, sockets and servers, its
// windows) and what they hold: a script never gets them.
bool isHookOwn(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (std::strncmp(o->metaObject()->className(), "Wexel::", 7) == 0)
            return true;
    }
    return false;
}

// A member's or function's result as the object model holds it: the void
// object for no result, else an object of the requested class that owns a
// copy and points at a pointer's or reference's target.
SharedPtr<Object> wrapResult(const char *owner, const char *member, const TypeSpec &ret, void *value,
                             const Class *returnType)
{
    if (!returnType)
        returnType = classOf(ret);
    const bool owned = !(ret.flags & (TypeSpec::ReferenceFlag | TypeSpec::PointerFlag));
    if (!value && !(ret.flags & TypeSpec::PointerFlag)
        && (!returnType || returnType == primitiveClass(Inspector::Void)))
        return Inspector::self()->voidObject();
    if (!returnType) {
        // Every bound type has a class; a table naming one that is missing
        // is reported rather than handed on untyped.
        std::fprintf(stderr, "%s: no class for the result of %s\n", owner, member);
        return SharedPtr<Object>();
    }
    // A QObject is the script's object of that QObject, of its own class,
    // however the member declares it.
    if (value && (ret.flags & TypeSpec::PointerFlag) && s_watch.wrap) {
        if (isQObjectClass(returnType) && isHookOwn(static_cast<QObject *>(value)))
            return returnType->wrap(nullptr, ObjectAttribute(ret.flags, 0));
        if (isQObjectClass(returnType))
            return s_watch.wrap(static_cast<QObject *>(value));
    }
    SharedPtr<Object> object = returnType->wrap(value, ObjectAttribute(ret.flags, 0));
    if (object && owned)
        object->setAutoDelete(true);
    return object;
}

// The refusal a thunk left for the call that ran it; calls run on the
// thread the hook serves.
thread_local const char *pendingRefusal = nullptr;
// The tracked native the constructor just run made.
thread_local const void *pendingMade = nullptr;

// True when the thunk just run refused; its message is the last error.
bool refused()
{
    const char *message = pendingRefusal;
    if (!message)
        return false;
    pendingRefusal = nullptr;
    Inspector::self()->setError(QString::fromUtf8(message));
    return true;
}

// Every value argument must have an address to read; pointers may be null.
// A refusal says which argument of which member.
bool argumentsPresent(const char *owner, const char *member, const TypeSpec *specs, int count, void **args)
{
    for (int k = 0; k < count; ++k) {
        if (!(specs[k + 1].flags & TypeSpec::PointerFlag) && (!args || !args[k])) {
            Inspector::self()->setError(
                QStringLiteral("Argument %1 of %2::%3 is a null object; the member takes a value")
                    .arg(k + 1)
                    .arg(QLatin1String(owner), QLatin1String(member)));
            return false;
        }
    }
    return true;
}

// A C string argument is a text the hook made or gave, ended by its NUL:
// Qt reads it to that end, so neither a null nor a single character fits.
bool textsWhole(const char *owner, const char *member, const TypeSpec *specs, int count, const ObjectList &args)
{
    const Class *character = primitiveClass(Char);
    for (int k = 0; k < count && k < int(args.size()); ++k) {
        const TypeSpec &spec = specs[k + 1];
        if (spec.kind != TypeSpec::Primitive || spec.primitive != Char || !(spec.flags & TypeSpec::PointerFlag))
            continue;
        const SharedPtr<Object> &a = args.at(k);
        QString why;
        if (!a || a->isNull() || !a->data())
            why = QStringLiteral("is a null object; the member takes a text");
        else if (a->type() != character || !a->objectAttribute().isPointer() || a->objectAttribute().isArray())
            why = QStringLiteral("is no text; the member takes a text");
        else
            continue;
        Inspector::self()->setError(QStringLiteral("Argument %1 of %2::%3 %4")
                                        .arg(k + 1)
                                        .arg(QLatin1String(owner), QLatin1String(member), why));
        return false;
    }
    return true;
}

// Enums a member takes any int of by design (event types, keys, roles).
bool openEnum(const char *name)
{
    static const char *const open[] = {WEXEL_OPEN_ENUMS};
    for (const char *o : open) {
        if (std::strcmp(o, name) == 0)
            return true;
    }
    return false;
}

// Whether value is one of the enum's values; true for an enum that takes
// any int (a mask) or whose values are not known. The Qt namespace's
// meta-object tells its enums from its flags, which its script namespace
// reads alike.
bool enumHas(const Enum *e, const char *enumName, int value)
{
    const int qt = std::strncmp(enumName, "Qt::", 4) == 0 ? Qt::staticMetaObject.indexOfEnumerator(enumName + 4) : -1;
    if (qt >= 0) {
        const QMetaEnum meta = Qt::staticMetaObject.enumerator(qt);
        return meta.isFlag() || meta.valueToKey(value) != nullptr;
    }
    if (!e || e->isMask() || e->count() == 0)
        return true;
    bool ok = false;
    e->valueToKey(value, &ok);
    return ok;
}

// A plain enum argument is one of its enum's values: Qt indexes its tables
// by some (QPalette's colour group). A mask enum and an open one take any int.
bool enumsDeclared(const char *owner, const char *member, const TypeSpec *specs, const Signature &signature,
                   const ObjectList &args)
{
    const Class *integer = primitiveClass(Int);
    int k = 0;
    for (auto it = signature.begin(); it != signature.end() && k < int(args.size()); ++it, ++k) {
        const TypeSpec &spec = specs[k + 1];
        const SharedPtr<Object> &a = args.at(k);
        if (!spec.enumName || spec.isFlags || openEnum(spec.enumName) || !a || a->type() != integer || !a->data())
            continue;
        const int value = *static_cast<const int *>(a->data());
        if (enumHas(it->enumerator(), spec.enumName, value))
            continue;
        Inspector::self()->setError(QStringLiteral("Argument %1 of %2::%3 is %4, which is no value of %5")
                                        .arg(k + 1)
                                        .arg(QLatin1String(owner), QLatin1String(member))
                                        .arg(value)
                                        .arg(QLatin1String(spec.enumName)));
        return false;
    }
    return true;
}

// What a member's arguments must be beyond their classes.
bool argumentsChecked(const char *owner, const char *member, const TypeSpec *specs, int count,
                      const Signature &signature, const ObjectList &args)
{
    return textsWhole(owner, member, specs, count, args) && enumsDeclared(owner, member, specs, signature, args);
}

// A free function's call: its arguments checked, then its thunk as the global
// class runs a raw function.
class FunctionInvoker : public GlobalMethodInvoker
{
public:
    FunctionInvoker(const char *name, FunctionCall call, Describe describe, int arguments)
        : m_name(name), m_call(call), m_describe(describe), m_arguments(arguments)
    {
    }
    SharedPtr<Object> operator()(const GlobalMethod *method, const ObjectList &args, const Class *returnType) override
    {
        TypeSpec specs[MaxArguments + 1];
        m_describe(specs);
        if (!argumentsChecked("Global", m_name, specs, m_arguments, method->signature(), args))
            return SharedPtr<Object>();
        std::vector<void *> data(size_t(args.size()), nullptr);
        for (int k = 0; k < int(args.size()); ++k) {
            const SharedPtr<Object> &a = args.at(k);
            if (a && a->type())
                a->type()->convert(a, &data[size_t(k)]);
        }
        return m_call(data.data(), returnType);
    }

private:
    const char *m_name;
    FunctionCall m_call;
    Describe m_describe;
    int m_arguments;
};

// Qt owns `a`'s native now: the script's object must not delete it again,
// nor its watch let it go; a tracked one still goes null when Qt deletes it.
void adoptedObject(const SharedPtr<Object> &a)
{
    if (!a || !a->data())
        return;
    if (!isQObjectClass(a->type()) && NativeRegistry::self()->isTracked(a->data())) {
        NativeRegistry::self()->setOwnedByQt(a->data(), true);
        return;
    }
    a->setAutoDelete(false);
    if (s_watch.forgetOwned && isQObjectClass(a->type()))
        s_watch.forgetOwned(static_cast<QObject *>(a->data()));
}

// Qt owns the object of argument `argument` (from 1) now.
void adopted(int argument, const ObjectList &args)
{
    if (argument <= 0 || argument > int(args.size()))
        return;
    const SharedPtr<Object> &a = args.at(argument - 1);
    adoptedObject(a);
    // A view (a widget passed as its QLayoutItem) hands over the object it
    // views as well.
    if (a && a->owner())
        adoptedObject(a->owner());
}

// The script owns `object` again (a take* result, a remove* argument): its
// object deletes it when the script lets it go.
void givenBack(const SharedPtr<Object> &object)
{
    if (!object || !object->data() || isQObjectClass(object->type()))
        return;
    NativeRegistry *registry = NativeRegistry::self();
    void *native = object->data();
    if (!registry->isTracked(native)) {
        object->setAutoDelete(true);
        return;
    }
    registry->setOwnedByQt(native, false);
    if (!registry->owner(native)) {
        object->setAutoDelete(true);
        registry->setOwner(native, object.data());
    }
}

// What the object `self` keeps the address of lives as long as it does.
void keepArguments(unsigned keeps, bool qobject, const SharedPtr<Object> &self, const ObjectList &args)
{
    if (!keeps || !self || !self->data())
        return;
    for (int k = 0; k < int(args.size()) && k < 32; ++k) {
        if (!(keeps & (1u << k)) || !args.at(k) || !args.at(k)->data())
            continue;
        if (qobject)
            NativeRegistry::self()->keep(static_cast<QObject *>(self->data()), args.at(k));
        else
            self->keep(args.at(k));
    }
}

// A pointer result of no QObject class (an item of a tree, a model, a scene
// or a layout) goes null with the native it is, or with the object it came from.
void tieResult(bool qobjectSelf, const SharedPtr<Object> &self, const SharedPtr<Object> &result)
{
    if (!result || !result->data() || result->isAutoDelete() || !result->objectAttribute().isPointer()
        || !result->type() || isQObjectClass(result->type()))
        return;
    NativeRegistry *registry = NativeRegistry::self();
    if (registry->isTracked(result->data()))
        registry->tie(result->data(), result);
    else if (self && self->data() && qobjectSelf)
        registry->tie(static_cast<QObject *>(self->data()), result);
    else if (self && self->data() && registry->isTracked(self->data()))
        registry->tie(self->data(), result);
}

// Members a script may call only on what it made.
QString refusedOnForeign(const char *owner, const char *member, const SharedPtr<Object> &self)
{
    const bool deletes = std::strcmp(member, "deleteLater") == 0;
    if (!deletes && std::strcmp(member, "moveToThread") != 0)
        return QString();
    auto *object = self ? static_cast<QObject *>(self->data()) : nullptr;
    if (!object || NativeRegistry::self()->isScriptMade(object))
        return QString();
    return QStringLiteral("%1::%2: the object is the application's; a script %3 only what it made")
        .arg(QLatin1String(owner), QLatin1String(member),
             deletes ? QStringLiteral("deletes") : QStringLiteral("moves to another thread"));
}

// A running thread is asked to quit and deleted once it has finished.
bool deletedWhenFinished(QObject *object)
{
    auto *thread = qobject_cast<QThread *>(object);
    if (!thread || !thread->isRunning() || thread == QThread::currentThread())
        return false;
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater, Qt::UniqueConnection);
    thread->quit();
    return true;
}

// Runs a thunk; what Qt throws ends the call with its reason, not the
// application. False when it threw.
bool runThunk(const char *owner, const char *member, Thunk thunk, void *object, void **args, void **result)
{
    QString reason;
    try {
        *result = thunk(object, args);
        return !refused();
    } catch (const std::exception &e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        reason = QStringLiteral("an exception");
    }
    Inspector::self()->setError(
        QStringLiteral("%1::%2 threw %3").arg(QLatin1String(owner), QLatin1String(member), reason));
    return false;
}
}

// Members are made again for every class table a runner reads: the classes
// and enums their rows name are looked up by the rows' own static texts once
// found. What is not there yet is looked up again.
template<typename T, typename Find>
const T *foundOnce(QHash<const char *, const T *> &found, const char *key, Find find)
{
    if (const T *known = found.value(key))
        return known;
    const T *now = find();
    if (now)
        found.insert(key, now);
    return now;
}

// The argument of one C++ type: its class, or for the class's own type the
// class itself, and the enum a value of an enum type takes.
Argument argumentOf(const Class *owner, const TypeSpec &spec)
{
    static QHash<const char *, const Class *> classes;
    static QHash<const char *, const Enum *> enums;
    Inspector *inspector = Inspector::self();
    const Class *type = owner;
    const Enum *e = nullptr;
    if (spec.kind == TypeSpec::Primitive) {
        type = inspector->type(spec.primitive);
    } else if (spec.kind == TypeSpec::Named) {
        const auto find = [&] { return knownClass(QString::fromLatin1(scriptTypeName(spec.name))); };
        type = foundOnce(classes, spec.name, find);
        // A class that is not there reads as the undefined one.
        if (!type)
            type = primitiveClass(Inspector::Undefined);
    }
    if (spec.enumName)
        e = foundOnce(enums, spec.enumName,
                      [&] { return inspector->enumerator(QString::fromLatin1(spec.enumName)); });
    return Argument(QString(), type, e, spec.flags, 0);
}

Signature signatureOf(const Class *owner, const TypeSpec *specs, int count)
{
    Signature signature;
    for (int k = 0; k < count; ++k)
        signature.append(argumentOf(owner, specs[k + 1]));
    return signature;
}

class BindingClassPrivate
{
public:
    explicit BindingClassPrivate(const Tables &t) : tables(t) {}

    const Tables tables;
    std::vector<std::unique_ptr<Enum::Item[]>> enumItems;
};

BindingClass::BindingClass(const char *name, const Tables &tables)
    : Class(name, true), d(new BindingClassPrivate(tables))
{
    setNumConstructors(tables.numConstructors);
    setNumMethods(tables.numMethods);
    setNumProperties((tables.isQObject ? 1 : 0) + tables.numFields);
    setNumEvents(0);
    setNumEnums(tables.numEnums);
}

BindingClass::~BindingClass()
{
    delete d;
}

const Tables &BindingClass::tables() const
{
    return d->tables;
}

void BindingClass::initSuperClass()
{
    const Tables &t = d->tables;
    if (t.superName) {
        setSuperClass(knownClass(QString::fromLatin1(t.superName)));
        return;
    }
    // The nearest Qt super class that has a script class.
    for (const QMetaObject *m = t.metaObject ? t.metaObject->superClass() : nullptr; m; m = m->superClass()) {
        if (std::strcmp(m->className(), name()) == 0)
            continue;
        if (const Class *c = knownClass(QString::fromLatin1(m->className()))) {
            setSuperClass(c);
            return;
        }
    }
    setSuperClass(nullptr);
}

// A member is made from its row alone, resolving names to classes and
// enums now; nothing of it is kept but what the class keeps.
Constructor *BindingClass::createConstructor(int index) const
{
    if (index < 0 || index >= d->tables.numConstructors)
        return nullptr;
    const ConstructorRow &row = d->tables.constructors[index];
    TypeSpec specs[MaxArguments + 1];
    row.describe(specs);
    super();
    return new Constructor(this, signatureOf(this, specs, row.arguments), index);
}

Method *BindingClass::createMethod(int index) const
{
    const int local = index - superClassOffset(MethodOffset);
    if (local < 0 || local >= d->tables.numMethods)
        return nullptr;
    const MethodRow &row = d->tables.methods[local];
    TypeSpec specs[MaxArguments + 1];
    row.describe(specs);
    return new Method(this, argumentOf(this, specs[0]), QString::fromLatin1(row.name),
                      signatureOf(this, specs, row.arguments), row.isStatic, index);
}

bool BindingClass::hasMethodName(int index, const QString &name) const
{
    const int local = index - superClassOffset(MethodOffset);
    if (local < 0 || local >= d->tables.numMethods)
        return Class::hasMethodName(index, name);
    return name == QLatin1String(d->tables.methods[local].name);
}

Property *BindingClass::createProperty(int index) const
{
    const int field = index - superClassOffset(PropertyOffset) - (d->tables.isQObject ? 1 : 0);
    if (field >= 0 && field < d->tables.numFields) {
        const FieldRow &row = d->tables.fields[field];
        TypeSpec spec[MaxArguments + 1];
        row.describe(spec);
        // A field whose class is not there takes no value: it could not be checked.
        const Class *type = classOf(spec[0]);
        return new Property(this, Argument(type, ObjectAttribute(spec[0].flags, 0)), QString::fromLatin1(row.name),
                            Property::Readable | Property::Stored | (row.set && type ? Property::Writable : 0u),
                            index);
    }
    if (!d->tables.isQObject || index != superClassOffset(PropertyOffset))
        return nullptr;
    return new Property(this, Argument(knownClass(QStringLiteral("QMetaObject")), 0, 0),
                        QStringLiteral("staticMetaObject"),
                        Property::Readable | Property::Stored | Property::Static, index);
}

Enum *BindingClass::createEnum(int index) const
{
    const int local = index - superClassOffset(EnumOffset);
    if (local < 0 || local >= d->tables.numEnums)
        return nullptr;
    const EnumRow &row = d->tables.enums[local];
    const Enum::Item *items = row.items;
    if (!items) {
        const QMetaObject *meta = row.metaObject ? row.metaObject : d->tables.metaObject;
        QMetaEnum found;
        for (int i = 0; meta && i < meta->enumeratorCount() && !found.isValid(); ++i) {
            const QMetaEnum e = meta->enumerator(i);
            if (std::strcmp(e.enumName(), row.name) == 0)
                found = e;
        }
        const int count = found.isValid() ? found.keyCount() : 0;
        std::unique_ptr<Enum::Item[]> table(new Enum::Item[size_t(count) + 1]);
        // The keys stay in Qt's meta-object data.
        for (int i = 0; i < count; ++i)
            table[size_t(i)] = {found.key(i), found.value(i)};
        table[size_t(count)] = {nullptr, 0};
        items = table.get();
        d->enumItems.push_back(std::move(table));
    }
    auto *e = new Enum(this, QString::fromLatin1(row.name), items, index);
    if (row.isMask)
        e->setIsMask(true);
    return e;
}

SharedPtr<Object> BindingClass::invoke(int index, void *data, void **args, const Class *returnType) const
{
    const int local = index - superClassOffset(MethodOffset);
    if (local < 0 || local >= d->tables.numMethods)
        return SharedPtr<Object>();
    const MethodRow &row = d->tables.methods[local];
    TypeSpec specs[MaxArguments + 1];
    row.describe(specs);
    if (!row.isStatic && !data) {
        Inspector::self()->setError(QStringLiteral("Cannot invoke member function %1() on null object reference")
                                        .arg(QLatin1String(row.name)));
        return SharedPtr<Object>();
    }
    if (!argumentsPresent(name(), row.name, specs, row.arguments, args))
        return SharedPtr<Object>();
    void *value = nullptr;
    if (!runThunk(name(), row.name, row.thunk, data, args, &value))
        return SharedPtr<Object>();
    return wrapResult(name(), row.name, specs[0], value, returnType);
}

SharedPtr<Object> BindingClass::invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                                       const Method *method) const
{
    const int local = method ? method->id() - superClassOffset(MethodOffset) : -1;
    if (local >= 0 && local < d->tables.numMethods) {
        const MethodRow &row = d->tables.methods[local];
        TypeSpec specs[MaxArguments + 1];
        row.describe(specs);
        if (!argumentsChecked(name(), row.name, specs, row.arguments, method->signature(), args))
            return SharedPtr<Object>();
        if (d->tables.isQObject && !row.isStatic) {
            const QString why = refusedOnForeign(name(), row.name, self);
            if (!why.isEmpty()) {
                Inspector::self()->setError(why);
                return SharedPtr<Object>();
            }
            if (std::strcmp(row.name, "deleteLater") == 0 && self && deletedWhenFinished(static_cast<QObject *>(self->data())))
                return Inspector::self()->voidObject();
        }
    }
    SharedPtr<Object> result = Class::invoke(index, self, args, method);
    if (result && local >= 0 && local < d->tables.numMethods) {
        const MethodRow &row = d->tables.methods[local];
        if (row.adopts >= 0)
            adopted(row.adopts, args);
        else if (!args.empty() && args.at(0) && args.at(0)->data())
            adoptedObject(self);
        if (row.gives < 0)
            givenBack(result);
        else if (row.gives > 0 && row.gives <= int(args.size()))
            givenBack(args.at(row.gives - 1));
        keepArguments(row.keeps, d->tables.isQObject, self, args);
        tieResult(d->tables.isQObject, self, result);
        // A reference or pointer into a value (QByteArray::append's own
        // array, QImage::bits) lives only as long as the value does.
        const ObjectAttribute attribute = result->objectAttribute();
        if (self && !self->isNull() && !d->tables.isQObject && result->data() && !result->isAutoDelete()
            && (attribute.isPointer() || attribute.isReference()) && result->type()
            && !isQObjectClass(result->type()))
            result->keepAlive(self);
    }
    return result;
}

SharedPtr<Object> BindingClass::construct(int index, const ObjectList &args, const Constructor *constructor) const
{
    if (index >= 0 && index < d->tables.numConstructors) {
        const ConstructorRow &row = d->tables.constructors[index];
        TypeSpec specs[MaxArguments + 1];
        row.describe(specs);
        if (constructor && !argumentsChecked(name(), name(), specs, row.arguments, constructor->signature(), args))
            return SharedPtr<Object>();
        SharedPtr<Object> made = Class::construct(index, args, constructor);
        if (made && row.ownedBy > 0 && row.ownedBy <= int(args.size()) && args.at(row.ownedBy - 1)
            && args.at(row.ownedBy - 1)->data())
            adoptedObject(made);
        keepArguments(row.keeps, d->tables.isQObject, made, args);
        return made;
    }
    return Class::construct(index, args, constructor);
}

SharedPtr<Object> BindingClass::construct(int index, void **args) const
{
    if (index < 0 || index >= d->tables.numConstructors)
        return SharedPtr<Object>();
    const ConstructorRow &row = d->tables.constructors[index];
    TypeSpec specs[MaxArguments + 1];
    row.describe(specs);
    if (!argumentsPresent(name(), name(), specs, row.arguments, args))
        return SharedPtr<Object>();
    void *made = nullptr;
    pendingMade = nullptr;
    if (!runThunk(name(), name(), row.thunk, nullptr, args, &made))
        return SharedPtr<Object>();
    SharedPtr<Object> object = wrap(made, ObjectAttribute::Pointer());
    object->setAutoDelete(true);
    if (made && pendingMade == made)
        NativeRegistry::self()->made(made, object.data());
    pendingMade = nullptr;
    if (d->tables.isQObject)
        NativeRegistry::self()->madeQObject(static_cast<QObject *>(made));
    // Deleted by a deleteLater or with its parent, it must not be used or
    // deleted again through the script's object.
    if (d->tables.isQObject && s_watch.watchOwned)
        s_watch.watchOwned(static_cast<QObject *>(made), object.data());
    return object;
}

SharedPtr<Object> BindingClass::getProperty(int index, void *data, const Class *type) const
{
    const int field = index - superClassOffset(PropertyOffset) - (d->tables.isQObject ? 1 : 0);
    if (field >= 0 && field < d->tables.numFields) {
        const FieldRow &row = d->tables.fields[field];
        if (!data)
            return SharedPtr<Object>();
        TypeSpec spec[MaxArguments + 1];
        row.describe(spec);
        return wrapResult(name(), row.name, spec[0], row.get(data, nullptr), type);
    }
    const QMetaObject *meta = d->tables.metaObject;
    const Class *metaClass = knownClass(QStringLiteral("QMetaObject"));
    if (!d->tables.isQObject || !meta || !metaClass || index != superClassOffset(PropertyOffset))
        return SharedPtr<Object>();
    SharedPtr<Object> object = metaClass->wrap(new QMetaObject(*meta), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

bool BindingClass::setProperty(int index, void *data, void *value) const
{
    const int field = index - superClassOffset(PropertyOffset) - (d->tables.isQObject ? 1 : 0);
    if (field < 0 || field >= d->tables.numFields || !d->tables.fields[field].set || !data || !value)
        return false;
    TypeSpec spec[MaxArguments + 1];
    d->tables.fields[field].describe(spec);
    if (!classOf(spec[0])) {
        Inspector::self()->setError(QStringLiteral("The field %1 of %2 has a type the hook does not know; it takes no value")
                                        .arg(QLatin1String(d->tables.fields[field].name), QLatin1String(name())));
        return false;
    }
    void *args[] = {value};
    d->tables.fields[field].set(data, args);
    return true;
}

void BindingClass::deleteObjectData(void *data, const ObjectAttribute &attribute) const
{
    if (!data || !d->tables.destroy)
        return;
    if (d->tables.isQObject) {
        auto *object = static_cast<QObject *>(data);
        if (s_watch.forgetOwned)
            s_watch.forgetOwned(object);
        // A QObject with a parent belongs to its parent; one the script moved
        // to another thread goes there.
        if (object->parent() || deletedWhenFinished(object))
            return;
        if (object->thread() != QThread::currentThread()) {
            object->deleteLater();
            return;
        }
    } else if (NativeRegistry *registry = NativeRegistry::self(); registry->isTracked(data)) {
        // The script's object no longer owns it; an owner in Qt keeps it.
        registry->setOwner(data, nullptr);
        if (registry->isOwnedByQt(data))
            return;
    }
    d->tables.destroy(data, attribute.isArray());
}

bool BindingClass::compare(SharedPtr<Object> a, SharedPtr<Object> b) const
{
    if (!d->tables.equal || !a || !b || a->type() != this || b->type() != this)
        return Class::compare(a, b);
    if (!a->data() || !b->data())
        return !a->data() && !b->data();
    return d->tables.equal(a->data(), b->data());
}

namespace {
// The row of the base that is target or derives from it, and its class.
// Asked for every argument an overload is tried with: the rows' classes are
// looked up once.
const BaseRow *baseRowFor(const Tables &tables, const Class *target, const Class **cls)
{
    static QHash<const char *, const Class *> classes;
    for (int i = 0; target && i < tables.numBases; ++i) {
        const char *name = tables.bases[i].name;
        const Class *base = foundOnce(classes, name, [name] { return knownClass(QString::fromLatin1(name)); });
        if (base && (base == target || base->isSubClassOf(target))) {
            *cls = base;
            return &tables.bases[i];
        }
    }
    return nullptr;
}
} // namespace

const BindingClass *BindingClass::withBase(const Class *cls, const Class *target)
{
    for (const Class *c = cls; c; c = c->super()) {
        const auto *binding = dynamic_cast<const BindingClass *>(c);
        const Class *base = nullptr;
        if (binding && baseRowFor(binding->d->tables, target, &base))
            return binding;
    }
    return nullptr;
}

SharedPtr<Object> BindingClass::asBase(SharedPtr<Object> object, const Class *target) const
{
    const Class *base = nullptr;
    const BaseRow *row = baseRowFor(d->tables, target, &base);
    if (!row)
        return SharedPtr<Object>();
    if (!object || !object->data())
        return base->createNull();
    SharedPtr<Object> view = base->wrap(row->cast(object->data()), ObjectAttribute::Pointer());
    if (view)
        view->keepAlive(object);
    return view;
}

bool BindingClass::canConvertTo(const Class *target, bool fromPointer, bool toPointer, void **converter) const
{
    if (withBase(this, target)) {
        if (converter)
            *converter = nullptr;
        return true;
    }
    return Class::canConvertTo(target, fromPointer, toPointer, converter);
}

SharedPtr<Object> BindingClass::convertTo(SharedPtr<Object> object, const Class *target, bool toPointer) const
{
    if (const BindingClass *binding = withBase(this, target))
        return binding->asBase(object, target);
    return Class::convertTo(object, target, toPointer);
}

BindingPropertyDelegate::BindingPropertyDelegate(const char *className, const PropertyRow *rows, int count)
    : StaticPropertyDelegate(QString::fromLatin1(className)),
      m_declarations(new PropertyDeclaration *[size_t(count)]), m_count(count)
{
    const QString owner = QString::fromLatin1(className);
    for (int i = 0; i < count; ++i) {
        const PropertyRow &r = rows[i];
        m_declarations[i] = new PropertyDeclaration(owner, QString::fromLatin1(r.type), QString::fromLatin1(r.name),
                                                    QString::fromLatin1(r.getter),
                                                    r.setter ? QString::fromLatin1(r.setter) : QString(), false,
                                                    false);
    }
}

BindingPropertyDelegate::~BindingPropertyDelegate()
{
    for (int i = 0; i < m_count; ++i)
        delete m_declarations[i];
    delete[] m_declarations;
}

const PropertyDeclaration *BindingPropertyDelegate::propertyDeclaration(int i)
{
    return i >= 0 && i < m_count ? m_declarations[i] : nullptr;
}

void *Binding::refuse(const char *message)
{
    pendingRefusal = message;
    return nullptr;
}

bool Binding::withinExtent(qint64 value, qint64 extent, bool strict, const char *member, int argument,
                           const char *noun, const char *elements)
{
    if (value >= 0 && (strict ? value < extent : value <= extent))
        return true;
    // The refusal outlives the thunk until the call reads it. One element
    // is said without the plural's s.
    QLatin1String what(elements);
    if (extent == 1 && what.endsWith(QLatin1Char('s')))
        what.chop(1);
    thread_local QByteArray message;
    message = QStringLiteral("Argument %1 of %2 is %3; the %4 has %5 %6")
                  .arg(argument)
                  .arg(QLatin1String(member))
                  .arg(value)
                  .arg(QLatin1String(noun))
                  .arg(qMax<qint64>(extent, 0))
                  .arg(what)
                  .toUtf8();
    refuse(message.constData());
    return false;
}

void Binding::nativeMade(const void *object)
{
    pendingMade = object;
}

void Binding::nativeGone(const void *object)
{
    NativeRegistry::self()->gone(object);
}

void Binding::setQObjectWatch(const QObjectWatch &watch)
{
    s_watch = watch;
}

void Binding::addFunction(const char *name, FunctionCall call, Describe describe, int arguments)
{
    auto *global = static_cast<GlobalClass *>(const_cast<Class *>(Inspector::self()->globalClass()));
    if (!global)
        return;
    TypeSpec specs[MaxArguments + 1];
    describe(specs);
    const auto argument = [](const TypeSpec &spec, const QString &argumentName) {
        const Enum *e = spec.enumName ? Inspector::self()->enumerator(QString::fromLatin1(spec.enumName)) : nullptr;
        return Argument(argumentName, classOf(spec), ObjectAttribute(spec.flags, 0), e);
    };
    Signature signature;
    for (int k = 0; k < arguments; ++k)
        signature.append(argument(specs[k + 1], QStringLiteral("a%1").arg(k)));
    global->addMethod(new GlobalMethod(new FunctionInvoker(name, call, describe, arguments), argument(specs[0], QString()),
                                       QString::fromLatin1(name), signature, true));
}

SharedPtr<Object> Binding::callFunction(const char *name, Thunk thunk, Describe describe, int arguments, void **args,
                                        const Class *returnType)
{
    TypeSpec specs[MaxArguments + 1];
    describe(specs);
    if (!argumentsPresent("Global", name, specs, arguments, args))
        return SharedPtr<Object>();
    void *value = nullptr;
    if (!runThunk("Global", name, thunk, nullptr, args, &value))
        return SharedPtr<Object>();
    return wrapResult("Global", name, specs[0], value, returnType);
}

} // namespace Wexel
