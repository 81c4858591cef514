#include "inspector.h"

#include "arrayclass.h"
#include "class.h"
#include "datetimeclass.h"
#include "enum.h"
#include "eventnotifydelegate.h"
#include "genericstaticpropertydelegate.h"
#include "gesturebuilderclass.h"
#include "globalclass.h"
#include "mapclass.h"
#include "namespace.h"
#include "objectmap.h"
#include "objecthierarchydelegate.h"
#include "primitive.h"
#include "delegatefactory.h"
#include "screenpointclass.h"
#include "screenrectangleclass.h"
#include "sendeventdelegate.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstring>

namespace Wexel {

namespace {
constexpr unsigned InitialCapacity = 64;
constexpr unsigned CapacityStep = 8;
constexpr int NameIndexSize = 2048;

// Appends to a table that grows by a fixed step when it is full.
template<typename T>
unsigned append(T **&table, unsigned &capacity, unsigned &count, T *entry)
{
    if (count == capacity) {
        T **grown = new T *[capacity + CapacityStep];
        std::copy(table, table + count, grown);
        delete[] table;
        table = grown;
        capacity += CapacityStep;
    }
    table[count] = entry;
    return count++;
}

char *copyOf(const QByteArray &bytes)
{
    char *copy = new char[size_t(bytes.size()) + 1];
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()) + 1);
    return copy;
}
}

// The script event handlers, kept per object, class and globally.
class InspectorPrivate
{
};

InspectorInterface::~InspectorInterface()
{
    delete m_sendEventDelegates;
}

void InspectorInterface::sendEvent(const Event *event, SharedPtr<Object> receiver, const ObjectList &arguments)
{
    if (!event || !receiver || !m_sendEventDelegates)
        return;
    for (SendEventDelegate *delegate : *m_sendEventDelegates) {
        if (delegate->sendEvent(event, receiver, arguments))
            return;
    }
}

void InspectorInterface::recordEvent(const EventData &data) const
{
    if (m_eventNotify)
        m_eventNotify->recordEvent(data);
}

SharedPtr<Object> InspectorInterface::createPrimitive(const QString &text)
{
    return createPrimitive(text.toUtf8().constData());
}

void InspectorInterface::addSendEventDelegate(SendEventDelegate *delegate)
{
    if (!m_sendEventDelegates)
        m_sendEventDelegates = new QList<SendEventDelegate *>;
    m_sendEventDelegates->append(delegate);
}

const Enum *InspectorInterface::enumerator(const QString &name)
{
    const int separator = name.mid(1).lastIndexOf(QLatin1String("::"));
    if (separator < 0) {
        const Class *global = type(m_globalClassId);
        return global ? global->enumerator(name) : nullptr;
    }
    const Class *cls = type(name.left(separator + 1));
    return cls ? cls->enumerator(name.mid(separator + 3)) : nullptr;
}

Inspector *Inspector::s_instance = nullptr;

Inspector *Inspector::create()
{
    new Inspector;
    return s_instance;
}

Inspector::Inspector()
    : d(new InspectorPrivate), m_classes(new const Class *[InitialCapacity]),
      m_namespaces(new Namespace *[InitialCapacity])
{
    // Set first: the classes made below register with the inspector under
    // construction.
    s_instance = this;
    m_classNames.reserve(NameIndexSize);
    m_namespaceNames.reserve(NameIndexSize);

    Namespace *global = new Namespace(nullptr, QString());
    wexel_register_primitives();
    m_voidObject = SharedPtr<Object>(new WexelObject_void(nullptr, type(Void), ObjectAttribute::Value()));
    new GlobalClass;
    new ArrayClass;
    new MapClass;
    new GestureBuilderClass(global);
    Namespace *uiTypes = new Namespace(global, QStringLiteral("UiTypes"));
    new ScreenPointClass(uiTypes);
    new ScreenRectangle_class(uiTypes);
    new DateTime_class(uiTypes);
}

Inspector::~Inspector()
{
    m_voidObject = SharedPtr<Object>();
    m_cachedObject = SharedPtr<Object>();
    for (unsigned i = 0; i < m_classCount; ++i)
        delete m_classes[i];
    for (unsigned i = 0; i < m_namespaceCount; ++i)
        delete m_namespaces[i];
    delete[] m_classes;
    delete[] m_namespaces;
    delete m_topLevelDelegates;
    delete d;
    if (s_instance == this)
        s_instance = nullptr;
}

void Inspector::setInspectorInterfaceImpl(InspectorInterface *impl)
{
    m_classCount = 0;
    m_namespaceCount = 0;
    delete[] m_classes;
    delete[] m_namespaces;
    m_classes = new const Class *[InitialCapacity];
    m_namespaces = new Namespace *[InitialCapacity];
    m_classCapacity = m_namespaceCapacity = InitialCapacity;
    m_target = impl;
}

QList<ObjectHierarchyDelegate *> &Inspector::topLevelDelegates()
{
    if (!m_topLevelDelegates) {
        m_topLevelDelegates = new QList<ObjectHierarchyDelegate *>;
        for (const char *name : {"Wexel::ToplevelQt", "QtGUIObject"}) {
            Delegate *d = DelegateFactory::self()->delegate(QString::fromLatin1(name), Delegate::Hierarchy);
            if (d)
                m_topLevelDelegates->append(static_cast<ObjectHierarchyDelegate *>(d));
        }
    }
    return *m_topLevelDelegates;
}

void Inspector::addTopLevelHierarchyDelegate(ObjectHierarchyDelegate *delegate)
{
    if (m_topLevelDelegates && !m_target)
        m_topLevelDelegates->append(delegate);
}

int Inspector::numObjects()
{
    if (m_target)
        return m_target->numObjects();
    int n = 0;
    for (ObjectHierarchyDelegate *delegate : topLevelDelegates())
        n += delegate->numChildren(SharedPtr<Object>());
    return n;
}

SharedPtr<Object> Inspector::object(int index)
{
    if (m_target)
        return m_target->object(index);
    for (ObjectHierarchyDelegate *delegate : topLevelDelegates()) {
        const int n = delegate->numChildren(SharedPtr<Object>());
        if (index < n)
            return delegate->child(SharedPtr<Object>(), index);
        index -= n;
    }
    return SharedPtr<Object>();
}

SharedPtr<Object> Inspector::object(const QString &name)
{
    if (m_target)
        return m_target->object(name);
    return object(name, nullptr);
}

SharedPtr<Object> Inspector::object(const QString &name, ObjectHierarchyDelegate **which)
{
    if (which)
        *which = nullptr;
    for (ObjectHierarchyDelegate *delegate : topLevelDelegates()) {
        if (SharedPtr<Object> found = delegate->childByName(SharedPtr<Object>(), name)) {
            if (which)
                *which = delegate;
            return found;
        }
    }
    return SharedPtr<Object>();
}

ObjectList Inspector::objects()
{
    if (m_target)
        return m_target->objects();
    ObjectList all;
    for (ObjectHierarchyDelegate *delegate : topLevelDelegates()) {
        const ObjectList tops = delegate->children(SharedPtr<Object>());
        for (const SharedPtr<Object> &top : tops)
            all.push_back(top);
    }
    return all;
}

SharedPtr<Object> Inspector::findObject(const QString &name)
{
    if (name.isEmpty()) {
        setError(QStringLiteral("Empty Object Name passed to findObject!"));
        return SharedPtr<Object>();
    }
    if (m_target)
        return m_target->findObject(name);

    ObjectMap *map = ObjectMap::self();
    QString real = map ? map->realName(name) : name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    const QList<ObjectHierarchyDelegate *> &tops = topLevelDelegates();
    if (m_cacheEnabled && m_cachedObject && m_cachedName == name)
        return m_cachedObject;

    // A braced container followed by a dotted path: {type='QDialog'}.OK
    qsizetype containerEnd = -1;
    if (real.size() >= 3 && real.startsWith(QLatin1Char('{'))) {
        const qsizetype p = real.indexOf(QLatin1String("}."));
        if (p >= 0 && real.indexOf(QLatin1Char('}'), p + 2) < 0)
            containerEnd = p;
    }
    const ObjectName parsed(real);
    if (containerEnd < 0 && !parsed.isValid()) {
        setError(QStringLiteral("Cannot find object with invalid object name: ") + parsed.errorMessage());
        return SharedPtr<Object>();
    }
    for (ObjectHierarchyDelegate *delegate : tops) {
        if (SharedPtr<Object> found = delegate->objectByQualifiedName(SharedPtr<Object>(), parsed)) {
            if (m_cacheEnabled) {
                m_cachedName = name;
                m_cachedObject = found;
            }
            return found;
        }
    }

    QString container;
    if (containerEnd >= 0) {
        container = real.left(containerEnd + 1);
        real = real.mid(containerEnd + 2);
    }
    QList<QString> path;
    QString lastSegment;
    SharedPtr<Object> current;
    if (!parsed.isMultiProperty()) {
        current = walk(name, real, container, path, lastSegment);
        if (current)
            return current;
    }
    if (isEventRecordingEnabled())
        return SharedPtr<Object>();
    setError(notFoundReport(name, real, path, lastSegment));
    return SharedPtr<Object>();
}

namespace {
const QChar EscapedDot(0x0001);

QString unescapedSegment(QString segment)
{
    segment.replace(EscapedDot, QLatin1Char('.'));
    segment.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return segment;
}
}

SharedPtr<Object> Inspector::walk(const QString &name, const QString &dotted, const QString &container,
                                  QList<QString> &path, QString &lastSegment)
{
    QString escaped = dotted;
    escaped.replace(QLatin1String("\\."), QString(EscapedDot));
    const QList<QString> segments = escaped.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return SharedPtr<Object>();
    SharedPtr<Object> current;
    qsizetype first = 0;
    if (!container.isEmpty()) {
        current = findObject(container);
    } else {
        current = object(unescapedSegment(segments.first()));
        first = 1;
    }
    for (qsizetype i = first; i < segments.size() && current; ++i) {
        path.append(i == first ? current->name() : segments.at(i - 1));
        current = current->childByName(unescapedSegment(segments.at(i)));
        lastSegment = segments.at(i);
    }
    if (m_cacheEnabled) {
        m_cachedName = name;
        m_cachedObject = current;
    }
    return current;
}

QString Inspector::notFoundReport(const QString &name, const QString &real, const QList<QString> &path,
                                  const QString &lastSegment)
{
    QString report = QStringLiteral("Object '") + name + QStringLiteral("' not found");
    report += m_lastError.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + m_lastError;
    m_lastError.clear();
    if (ObjectMap::isMultiPropertyName(real)) {
        if (!m_unmatchedProperties.isEmpty()) {
            const ObjectMap *map = ObjectMap::self();
            report += QStringLiteral(" Could not match properties:");
            for (auto it = m_unmatchedProperties.cbegin(); it != m_unmatchedProperties.cend(); ++it) {
                report += QStringLiteral("\n    ") + it.value().join(QLatin1Char(','))
                    + QStringLiteral(" for object name: '") + (map ? map->printableName(it.key()) : it.key())
                    + QLatin1Char('\'');
            }
        }
    } else if (path.isEmpty()) {
        if (name.startsWith(QLatin1Char(':')))
            report += QStringLiteral(" Object name not found in Object Map.");
    } else {
        report += QStringLiteral("\n    Could not find child '") + lastSegment + QStringLiteral("' under '")
            + path.join(QLatin1Char('.')) + QLatin1Char('\'');
    }
    return report;
}

int Inspector::numClasses()
{
    return m_target ? m_target->numClasses() : int(m_classCount);
}

// Runner ids reach this: an id that was never handed out gives null.
const Class *Inspector::type(int classId)
{
    if (m_target)
        return m_target->type(classId);
    return classId >= 0 && unsigned(classId) < m_classCount ? m_classes[classId] : nullptr;
}

const Class *Inspector::type(const QString &typeName)
{
    QString name = typeName;
    if (name.endsWith(QLatin1Char('*')) || name.endsWith(QLatin1Char('&')))
        name.chop(1);
    if (m_target)
        return m_target->type(name);
    return m_classNames.value(name);
}

int Inspector::registerClass(const Class *cls)
{
    if (m_target)
        return m_target->registerClass(cls);
    m_classNames.insert(cls->className(), cls);
    return int(append(m_classes, m_classCapacity, m_classCount, cls));
}

int Inspector::numNamespaces()
{
    return m_target ? m_target->numNamespaces() : int(m_namespaceCount);
}

Namespace *Inspector::nameSpace(int namespaceId)
{
    if (m_target)
        return m_target->nameSpace(namespaceId);
    return namespaceId >= 0 && unsigned(namespaceId) < m_namespaceCount ? m_namespaces[namespaceId] : nullptr;
}

Namespace *Inspector::nameSpace(const QString &name)
{
    return m_target ? m_target->nameSpace(name) : m_namespaceNames.value(name);
}

Namespace *Inspector::nameSpaceFromFullyQualifiedName(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    Namespace *current = nameSpace(m_globalNamespaceId);
    int position = 0;
    while (current) {
        const int separator = name.indexOf(QLatin1String("::"), position);
        if (separator < 0)
            return current->getNamespace(name.mid(position));
        current = current->getNamespace(name.mid(position, separator - position));
        position = separator + 2;
    }
    return nullptr;
}

int Inspector::registerNamespace(Namespace *ns)
{
    if (m_target)
        return m_target->registerNamespace(ns);
    m_namespaceNames.insert(ns->name(), ns);
    return int(append(m_namespaces, m_namespaceCapacity, m_namespaceCount, ns));
}

template<typename T>
SharedPtr<Object> Inspector::ownedPrimitive(int classId, T *value, const ObjectAttribute &attribute)
{
    SharedPtr<Object> object = type(classId)->wrap(value, attribute);
    object->setAutoDelete(true);
    return object;
}

SharedPtr<Object> Inspector::createPrimitive(int value)
{
    if (m_target)
        return m_target->createPrimitive(value);
    return ownedPrimitive(Int, new int(value), ObjectAttribute::Value());
}

SharedPtr<Object> Inspector::createPrimitive(long long value)
{
    if (m_target)
        return m_target->createPrimitive(value);
    return ownedPrimitive(Int64, new qint64(value), ObjectAttribute::Value());
}

SharedPtr<Object> Inspector::createPrimitive(long value)
{
    if (m_target)
        return m_target->createPrimitive(value);
    return ownedPrimitive(Long, new qint64(value), ObjectAttribute::Value());
}

SharedPtr<Object> Inspector::createPrimitive(bool value)
{
    if (m_target)
        return m_target->createPrimitive(value);
    return ownedPrimitive(Bool, new bool(value), ObjectAttribute::Value());
}

SharedPtr<Object> Inspector::createPrimitive(double value)
{
    if (m_target)
        return m_target->createPrimitive(value);
    return ownedPrimitive(Double, new double(value), ObjectAttribute::Value());
}

SharedPtr<Object> Inspector::createPrimitive(const char *value)
{
    if (m_target)
        return m_target->createPrimitive(value);
    return ownedPrimitive(Char, value ? copyOf(QByteArray(value)) : nullptr, ObjectAttribute::Pointer());
}

SharedPtr<Object> Inspector::createPrimitive(const QList<QString> &values)
{
    if (m_target)
        return m_target->createPrimitive(values);
    char **array = new char *[size_t(values.size())];
    for (int i = 0; i < values.size(); ++i)
        array[i] = copyOf(values.at(i).toUtf8());
    return ownedPrimitive(Char, array,
                          ObjectAttribute(ObjectAttribute::PointerFlag | ObjectAttribute::Array, int(values.size())));
}

SharedPtr<Object> Inspector::createNull(const Class *cls)
{
    if (m_target)
        return m_target->createNull(cls);
    return SharedPtr<Object>(new Object(nullptr, cls, ObjectAttribute::Pointer()));
}

SharedPtr<Object> Inspector::voidObject()
{
    return m_target ? m_target->voidObject() : m_voidObject;
}

void Inspector::sendEvent(const Event *event, SharedPtr<Object> receiver, const ObjectList &arguments)
{
    if (!event || !receiver) {
        std::fprintf(stderr, "Inspector::sendEvent failed because object or event are null (event: %p, object: %p)",
                     static_cast<const void *>(event), static_cast<const void *>(receiver.data()));
        return;
    }
    if (m_target)
        m_target->sendEvent(event, receiver, arguments);
    else
        InspectorInterface::sendEvent(event, receiver, arguments);
}

void Inspector::addPropertyDelegate(const QString &className, const QList<QString> &declarations)
{
    if (m_target)
        return m_target->addPropertyDelegate(className, declarations);
    if (type(className))
        new GenericStaticPropertyDelegate(className, declarations);
}

void Inspector::setUniqueProperty(const QString &className, const QString &propertyName)
{
    if (m_target)
        return m_target->setUniqueProperty(className, propertyName);
    m_uniquePropertyClasses.append(className);
    m_uniqueProperties.insert(className, propertyName);
}

QString Inspector::uniqueProperty(const QString &className) const
{
    return m_uniqueProperties.value(className);
}

void Inspector::setExtensionCode(const QString &code, const QString &language)
{
    if (m_target)
        return m_target->setExtensionCode(code, language);
    m_extensionCode = code;
    m_extensionLanguage = language;
}

void Inspector::setMouseTracking(const QString &className, bool on)
{
    if (m_target)
        return m_target->setMouseTracking(className, on);
    m_mouseTracking.insert(className, on);
}

void Inspector::setRecordMouseDrag(const QString &className, bool on)
{
    if (m_target)
        return m_target->setRecordMouseDrag(className, on);
    m_recordMouseDrag.insert(className, on);
}

void Inspector::setAllowKeyEventCompression(const QString &className, bool on)
{
    if (m_target)
        return m_target->setAllowKeyEventCompression(className, on);
    m_keyEventCompression.insert(className, on);
}

void Inspector::enableEventCompression(const QString &className, bool on)
{
    if (m_target)
        m_target->enableEventCompression(className, on);
}

bool Inspector::hasMouseTracking(const QString &className) const
{
    return m_mouseTracking.value(className, false);
}

bool Inspector::hasRecordMouseDrag(const QString &className) const
{
    return m_recordMouseDrag.value(className, true);
}

int Inspector::isKeyEventCompressionAllowed(const QString &className) const
{
    const auto it = m_keyEventCompression.constFind(className);
    return it == m_keyEventCompression.cend() ? -1 : int(it.value());
}

void Inspector::setRecorderFilter(const QString &filterKey, const QString &pattern)
{
    if (m_target)
        return m_target->setRecorderFilter(filterKey, pattern);
    m_recorderFilters[filterKey].append(pattern);
}

bool Inspector::matchRecordFilter(const QString &filterKey, const QString &value) const
{
    const QList<QString> patterns = m_recorderFilters.value(filterKey);
    for (const QString &pattern : patterns) {
        if (pattern == value)
            return true;
        const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern));
        if (expression.match(value).hasMatch())
            return true;
    }
    return false;
}

void Inspector::setError(const QString &message)
{
    if (m_target)
        m_target->setError(message);
    if (message.isEmpty())
        m_unmatchedProperties.clear();
    m_lastError = message;
}

QString Inspector::lastError()
{
    if (m_target)
        return m_target->lastError();
    const QString error = m_lastError;
    m_lastError.clear();
    m_unmatchedProperties.clear();
    return error;
}

QMap<QString, QList<QString>> Inspector::unmatchedProperties()
{
    return m_target ? m_target->unmatchedProperties() : m_unmatchedProperties;
}

void Inspector::setUnmatchedProperties(const QString &objectName, const QList<QString> &properties)
{
    const auto it = m_unmatchedProperties.constFind(objectName);
    if (it != m_unmatchedProperties.cend() && it.value().size() < properties.size())
        return;
    m_unmatchedProperties.insert(objectName, properties);
}

void Inspector::addUnmatchedProperty(const QString &objectName, const QString &property)
{
    QList<QString> &list = m_unmatchedProperties[objectName];
    if (!list.contains(property))
        list.append(property);
}

void Inspector::removeUnmatchedProperties(const QString &objectName)
{
    m_unmatchedProperties.remove(objectName);
}

bool Inspector::installObjectEventHandler(SharedPtr<Object> object, const QString &eventName,
                                          const QString &handler)
{
    if (m_target)
        return m_target->installObjectEventHandler(object, eventName, handler);
    m_objectHandlers.append(EventAndReceiver::forObject(object, eventName, handler));
    m_handledEventNames.insert(eventName, true);
    return true;
}

namespace {
bool sameObject(SharedPtr<Object> a, SharedPtr<Object> b)
{
    if (!a || !b)
        return !a && !b;
    return a->sameAs(b);
}
}

// Installing never checks for duplicates, so one uninstall takes every copy;
// the handled names stay until the handlers are cleared.
bool Inspector::uninstallObjectEventHandler(SharedPtr<Object> object, const QString &eventName,
                                            const QString &handler)
{
    if (m_target)
        return m_target->uninstallObjectEventHandler(object, eventName, handler);
    m_objectHandlers.removeIf([&](const EventAndReceiver &e) {
        return e.eventName() == eventName && e.handler() == handler && sameObject(e.object(), object);
    });
    return true;
}

bool Inspector::installClassEventHandler(const QString &className, const QString &eventName,
                                         const QString &handler)
{
    if (m_target)
        return m_target->installClassEventHandler(className, eventName, handler);
    m_classHandlers.append(EventAndReceiver::forClassName(className, eventName, handler));
    m_handledEventNames.insert(eventName, true);
    return true;
}

bool Inspector::uninstallClassEventHandler(const QString &className, const QString &eventName,
                                           const QString &handler)
{
    if (m_target)
        return m_target->uninstallClassEventHandler(className, eventName, handler);
    m_classHandlers.removeIf([&](const EventAndReceiver &e) {
        return e.className() == className && e.eventName() == eventName && e.handler() == handler;
    });
    return true;
}

bool Inspector::installGlobalEventHandler(const QString &eventName, const QString &handler)
{
    if (m_target)
        return m_target->installGlobalEventHandler(eventName, handler);
    m_globalHandlers.append(EventAndReceiver::global(eventName, handler));
    m_handledEventNames.insert(eventName, true);
    return true;
}

bool Inspector::uninstallGlobalEventHandler(const QString &eventName, const QString &handler)
{
    if (m_target)
        return m_target->uninstallGlobalEventHandler(eventName, handler);
    m_globalHandlers.removeIf([&](const EventAndReceiver &e) {
        return e.eventName() == eventName && e.handler() == handler;
    });
    return true;
}

namespace {
// The first installed entry that matches wins, not the most specific one.
QString firstHandler(const QList<EventAndReceiver> &handlers, const EventAndReceiver &query)
{
    for (const EventAndReceiver &e : handlers) {
        if (e.matches(query))
            return e.handler();
    }
    return QString();
}
}

QString Inspector::eventHandler(SharedPtr<Object> object, const QString &eventName) const
{
    return firstHandler(m_objectHandlers, EventAndReceiver::forObject(object, eventName));
}

QString Inspector::eventHandler(const Class *cls, const QString &eventName) const
{
    return firstHandler(m_classHandlers, EventAndReceiver::forClass(cls, eventName));
}

QString Inspector::eventHandler(const QString &eventName) const
{
    return firstHandler(m_globalHandlers, EventAndReceiver::global(eventName));
}

void Inspector::clearEventHandlers()
{
    m_objectHandlers.clear();
    m_classHandlers.clear();
    m_globalHandlers.clear();
    m_handledEventNames.clear();
}

QVariant Inspector::call(const QString &functionName, const FList<QVariant> &arguments)
{
    if (m_target)
        return m_target->call(functionName, arguments);
    setError(QStringLiteral("Cannot make remote calls right now. Make sure your application is running "
                            "and hooked by Wexel."));
    return QVariant();
}

const Class *Inspector::globalClass()
{
    return type(m_globalClassId);
}

Namespace *Inspector::globalNamespace()
{
    return nameSpace(m_globalNamespaceId);
}

void Inspector::invalidateObjectCache(void *nativeObject)
{
    if (m_cachedObject && m_cachedObject->data() == nativeObject) {
        m_cachedObject = SharedPtr<Object>();
        m_cachedName.clear();
    }
}

} // namespace Wexel
