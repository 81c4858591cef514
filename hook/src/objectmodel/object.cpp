#include "object.h"

#include "class.h"
#include "comparisondelegate.h"
#include "conversiondelegate.h"
#include "delegatefactory.h"
#include "inspector.h"
#include "namespace.h"
#include "objecthierarchydelegate.h"
#include "property.h"
#include "qobjectclass.h"
#include "userdata.h"

#include <QDataStream>
#include <QMetaObject>
#include <QObject>
#include <QMutex>

#include <cstdio>
#include <mutex>
#include <utility>

namespace Wexel {

namespace {
// The class of objects whose native side is gone; never registered.
class ClassOfTheDead : public Class
{
public:
    explicit ClassOfTheDead(Namespace *ns) : Class("Dead", ns, false)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(0);
        setNumEvents(0);
        setNumEnums(0);
    }
};

const Class *deadClass()
{
    static const Class *dead = new ClassOfTheDead(new Namespace(nullptr, QString()));
    return dead;
}

QMutex indexMutex;
int nextIndex = 1;

// The native type behind each numeric primitive class, or -1 for any other
// class. "long" and "int64" keep the same 64-bit value.
int primitiveStorage(const Class *c)
{
    switch (c ? c->classId() : -1) {
    case Inspector::Short: return 0;
    case Inspector::Int: return 1;
    case Inspector::Long:
    case Inspector::Int64: return 2;
    case Inspector::Bool: return 3;
    case Inspector::Char: return 4;
    case Inspector::Double: return 5;
    default: return -1;
    }
}
}

Object::Object(void *data, const Class *type, const ObjectAttribute &attribute)
    : m_data(data), m_class(type), m_attribute(attribute), m_autoDelete(false), m_invalidated(false)
{
}

Object::~Object()
{
    delete m_userData;
    if (m_autoDelete && m_class)
        m_class->deleteObjectData(m_data, m_attribute);
}

QString Object::className() const
{
    return m_class ? m_class->className() : QString();
}

void Object::put(void *data)
{
    delete m_userData;
    m_userData = nullptr;
    m_owner = SharedPtr<Object>();
    if (m_autoDelete && m_class)
        m_class->deleteObjectData(m_data, m_attribute);
    m_data = data;
    // What the old data kept goes after it.
    ObjectList kept;
    std::swap(kept, m_kept);
}

bool Object::isA(const Class *c) const
{
    for (const Class *k = m_class; k; k = k->super()) {
        if (k == c)
            return true;
    }
    return false;
}

bool Object::compare(SharedPtr<Object> other)
{
    return m_class && m_class->compare(self(), other);
}

bool Object::sameAs(SharedPtr<Object> other)
{
    return m_class && m_class->sameObjects(self(), other);
}

void Object::clearDelegates()
{
    m_hierarchy = nullptr;
    m_serialize = nullptr;
    m_conversion = nullptr;
    m_comparison = nullptr;
}

ObjectHierarchyDelegate *Object::hierarchyDelegate()
{
    if (m_hierarchy || !m_class)
        return m_hierarchy;
    Delegate *found = DelegateFactory::self()->delegate(m_class, Delegate::Hierarchy);
    if (!found && wexel_is_registered_qobject_type(m_class->className()))
        found = DelegateFactory::self()->delegate(QStringLiteral("QObject"), Delegate::Hierarchy);
    m_hierarchy = static_cast<ObjectHierarchyDelegate *>(found);
    return m_hierarchy;
}

Delegate *Object::serializeDelegate()
{
    if (!m_serialize && m_class)
        m_serialize = DelegateFactory::self()->delegate(m_class, Delegate::Serialize);
    return m_serialize;
}

ConversionDelegate *Object::conversionDelegate()
{
    if (!m_conversion && m_class)
        m_conversion = getDelegate<ConversionDelegate>(m_class);
    return m_conversion;
}

ComparisonDelegate *Object::comparisonDelegate()
{
    if (!m_comparison && m_class)
        m_comparison = getDelegate<ComparisonDelegate>(m_class);
    return m_comparison;
}

int Object::numChildren()
{
    ObjectHierarchyDelegate *h = hierarchyDelegate();
    return h ? h->numChildren(self()) : 0;
}

SharedPtr<Object> Object::child(int i)
{
    ObjectHierarchyDelegate *h = hierarchyDelegate();
    return h ? h->child(self(), i) : SharedPtr<Object>();
}

SharedPtr<Object> Object::childByName(const QString &name)
{
    if (numChildren() == 0 || !hierarchyDelegate())
        return SharedPtr<Object>();
    return m_hierarchy->childByName(self(), name);
}

ObjectList Object::children()
{
    ObjectHierarchyDelegate *h = hierarchyDelegate();
    return h ? h->children(self()) : ObjectList();
}

SharedPtr<Object> Object::parent()
{
    ObjectHierarchyDelegate *h = hierarchyDelegate();
    return h ? h->parent(self()) : SharedPtr<Object>();
}

QString Object::name()
{
    ObjectHierarchyDelegate *h = hierarchyDelegate();
    return h ? h->name(self()) : QStringLiteral("unnamed");
}

QString Object::qualifiedName()
{
    ObjectHierarchyDelegate *h = hierarchyDelegate();
    return h ? h->qualifiedName(self()) : QStringLiteral("unnamed");
}

int Object::wrapperType()
{
    ObjectHierarchyDelegate *h = hierarchyDelegate();
    return h ? h->wrapperType() : 0;
}

bool Object::convertsThroughDelegate(int bit)
{
    ConversionDelegate *c = conversionDelegate();
    return c && (c->supportedConversions() & bit);
}

// The value as the primitive of the given class, when this class converts.
SharedPtr<Object> Object::convertedThroughClass(int classId)
{
    const Class *target = Inspector::self()->type(classId);
    if (!m_class || !target || !m_class->canConvertTo(target, m_attribute.isPointer(), true, nullptr))
        return SharedPtr<Object>();
    SharedPtr<Object> converted = m_class->convertTo(self(), target, true);
    // Converting to its own class gives the object back; asking it again
    // would never end.
    return converted.data() == this ? SharedPtr<Object>() : converted;
}

QString Object::toString()
{
    if (isNull())
        return QStringLiteral("<null>");
    if (convertsThroughDelegate(ConversionDelegate::String))
        return m_conversion->toString(self());
    SharedPtr<Object> value = convertedThroughClass(Inspector::Char);
    return value ? value->toString() : QString();
}

int Object::toInteger()
{
    if (convertsThroughDelegate(ConversionDelegate::Integer))
        return m_conversion->toInteger(self());
    SharedPtr<Object> value = convertedThroughClass(Inspector::Int);
    return value ? value->toInteger() : 0;
}

long long Object::toInt64()
{
    if (convertsThroughDelegate(ConversionDelegate::Int64))
        return m_conversion->toInt64(self());
    SharedPtr<Object> value = convertedThroughClass(Inspector::Int64);
    return value ? value->toInt64() : 0;
}

double Object::toDouble()
{
    if (convertsThroughDelegate(ConversionDelegate::Double))
        return m_conversion->toDouble(self());
    SharedPtr<Object> value = convertedThroughClass(Inspector::Double);
    return value ? value->toDouble() : 0.0;
}

bool Object::toBoolean()
{
    if (convertsThroughDelegate(ConversionDelegate::Boolean))
        return m_conversion->toBoolean(self());
    SharedPtr<Object> value = convertedThroughClass(Inspector::Bool);
    return value && value->toBoolean();
}

void Object::fromString(const QString &value)
{
    if (convertsThroughDelegate(ConversionDelegate::String))
        m_conversion->fromString(value, self());
}

void Object::fromInteger(int value)
{
    if (convertsThroughDelegate(ConversionDelegate::Integer))
        m_conversion->fromInteger(value, self());
}

void Object::fromInt64(long long value)
{
    if (convertsThroughDelegate(ConversionDelegate::Int64))
        m_conversion->fromInt64(value, self());
}

void Object::fromDouble(double value)
{
    if (convertsThroughDelegate(ConversionDelegate::Double))
        m_conversion->fromDouble(value, self());
}

void Object::fromBoolean(bool value)
{
    if (convertsThroughDelegate(ConversionDelegate::Boolean))
        m_conversion->fromBoolean(value, self());
}

QString Object::toDebugString()
{
    // No serialize delegate exists; its debug text would come first.
    if (isNull())
        return QStringLiteral("0 : ") + className();
    QString text = QStringLiteral("{ ");
    const int n = m_class ? m_class->numProperties() : 0;
    for (int i = 0; i < n; ++i) {
        const Property *p = m_class->property(i);
        if (!p || !p->isReadable())
            continue;
        SharedPtr<Object> value = p->get(self());
        if (!value)
            continue;
        text += p->name() + QStringLiteral(" = ");
        if (value->type() == m_class)
            text += value->toString() + QStringLiteral(" : ") + value->className();
        else
            text += value->toDebugString();
        if (i < n - 1)
            text += QStringLiteral(", ");
    }
    return text + QStringLiteral(" } : ") + className();
}

// Visits the values that make up the object's value part: those of its
// readable, non-static properties that are not empty. False when none did.
template<typename Visit>
static bool visitStreamedValues(Object *object, const Class *cls, Visit visit)
{
    bool contributed = false;
    const int n = cls ? cls->numProperties() : 0;
    for (int i = 0; i < n; ++i) {
        const Property *p = cls->property(i);
        if (!p || !p->isReadable() || p->isStatic())
            continue;
        if (SharedPtr<Object> value = p->get(SharedPtr<Object>(object))) {
            contributed = true;
            visit(value);
        }
    }
    return contributed;
}

void Object::streamObject(QDataStream &stream)
{
    const bool contributed = visitStreamedValues(this, m_class, [&](SharedPtr<Object> value) {
        if (value->type() == m_class)
            stream << value->toString();
        else
            value->streamObject(stream);
    });
    if (!contributed)
        stream << toString();
}

void Object::objectFromStream(QDataStream &stream)
{
    auto readText = [&stream](SharedPtr<Object> target) {
        QString text;
        stream >> text;
        target->fromString(text);
    };
    const bool contributed = visitStreamedValues(this, m_class, [&](SharedPtr<Object> value) {
        if (value->type() == m_class)
            readText(value);
        else
            value->objectFromStream(stream);
    });
    if (!contributed)
        readText(SharedPtr<Object>(this));
}

// The walks ask the hierarchy, which is not const. A child the hierarchy
// counts but cannot give is left out of the count too, so that the records
// behind it stay in step.
void Object::writeObject(QDataStream &stream) const
{
    Object *self = const_cast<Object *>(this);
    const int n = self->numChildren();
    ObjectList kids;
    for (int i = 0; i < n; ++i) {
        if (SharedPtr<Object> c = self->child(i))
            kids.push_back(c);
    }
    stream << className() << qint32(kids.size());
    self->streamObject(stream);
    for (const SharedPtr<Object> &c : kids)
        c->writeObject(stream);
}

// Fills this object and its existing children; a record of another shape
// stops the read where it stands.
void Object::readObject(QDataStream &stream)
{
    QString name;
    qint32 n = 0;
    stream >> name;
    if (name != className()) {
        std::fprintf(stderr, "Object::readObject: trying to read an object of type %s, but object is of type %s\n",
                     name.toLocal8Bit().constData(), className().toLocal8Bit().constData());
        return;
    }
    stream >> n;
    const int have = numChildren();
    if (n != have) {
        std::fprintf(stderr, "Object::readObject: number of children mismatches: have %d, read %d\n", have, int(n));
        return;
    }
    objectFromStream(stream);
    for (int i = 0; i < have; ++i) {
        if (SharedPtr<Object> c = child(i))
            c->readObject(stream);
    }
}

ObjectAttribute Object::objectAttribute() const
{
    return m_attribute;
}

bool Object::isNull() const
{
    return !m_data;
}

bool isQObjectClass(const Class *cls)
{
    for (; cls; cls = cls->super()) {
        if (qstrcmp(cls->name(), "QObject") == 0)
            return true;
    }
    return false;
}

namespace {

// A QObject is of the class when its own meta-object says so.
bool qobjectIs(const void *data, const Class *target)
{
    const QByteArray name = target->fullyQualifiedClassName().toLatin1();
    for (const QMetaObject *meta = static_cast<const QObject *>(data)->metaObject(); meta;
         meta = meta->superClass()) {
        if (name == meta->className() || qstrcmp(target->name(), meta->className()) == 0)
            return true;
    }
    return false;
}

} // namespace

SharedPtr<Object> Object::castTo(const Class *target)
{
    if (!target || !m_class)
        return self();
    // Down to a subclass only what is of it: a plain QWidget read as a
    // button would be written past its end.
    const bool down = target != m_class && target->isSubClassOf(m_class);
    if (down && m_data && isQObjectClass(m_class) && !qobjectIs(m_data, target))
        return self();
    const bool related = m_class->isSubClassOf(target) || target->isSubClassOf(m_class);
    // A primitive retyped to another native type would be read, written and
    // freed as that type: only primitives of the same storage are retyped.
    const int storage = primitiveStorage(m_class);
    if (related || (storage >= 0 && storage == primitiveStorage(target))) {
        m_class = target;
        clearDelegates();
    }
    return self();
}

// A view on this object's data does not own it, so it keeps the object that
// does (or this one) alive for as long as it lives. Owners are always taken
// from the root, so views of views form no chains and no cycles.
SharedPtr<Object> Object::sharingView(const ObjectAttribute &attribute)
{
    SharedPtr<Object> view = m_class->wrap(m_data, attribute);
    if (view && !view->isAutoDelete() && view->data() == m_data)
        view->keepAlive(self());
    return view;
}

SharedPtr<Object> Object::reference()
{
    if (m_attribute.isPointer() || m_attribute.isArray() || !m_class)
        return self();
    return sharingView(ObjectAttribute::Pointer());
}

SharedPtr<Object> Object::dereference()
{
    if (!m_attribute.isPointer() || m_attribute.isReference() || !m_class)
        return self();
    if (!m_data)
        return SharedPtr<Object>();
    return sharingView(ObjectAttribute::Value());
}

int Object::generateIndex()
{
    if (m_index == -1) {
        QMutexLocker locker(&indexMutex);
        m_index = nextIndex++;
    }
    return m_index;
}

SharedPtr<Object> Object::zombie()
{
    return SharedPtr<Object>(new Object(nullptr, deadClass(), ObjectAttribute::Value()));
}

void Object::invalidate()
{
    m_data = nullptr;
    clearDelegates();
    m_invalidated = true;
    m_class = deadClass();
}

void Object::registerClassOfTheDead()
{
    deadClass();
}

const Class *Object::classOfTheDead()
{
    return deadClass();
}

} // namespace Wexel
