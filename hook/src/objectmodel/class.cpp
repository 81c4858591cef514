#include "class.h"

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

namespace {
template<typename T>
struct Table
{
    T **entries = nullptr;
    int count = 0;
    bool built() const { return count > 0; }
    ~Table()
    {
        for (int i = 0; i < count; ++i)
            delete entries[i];
        delete[] entries;
    }
    void resize(int n)
    {
        T **grown = new T *[size_t(n)]();
        std::copy(entries, entries + std::min(count, n), grown);
        delete[] entries;
        entries = grown;
        count = n;
    }
};

// An unset declared count adds nothing to a sum.
int declared(int count)
{
    return count < 0 ? 0 : count;
}

enum LookedUp { ConstructorDelegateLooked = 1, MethodDelegateLooked = 2, PropertyDelegateLooked = 4,
                CastDelegateLooked = 8 };
}

class ClassPrivate
{
public:
    const Class *super = Class::uninitialized;
    Table<Constructor> constructors;
    std::vector<bool> constructorsMade;
    Table<Method> methods;
    std::vector<bool> methodsMade;
    Table<Property> properties;
    Table<Event> events;
    Table<Enum> enums;
    QMap<QString, const Class *> interfaces;
    StaticConstructorDelegate *constructorDelegate = nullptr;
    StaticMethodDelegate *methodDelegate = nullptr;
    StaticPropertyDelegate *propertyDelegate = nullptr;
    CastDelegate *castDelegate = nullptr;
    unsigned lookedUp = 0;
    int delegateConstructorCount = -1;
    int delegateMethodCount = -1;
    int delegatePropertyCount = -1;
    int classId = -1;
    int numMethods = -1;
    int numConstructors = -1;
    int numProperties = -1;
    int numEvents = -1;
    int numEnums = -1;
    char *name = nullptr;
    Namespace *ns = nullptr;
    int natures = 0;

    template<typename D>
    D *lookUp(const Class *cls, D *&slot, unsigned bit)
    {
        if (!(lookedUp & bit)) {
            lookedUp |= bit;
            slot = static_cast<D *>(DelegateFactory::self()->delegate(cls->className(), D::DelegateKind));
        }
        return slot;
    }
    StaticConstructorDelegate *ctorDelegate(const Class *cls)
    {
        return lookUp(cls, constructorDelegate, ConstructorDelegateLooked);
    }
    StaticMethodDelegate *methDelegate(const Class *cls)
    {
        return lookUp(cls, methodDelegate, MethodDelegateLooked);
    }
    StaticPropertyDelegate *propDelegate(const Class *cls)
    {
        return lookUp(cls, propertyDelegate, PropertyDelegateLooked);
    }
    CastDelegate *cast(const Class *cls)
    {
        if (!(lookedUp & CastDelegateLooked)) {
            lookedUp |= CastDelegateLooked;
            castDelegate = getDelegate<CastDelegate>(cls);
        }
        return castDelegate;
    }
    int delegateConstructors(const Class *cls)
    {
        if (delegateConstructorCount < 0)
            delegateConstructorCount = ctorDelegate(cls) ? constructorDelegate->numConstructors() : 0;
        return delegateConstructorCount;
    }
    int delegateMethods(const Class *cls)
    {
        if (delegateMethodCount < 0)
            delegateMethodCount = methDelegate(cls) ? methodDelegate->numMethods() : 0;
        return delegateMethodCount;
    }
    int delegateProperties(const Class *cls)
    {
        if (delegatePropertyCount < 0)
            delegatePropertyCount = propDelegate(cls) ? propertyDelegate->numProperties() : 0;
        return delegatePropertyCount;
    }

    // Constructors and methods are made one by one, when first asked for:
    // a class's table of them holds empty places until then.
    Constructor *makeConstructor(const Class *cls, int j)
    {
        const int own = declared(numConstructors);
        return j < own ? cls->createConstructor(j) : constructorDelegate->createConstructor(cls, j - own, j);
    }
    Method *makeMethod(const Class *cls, int off, int j)
    {
        const int own = declared(numMethods);
        return j < own ? cls->createMethod(off + j) : methodDelegate->createMethod(cls, j - own, off + j);
    }
    template<typename T, typename Make>
    const T *entry(Table<T> &table, std::vector<bool> &made, int count, int j, Make make)
    {
        if (!table.built() && count > 0) {
            table.resize(count);
            made.assign(size_t(count), false);
        }
        if (j < 0 || j >= table.count)
            return nullptr;
        if (!made[size_t(j)]) {
            made[size_t(j)] = true;
            table.entries[j] = make(j);
        }
        return table.entries[j];
    }
    const Constructor *constructorAt(const Class *cls, int j)
    {
        return entry(constructors, constructorsMade, cls->numConstructors(), j,
                     [&](int k) { return makeConstructor(cls, k); });
    }
    // j counts the class's own methods, those of its delegate after them.
    const Method *methodAt(const Class *cls, int j)
    {
        const Class *s = cls->super();
        const int off = s ? s->numMethods() : 0;
        return entry(methods, methodsMade, cls->numMethods() - off, j, [&](int k) { return makeMethod(cls, off, k); });
    }
    void buildProperties(const Class *cls)
    {
        const Class *s = cls->super();
        const int off = s ? s->numProperties() : 0;
        const int n = cls->numProperties() - off;
        if (n <= 0)
            return;
        properties.resize(n);
        const int own = declared(numProperties);
        for (int j = 0; j < own && j < n; ++j)
            properties.entries[j] = cls->createProperty(off + j);
        // The delegate keeps the declarations it hands out.
        for (int j = 0; own + j < n; ++j)
            properties.entries[own + j] = new Property(cls, propertyDelegate->propertyDeclaration(j),
                                                       off + own + j, false);
    }
    void buildEvents(const Class *cls)
    {
        if (numEvents <= 0)
            return;
        const Class *s = cls->super();
        const int off = s ? s->numEvents() : 0;
        events.resize(numEvents);
        for (int j = 0; j < numEvents; ++j)
            events.entries[j] = cls->createEvent(off + j);
    }
    void buildEnums(const Class *cls)
    {
        if (numEnums <= 0)
            return;
        const Class *s = cls->super();
        const int off = s ? s->numEnums() : 0;
        enums.resize(numEnums);
        for (int j = 0; j < numEnums; ++j)
            enums.entries[j] = cls->createEnum(off + j);
    }
};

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
    return index < off ? s->method(index) : d->methodAt(this, index - off);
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
            if (const Method *m = c->d->methodAt(c, i))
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

void Class::addInterface(const Interface *interface)
{
    const QString name = QString::fromStdString(interface->intfName());
    if (interfaceClass(name)) {
        QMessageLogger("src/objectmodel/object", __LINE__,
                       "void Wexel::Class::addInterface(const Wexel::Interface*)")
            .fatal("Cannot add duplicate Interface %s to Class %s", name.toUtf8().constData(), this->name());
    }
    d->interfaces.insert(name, interface);
}

const Class *Class::interfaceClass(const QString &name) const
{
    for (const Class *c = this; c; c = c->super()) {
        if (const Class *found = c->d->interfaces.value(name))
            return found;
    }
    return nullptr;
}

SharedPtr<Object> Class::convertToInterface(SharedPtr<Object> object, const QString &name) const
{
    if (!object || !object->isA(this))
        return SharedPtr<Object>();
    const Class *interface = interfaceClass(name);
    if (!interface)
        return SharedPtr<Object>();
    SharedPtr<Object> view = wrap(object->data(), object->objectAttribute());
    if (object->userData())
        view->setUserData(object->userData()->copy());
    view->setType(interface);
    return view;
}

SharedPtr<Object> Interface::convertToInterface(SharedPtr<Object> object, const QString &name) const
{
    if (!object || !object->isA(this))
        return SharedPtr<Object>();
    return name.toStdString() == intfName() ? object : SharedPtr<Object>();
}

bool Class::canConvertTo(const Class *target, bool fromPointer, bool toPointer, void **converter) const
{
    if (converter && *converter)
        *converter = nullptr;
    if (!target)
        return false;
    if (CastDelegate *cast = d->cast(this); cast && cast->canCastTo(target))
        return true;
    if (CastDelegate *cast = target->d->cast(target); cast && cast->canCastFrom(this))
        return true;
    if (canCastTo(target, toPointer))
        return true;
    if (canConvertToInternal(target, fromPointer, toPointer))
        return true;
    if (!toPointer) {
        for (int i = 0; i < target->numConstructors(); ++i) {
            const Constructor *c = target->constructor(i);
            if (!c || c->signature().size() != 1)
                continue;
            const Argument &argument = c->signature().first();
            if (argument.type() == this && argument.attribute().isPointer() == fromPointer) {
                if (converter)
                    *converter = const_cast<Constructor *>(c);
                return true;
            }
        }
    }
    for (const Class *c = super(); c; c = c->super()) {
        if (c == target)
            return true;
    }
    return false;
}

SharedPtr<Object> Class::convertTo(SharedPtr<Object> object, const Class *target, bool toPointer) const
{
    if (!object || !target)
        return SharedPtr<Object>();
    const bool fromPointer = object->objectAttribute().isPointer();
    if (CastDelegate *cast = d->cast(this); cast && cast->canCastTo(target))
        return cast->castTo(object, target);
    if (CastDelegate *cast = target->d->cast(target); cast && cast->canCastFrom(this))
        return cast->castFrom(object, this);
    if (canCastTo(target, toPointer))
        return castTo(object, target, toPointer);
    if (canConvertToInternal(target, fromPointer, toPointer))
        return convertToInternal(object, target, toPointer);
    void *converter = nullptr;
    if (!canConvertTo(target, fromPointer, toPointer, &converter))
        return SharedPtr<Object>();
    if (converter)
        return static_cast<const Constructor *>(converter)->construct(ObjectList{object});
    return object;
}

bool Class::canConvertToTolerant(const Class *target, bool fromPointer, bool toPointer, void **converter) const
{
    return canConvertTo(target, fromPointer, toPointer, converter)
        || canConvertTo(target, !fromPointer, !toPointer, converter)
        || canConvertTo(target, !fromPointer, toPointer, converter)
        || canConvertTo(target, fromPointer, !toPointer, converter);
}

SharedPtr<Object> Class::convertToTolerant(SharedPtr<Object> object, const Class *target, bool toPointer) const
{
    if (!object)
        return SharedPtr<Object>();
    if (SharedPtr<Object> converted = convertTo(object, target, toPointer))
        return converted;
    if (SharedPtr<Object> converted = convertTo(object, target, !toPointer))
        return converted;
    SharedPtr<Object> counterpart =
        object->objectAttribute().isPointer() ? object->dereference() : object->reference();
    if (!counterpart) {
        Inspector::self()->setError(QStringLiteral("Referencing or dereferencing of object failed."));
        return SharedPtr<Object>();
    }
    if (SharedPtr<Object> converted = convertTo(counterpart, target, toPointer))
        return converted;
    return convertTo(counterpart, target, !toPointer);
}

bool Class::sameObjects(SharedPtr<Object> a, SharedPtr<Object> b) const
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    if (a->type() != b->type())
        return false;
    if (a->data() == b->data())
        return true;
    if (a->type() == Inspector::self()->type(Inspector::Char)) {
        const char *x = static_cast<const char *>(a->data());
        const char *y = static_cast<const char *>(b->data());
        return x && y && std::strcmp(x, y) == 0;
    }
    ComparisonDelegate *comparison = a->comparisonDelegate();
    return comparison && comparison->sameObjects(a, b);
}

bool Class::compare(SharedPtr<Object> a, SharedPtr<Object> b) const
{
    if (!a || !b || !a->type() || !b->type())
        return false;
    if (a->type()->sameObjects(a, b))
        return true;
    bool converted = false;
    if (a->type() != b->type()) {
        const bool aPointer = a->objectAttribute().isPointer();
        const bool bPointer = b->objectAttribute().isPointer();
        if (b->type()->canConvertToTolerant(a->type(), bPointer, aPointer))
            b = b->type()->convertToTolerant(b, a->type(), aPointer);
        else if (a->type()->canConvertToTolerant(b->type(), aPointer, bPointer))
            a = a->type()->convertToTolerant(a, b->type(), bPointer);
        else
            return false;
        if (!a || !b || a->type() != b->type())
            return false;
        converted = true;
    }
    if (ComparisonDelegate *comparison = a->comparisonDelegate())
        return comparison->compare(a, b);
    if (converted)
        return a->type()->compare(a, b);
    const Class *cls = a->type();
    const int n = cls->numProperties();
    if (n == 0)
        return false;
    if (a->isNull() && b->isNull())
        return true;
    if (a->isNull() || b->isNull())
        return false;
    bool compared = false;
    for (int i = 0; i < n; ++i) {
        const Property *p = cls->property(i);
        if (!p || !p->isReadable() || p->isStatic())
            continue;
        SharedPtr<Object> x = p->get(a);
        SharedPtr<Object> y = p->get(b);
        if (!x || !y || !x->type() || !x->type()->compare(x, y))
            return false;
        compared = true;
    }
    return compared;
}

QString Class::realType(const QString &type) const
{
    QString s = type;
    QString marks;
    if (!s.isEmpty() && s.endsWith(QLatin1Char('*'))) {
        s.chop(1);
        marks += QLatin1Char('*');
    }
    if (!s.isEmpty() && s.startsWith(QLatin1Char('*'))) {
        s.remove(0, 1);
        marks += QLatin1Char('*');
    }
    if (!s.isEmpty() && s.endsWith(QLatin1Char('&'))) {
        s.chop(1);
        marks += QLatin1Char('&');
    }
    if (!s.isEmpty() && s.startsWith(QLatin1Char('&'))) {
        s.remove(0, 1);
        marks += QLatin1Char('&');
    }
    if (!s.isEmpty() && s.startsWith(QLatin1String("const"))) {
        s = s.mid(5).trimmed();
        marks += QLatin1String("const");
    }
    if (s != type) {
        QString r = realType(s);
        if (marks.contains(QLatin1String("const")))
            r.prepend(QLatin1String("const "));
        if (marks.contains(QLatin1Char('&')))
            r += QLatin1Char('&');
        if (marks.contains(QLatin1Char('*')))
            r += QLatin1Char('*');
        return r;
    }
    const int p = s.indexOf(QLatin1Char('<'));
    if (p < 0)
        return s;
    QString inner = s.mid(p + 1);
    const int close = inner.lastIndexOf(QLatin1Char('>'));
    if (close >= 0)
        inner.truncate(close);
    QStringList pieces;
    int depth = 0;
    int start = 0;
    for (int i = 0; i <= inner.size(); ++i) {
        if (i == inner.size() || (inner.at(i) == QLatin1Char(',') && depth == 0)) {
            const QString piece = inner.mid(start, i - start);
            if (!piece.isEmpty())
                pieces << realType(piece);
            start = i + 1;
            depth = 0;
        } else if (inner.at(i) == QLatin1Char('<')) {
            ++depth;
        } else if (inner.at(i) == QLatin1Char('>')) {
            --depth;
        }
    }
    return s.left(p) + QLatin1Char('<') + pieces.join(QLatin1Char(',')) + QLatin1Char('>');
}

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
