#include "class.h"
#include "class_p.h"

#include "argumentdata.h"
#include "castdelegate.h"
#include "comparisondelegate.h"
#include "constructor.h"
#include "delegatefactory.h"
#include "enum.h"
#include "event.h"
#include "inspector.h"
#include "method.h"
#include "namespace.h"
#include "property.h"
#include "propertydeclaration.h"
#include "recordstream.h"
#include "staticconstructordelegate.h"
#include "staticmethoddelegate.h"
#include "staticpropertydelegate.h"
#include "userdata.h"

#include <QDataStream>
#include <QMap>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace Wexel {

const Class *const Class::uninitialized = reinterpret_cast<const Class *>(quintptr(1));

using namespace ClassDetail;

namespace {
QStringList *registeredQObjectTypes()
{
    static QStringList *types = new QStringList;
    return types;
}

// The entry at a global index: inherited members live in the super class.
template<typename T, typename Build, typename Count, typename Get>
const T *memberAt(const Class *cls, ClassPrivate *d, Table<T> &table, int index, Build build, Count superCount,
                  Get superGet)
{
    if (index < 0)
        return nullptr;
    const Class *s = cls->super();
    const int off = s ? superCount(s) : 0;
    if (index < off)
        return superGet(s, index);
    if (!table.built())
        (d->*build)(cls);
    index -= off;
    return index < table.count ? table.entries[index] : nullptr;
}

template<typename T, typename Build>
const T *memberNamed(const Class *cls, ClassPrivate *d, Table<T> &table, const QString &name, Build build)
{
    if (!table.built())
        (d->*build)(cls);
    for (int i = 0; i < table.count; ++i) {
        if (table.entries[i] && table.entries[i]->name() == name)
            return table.entries[i];
    }
    return nullptr;
}
}

Class::Class(const char *name, Namespace *ns, bool registerIt) : d(new ClassPrivate)
{
    if (name) {
        d->name = new char[std::strlen(name) + 1];
        std::strcpy(d->name, name);
    }
    d->ns = ns;
    if (registerIt)
        registerClass();
}

Class::Class(const char *name, bool registerIt) : Class(name, Inspector::self()->globalNamespace(), registerIt) {}

Class::Class() : d(new ClassPrivate) {}

Class::~Class()
{
    delete[] d->name;
    delete d;
}

void Class::registerClass()
{
    if (d->ns)
        d->ns->registerClass(this);
    d->classId = Inspector::self()->registerClass(this);
}

int Class::classId() const { return d->classId; }
QString Class::className() const { return QString::fromLatin1(d->name); }
const char *Class::name() const { return d->name ? d->name : ""; }
Namespace *Class::nameSpace() const { return d->ns; }

QString Class::fullyQualifiedClassName() const
{
    QString name = className();
    for (Namespace *ns = d->ns; ns && ns->parent(); ns = ns->parent())
        name = ns->name() + QLatin1String(ScopeSeparator) + name;
    return name;
}

void Class::setSuperClass(const Class *super) { d->super = super; }

const Class *Class::super() const
{
    if (d->super == uninitialized)
        const_cast<Class *>(this)->initSuperClass();
    return d->super == uninitialized ? nullptr : d->super;
}

int Class::superClassOffset(OffsetType kind) const
{
    const Class *s = super();
    if (!s)
        return 0;
    switch (kind) {
    case PropertyOffset: return s->numProperties();
    case MethodOffset: return s->numMethods();
    case EventOffset: return s->numEvents();
    case EnumOffset: return s->numEnums();
    case ConstructorOffset: break;
    }
    return 0;
}

int Class::inheritanceDepth(const Class *ancestor) const
{
    int depth = 0;
    for (const Class *c = this; c; c = c->super(), ++depth) {
        if (c == ancestor)
            return depth;
    }
    return -1;
}

bool Class::isSubClassOf(const Class *c) const
{
    return inheritanceDepth(c) >= 0;
}

SharedPtr<Object> Class::createNull() const
{
    return Inspector::self()->createNull(this);
}

SharedPtr<Object> Class::wrap(void *data, const ObjectAttribute &attribute) const
{
    return SharedPtr<Object>(new Object(data, this, attribute));
}

// An empty handle converts to nothing: absent runner ids arrive as such.
bool Class::convert(SharedPtr<Object> object, void **out) const
{
    if (!object || !object->type() || !object->type()->isSubClassOf(this))
        return false;
    *out = object->data();
    return true;
}

int Class::numConstructors() const
{
    return declared(d->numConstructors) + d->delegateConstructors(this);
}

int Class::numConstructorsInternal() const
{
    super();
    return declared(d->numConstructors);
}

int Class::numMethods() const
{
    return numMethodsInternal() + d->delegateMethods(this);
}

int Class::numMethodsInternal() const
{
    const Class *s = super();
    return declared(d->numMethods) + (s ? s->numMethods() : 0);
}

int Class::numProperties() const
{
    const Class *s = super();
    return declared(d->numProperties) + (s ? s->numProperties() : 0) + d->delegateProperties(this);
}

int Class::numEvents() const
{
    int n = 0;
    for (const Class *c = this; c && c->d->numEvents >= 0; c = c->super())
        n += c->d->numEvents;
    return n;
}

int Class::numEnums() const
{
    return declared(d->numEnums) + superClassOffset(EnumOffset);
}

const Constructor *Class::constructor(int index) const
{
    if (index < 0)
        return nullptr;
    return d->constructorAt(this, index);
}

const Method *Class::method(int index) const
{
    if (index < 0)
        return nullptr;
    const Class *s = super();
    const int off = s ? s->numMethods() : 0;
    return index < off ? s->method(index) : d->methodAt(this, off, index - off);
}

const Property *Class::property(int index) const
{
    return memberAt(this, d, d->properties, index, &ClassPrivate::buildProperties,
                    [](const Class *s) { return s->numProperties(); },
                    [](const Class *s, int i) { return s->property(i); });
}

const Event *Class::event(int index) const
{
    return memberAt(this, d, d->events, index, &ClassPrivate::buildEvents,
                    [](const Class *s) { return s->numEvents(); },
                    [](const Class *s, int i) { return s->event(i); });
}

const Enum *Class::enumerator(int index) const
{
    return memberAt(this, d, d->enums, index, &ClassPrivate::buildEnums,
                    [](const Class *s) { return s->numEnums(); },
                    [](const Class *s, int i) { return s->enumerator(i); });
}

const Property *Class::property(const QString &name) const
{
    for (const Class *c = this; c; c = c->super()) {
        if (const Property *p = memberNamed(c, c->d, c->d->properties, name, &ClassPrivate::buildProperties))
            return p;
    }
    return nullptr;
}

const Event *Class::event(const QString &name) const
{
    for (const Class *c = this; c; c = c->super()) {
        if (const Event *e = memberNamed(c, c->d, c->d->events, name, &ClassPrivate::buildEvents))
            return e;
    }
    return nullptr;
}

const Enum *Class::enumerator(const QString &name) const
{
    for (const Class *c = this; c; c = c->super()) {
        if (const Enum *e = memberNamed(c, c->d, c->d->enums, name, &ClassPrivate::buildEnums))
            return e;
    }
    return nullptr;
}

MethodList Class::methods(const QString &name) const
{
    MethodList list;
    for (const Class *c = this; c; c = c->super()) {
        const Class *s = c->super();
        const int off = s ? s->numMethods() : 0;
        const int n = c->numMethods() - off;
        // Only the methods of that name are made.
        for (int i = 0; i < n; ++i) {
            if (!c->hasMethodName(off + i, name))
                continue;
            if (const Method *m = c->d->methodAt(c, off, i))
                list.push_back(m);
        }
    }
    return list;
}

bool Class::makesMembersAnew() const
{
    return false;
}

bool Class::hasMethodName(int index, const QString &name) const
{
    const Method *m = method(index);
    return m && m->name() == name;
}

int Class::lateAddMethod(Method *method)
{
    const int position = declared(d->numMethods);
    d->numMethods = position + 1;
    Table<Method> &table = d->methods;
    if (table.built()) {
        // The new own method goes after the own ones, before any of the
        // delegate's.
        table.resize(table.count + 1);
        std::copy_backward(table.entries + position, table.entries + table.count - 1,
                           table.entries + table.count);
        table.entries[position] = method;
        d->methodsMade.insert(d->methodsMade.begin() + position, true);
    }
    return position;
}

void Class::setNumConstructors(int n) { d->numConstructors = n; }
void Class::setNumMethods(int n) { d->numMethods = n; }
void Class::setNumProperties(int n) { d->numProperties = n; }
void Class::setNumEvents(int n) { d->numEvents = n; }
void Class::setNumEnums(int n) { d->numEnums = n; }
void Class::addNature(int n) { d->natures |= int(1u << n); }
int Class::natures() const { return d->natures; }


void Class::initSuperClass() { setSuperClass(nullptr); }
Constructor *Class::createConstructor(int) const { return nullptr; }
Method *Class::createMethod(int) const { return nullptr; }
Property *Class::createProperty(int) const { return nullptr; }
Event *Class::createEvent(int) const { return nullptr; }
Enum *Class::createEnum(int) const { return nullptr; }
bool Class::canCastTo(const Class *, bool) const { return false; }
SharedPtr<Object> Class::castTo(SharedPtr<Object>, const Class *, bool) const { return SharedPtr<Object>(); }
bool Class::canConvertToInternal(const Class *, bool, bool) const { return false; }
SharedPtr<Object> Class::convertToInternal(SharedPtr<Object>, const Class *, bool) const
{
    return SharedPtr<Object>();
}
void Class::deleteObjectData(void *, const ObjectAttribute &) const {}
SharedPtr<Object> Class::invoke(int, void *, void **, const Class *) const { return SharedPtr<Object>(); }
bool Class::setProperty(int, void *, void *) const { return false; }
SharedPtr<Object> Class::getProperty(int, void *, const Class *) const { return SharedPtr<Object>(); }
SharedPtr<Object> Class::construct(int, void **) const { return SharedPtr<Object>(); }


SharedPtr<Object> Class::invoke(SharedPtr<Object> self, const Method *method, void **args) const
{
    if (!method)
        return SharedPtr<Object>();
    void *native = nullptr;
    if (self && !self->isNull())
        convert(self, &native);
    const Class *s = super();
    const int ownEnd = declared(d->numMethods) + (s ? s->numMethods() : 0);
    if (d->methDelegate(this) && method->id() >= ownEnd)
        return d->methodDelegate->invoke(this, method->id() - ownEnd, native, args, method->returnType().type());
    return invoke(method->id(), native, args, method->returnType().type());
}

SharedPtr<Object> Class::invoke(int, SharedPtr<Object> self, const ObjectList &args, const Method *method) const
{
    if (!verifyMethodInvocation(self, method) || !verifyMethodArgumentCount(className(), method, args))
        return SharedPtr<Object>();
    std::vector<void *> data;
    if (!argumentData("invoke", this, method->id(), args, &data, &method->signature()))
        return SharedPtr<Object>();
    return invoke(self, method, data.data());
}

SharedPtr<Object> Class::construct(int index, const ObjectList &args, const Constructor *constructor) const
{
    const int expected = constructor ? constructor->signature().size() : args.size();
    if (args.size() != expected) {
        std::fprintf(stderr, "Constructor::construct %s: %d arguments expected, %lu given\n",
                     className().toLocal8Bit().constData(), expected, static_cast<unsigned long>(args.size()));
        return SharedPtr<Object>();
    }
    std::vector<void *> data;
    if (!argumentData("construct", this, index, args, &data, constructor ? &constructor->signature() : nullptr))
        return SharedPtr<Object>();
    super();
    const int own = declared(d->numConstructors);
    if (d->ctorDelegate(this) && index >= own)
        return d->constructorDelegate->construct(this, index - own, data.data());
    return construct(index, data.data());
}

SharedPtr<Object> Class::construct(const ObjectList &args) const
{
    super();
    ObjectList values;
    for (int i = 0; i < numConstructors(); ++i) {
        const Constructor *c = constructor(i);
        if (c && argumentsFit(c->signature(), args, &values, true))
            return c->owner()->construct(c->index(), values, c);
    }
    std::fprintf(stderr, "Class::construct: No matching constructor found\n");
    return SharedPtr<Object>();
}

SharedPtr<Object> Class::getProperty(SharedPtr<Object> object, const Property *property) const
{
    if (!verifyPropertyAccess(object, property))
        return SharedPtr<Object>();
    void *native = nullptr;
    if (object)
        convert(object, &native);
    return getProperty(property->index(), native, property->type().type());
}

SharedPtr<Object> Class::getProperty(int index, SharedPtr<Object> object, const Property *property) const
{
    if (!verifyPropertyAccess(object, property))
        return SharedPtr<Object>();
    const Class *s = super();
    const int inherited = s ? s->numProperties() : 0;
    if (index < declared(d->numProperties) + inherited)
        return index < inherited ? s->getProperty(index, object, property) : getProperty(object, property);
    const PropertyDeclaration *declaration = property->declaration();
    if (!declaration) {
        std::fprintf(stderr, "Class::getProperty: No such property: %d\n", index);
        return SharedPtr<Object>();
    }
    if (!declaration->isReadable()) {
        std::fprintf(stderr, "Class::getProperty: property %s is not readable\n",
                     property->name().toLocal8Bit().constData());
        return SharedPtr<Object>();
    }
    if (const Method *read = declaration->readMethod())
        return read->invoke(object, ObjectList());
    return declaration->readFunction() ? declaration->readFunction()(object) : SharedPtr<Object>();
}

namespace {
bool refuseEmptyValue(const Property *property)
{
    std::fprintf(stderr, "Object::setProperty: no value given for property %s\n",
                 property->name().toLocal8Bit().constData());
    return false;
}
}

bool Class::setProperty(SharedPtr<Object> object, const Property *property, SharedPtr<Object> value) const
{
    if (!property)
        return false;
    void *native = nullptr;
    if (object)
        convert(object, &native);
    if (!native && !property->isStatic()) {
        std::fprintf(stderr, "Class::setProperty: Can't set non-static property without object reference\n");
        return false;
    }
    if (!value || !value->type())
        return refuseEmptyValue(property);
    void *nativeValue = nullptr;
    value->type()->convert(value, &nativeValue);
    return setProperty(property->index(), native, nativeValue);
}

bool Class::setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value, const Property *property) const
{
    if (!property)
        return false;
    const Class *s = super();
    const int inherited = s ? s->numProperties() : 0;
    if (index < declared(d->numProperties) + inherited)
        return index < inherited ? s->setProperty(object, property, value) : setProperty(object, property, value);
    const PropertyDeclaration *declaration = property->declaration();
    if (!declaration)
        return false;
    if (!declaration->isWritable()) {
        std::fprintf(stderr, "Object::setProperty: property %s is not writable\n",
                     property->name().toLocal8Bit().constData());
        return false;
    }
    if (!value || !value->type())
        return refuseEmptyValue(property);
    const Argument wanted = declaration->type();
    const Class *target = wanted.type();
    if (!value->isA(target)) {
        const bool toPointer = wanted.attribute().isPointer();
        SharedPtr<Object> converted;
        if (value->type()->canConvertTo(target, value->objectAttribute().isPointer(), toPointer))
            converted = value->type()->convertTo(value, target, toPointer);
        if (!converted) {
            std::fprintf(stderr, "Object::setProperty: type %s cannot be converted to %s\n", value->type()->name(),
                         target ? target->name() : "");
            return false;
        }
        value = converted;
    }
    if (const Method *write = declaration->writeMethod())
        write->invoke(object, ObjectList{value});
    else if (declaration->writeFunction())
        // A write the target refused is reported as refused.
        return declaration->writeFunction()(object, value);
    return true;
}

namespace {
// The records of members first to last - 1. A member the class cannot
// make still gets a record, an empty one, so the count before them stays true.
template<typename Member, typename Get, typename Empty>
void writeMembers(QDataStream &stream, int first, int last, Get get, Empty empty)
{
    for (int i = first; i < last; ++i) {
        if (const Member *member = get(i))
            member->writeObject(stream);
        else
            empty(i).writeObject(stream);
    }
}

// The same for members made one by one: with transient on, one not made
// yet is made for its record and let go again.
template<typename Member, typename Get, typename Make, typename Empty>
void writeTransient(QDataStream &stream, int first, int last, const Table<Member> &table,
                    const std::vector<bool> &made, bool transient, Get get, Make make, Empty empty)
{
    for (int i = first; i < last; ++i) {
        const int j = i - first;
        const bool kept = !transient || (j < table.count && made[size_t(j)]);
        std::unique_ptr<Member> anew(kept ? nullptr : make(i));
        if (const Member *member = kept ? get(i) : anew.get())
            member->writeObject(stream);
        else
            empty(i).writeObject(stream);
    }
}
}

// Only what this class adds: the runner takes inherited members from the
// super class's own record.
void Class::writeObject(QDataStream &stream) const
{
    const Class *s = super();
    const int methodsFrom = superClassOffset(MethodOffset);
    const int propertiesFrom = superClassOffset(PropertyOffset);
    const int eventsFrom = superClassOffset(EventOffset);
    const int enumsFrom = superClassOffset(EnumOffset);
    const int eventsTo = d->numEvents < 0 ? eventsFrom : numEvents();
    stream << qint32(classId()) << className() << qint32(RecordStream::namespaceIdOf(this))
           << qint32(d->natures) << RecordStream::classNameOf(s) << qint32(RecordStream::namespaceIdOf(s))
           << qint32(numConstructors()) << qint32(numMethods() - methodsFrom)
           << qint32(numProperties() - propertiesFrom) << qint32(eventsTo - eventsFrom)
           << qint32(declared(d->numEnums));
    writeMembers<Enum>(stream, enumsFrom, numEnums(), [this](int i) { return enumerator(i); },
                       [this](int i) { return Enum(this, QString(), nullptr, i); });
    // A class that makes its methods and constructors anew on each call
    // makes those not made yet for the record only: reading the class table
    // must not keep every member of every class.
    const bool transient = makesMembersAnew();
    writeTransient<Method>(stream, methodsFrom, numMethods(), d->methods, d->methodsMade, transient,
                           [this](int i) { return method(i); },
                           [this, methodsFrom](int i) { return d->makeMethod(this, methodsFrom, i - methodsFrom); },
                           [this](int i) { return Method(this, Argument(), QString(), Signature(), false, i); });
    writeMembers<Property>(stream, propertiesFrom, numProperties(), [this](int i) { return property(i); },
                           [this](int i) { return Property(this, Argument(), QString(), 0, i); });
    writeTransient<Constructor>(stream, 0, numConstructors(), d->constructors, d->constructorsMade, transient,
                                [this](int i) { return constructor(i); },
                                [this](int i) { return d->makeConstructor(this, i); },
                                [this](int i) { return Constructor(this, Signature(), i); });
    writeMembers<Event>(stream, eventsFrom, eventsTo, [this](int i) { return event(i); },
                        [this](int i) { return Event(this, QString(), Signature(), false, i); });
    stream << qint32(d->interfaces.size());
    for (auto it = d->interfaces.cbegin(); it != d->interfaces.cend(); ++it)
        stream << it.key() << RecordStream::classNameOf(it.value());
}

// Class records go to the runner only; nothing comes back into a class.
void Class::readObject(QDataStream &) {}

void wexel_register_qobject_type(const char *name)
{
    const QString type = QString::fromUtf8(name);
    if (!registeredQObjectTypes()->contains(type))
        registeredQObjectTypes()->append(type);
}

bool wexel_is_registered_qobject_type(const QString &name)
{
    return registeredQObjectTypes()->contains(name);
}

} // namespace Wexel
