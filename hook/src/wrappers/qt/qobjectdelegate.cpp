#include "qobjectdelegate.h"

#include "class.h"
#include "delegatefactory.h"
#include "inspector.h"
#include "log.h"
#include "matchtext.h"
#include "namegenerator.h"
#include "objectname.h"
#include "objectnamecache.h"
#include "qgraphicsitemdelegate.h"
#include "property.h"
#include "qobjectfilter.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"
#include "stablenamescope.h"
#include "wrapperconfig.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <map>

namespace Wexel {
namespace QtWrapper {

namespace {

struct KnownName
{
    SharedPtr<Object> object;
    QString name;
};

// Keyed by the handle; each entry keeps its object alive.
std::map<Object *, KnownName> &knownObjectNames()
{
    static auto *names = new std::map<Object *, KnownName>;
    return *names;
}

QMap<QObject *, QtObjectNameMap> *objectTree = nullptr;

// Inside a stable-names scope a parent's names stay as last made while its
// child list is still the list they were made from (Qt detaches a shared
// list on any change) and every child got a name: snapshots ask for them
// once per object and ancestor.
struct NamedFrom
{
    QList<QObject *> children;
    quint64 generation = 0;
};
QHash<QObject *, NamedFrom> *namedFrom = nullptr;

void rememberNamedFrom(QObject *parent, const QList<QObject *> &children, const QtObjectNameMap &map)
{
    const quint64 generation = StableNamesScope::generation();
    if (!generation)
        return;
    if (!namedFrom)
        namedFrom = new QHash<QObject *, NamedFrom>;
    if (map.size() == children.size())
        namedFrom->insert(parent, NamedFrom{children, generation});
    else
        namedFrom->remove(parent);
}

bool namesUpToDate(QObject *parent, const QList<QObject *> &children)
{
    const quint64 generation = StableNamesScope::generation();
    if (!generation || !namedFrom)
        return false;
    const auto found = namedFrom->constFind(parent);
    return found != namedFrom->constEnd() && found->generation == generation
        && found->children.isSharedWith(children);
}

// Hierarchical names of ancestors, for one generation of the scope.
QHash<QObject *, QString> *ancestorNames = nullptr;
quint64 ancestorNamesGeneration = 0;

QString ancestorName(QObject *object)
{
    const quint64 generation = StableNamesScope::generation();
    if (!generation)
        return QObjectHierarchyDelegateBase::hierarchicalName(object);
    if (!ancestorNames)
        ancestorNames = new QHash<QObject *, QString>;
    if (ancestorNamesGeneration != generation) {
        ancestorNames->clear();
        ancestorNamesGeneration = generation;
    }
    const auto found = ancestorNames->constFind(object);
    if (found != ancestorNames->constEnd())
        return *found;
    const QString name = QObjectHierarchyDelegateBase::hierarchicalName(object);
    ancestorNames->insert(object, name);
    return name;
}

// What was kept of a parent's names, and of the top level, which may also
// list it.
void forgetNamesOf(QObject *object, QObject *parent)
{
    if (namedFrom) {
        namedFrom->remove(object);
        namedFrom->remove(parent);
        namedFrom->remove(nullptr);
    }
    if (ancestorNames)
        ancestorNames->remove(object);
}

// Beside the top-level list so that the event path tests membership at once.
QSet<QObject *> &topLevelSet()
{
    static QSet<QObject *> set;
    return set;
}
const QList<QObject *> *topLevelSetFor = nullptr;
bool addedToplevels = false;

// The object the last add found or put in the list: events come in runs to
// one top-level, and those need no lookup while the list is unchanged.
QObject *lastPresent = nullptr;
const QList<QObject *> *lastPresentList = nullptr;
qsizetype lastPresentSize = -1;

// The set follows the adapter's list even when the list was made anew.
QSet<QObject *> &syncedTopLevelSet()
{
    QSet<QObject *> &set = topLevelSet();
    if (topLevelSetFor != g_topLevelObjects || (g_topLevelObjects && set.size() != g_topLevelObjects->size())) {
        set.clear();
        if (g_topLevelObjects)
            set = QSet<QObject *>(g_topLevelObjects->cbegin(), g_topLevelObjects->cend());
        topLevelSetFor = g_topLevelObjects;
    }
    return set;
}

bool filterViewports()
{
    Application *application = Application::self();
    const WrapperConfig *config = application ? application->wrapperConfig() : nullptr;
    return !config || config->filterViewportWidget();
}

QObject *qobjectOf(SharedPtr<Object> object)
{
    return unwrapQObject<QObject>(object);
}

QList<QObject *> objectChildren(QObject *parent)
{
    if (parent)
        return parent->children();
    const QList<QObject *> *tops = QObjectHierarchyDelegate::qobject_tree();
    return tops ? *tops : QList<QObject *>();
}


QString uniqueName(QObject *object)
{
    QString property;
    for (const QMetaObject *meta = object->metaObject(); meta && property.isEmpty(); meta = meta->superClass())
        property = Inspector::self()->uniqueProperty(QString::fromLatin1(meta->className()));
    if (property.isEmpty())
        return QString();
    // A Qt property is read as Qt gives it; others through the script class.
    const QByteArray qtName = property.toLatin1();
    if (object->metaObject()->indexOfProperty(qtName.constData()) >= 0) {
        const QVariant value = object->property(qtName.constData());
        return value.isValid() ? removeMnemonic(value.toString()) : QString();
    }
    const SharedPtr<Object> wrapper = wrapQObject(object);
    if (!wrapper || !wrapper->type())
        return QString();
    const Property *declared = wrapper->type()->property(property);
    if (!declared)
        return QString();
    const SharedPtr<Object> value = declared->get(wrapper);
    if (!value || value->isNull())
        return QString();
    return removeMnemonic(value->toString());
}

bool isReserved(const QString &name, const QMap<QString, QList<QObject *>> &groups, const QSet<QString> &used)
{
    return groups.contains(name) || used.contains(name);
}

// Names every group that cannot keep its key; names in used stay taken.
void nameGroups(QMap<QString, QList<QObject *>> &groups, QtObjectNameMap &map, const QSet<QString> &used)
{
    const QString unnamed = QStringLiteral("unnamed");
    QMap<QString, int> counters;
    auto group = groups.begin();
    while (group != groups.end()) {
        const QString key = group.key();
        if (group.value().size() == 1 && !key.isEmpty() && key != unnamed && !used.contains(key)) {
            ++group;
            continue;
        }
        const QList<QObject *> members = group.value();
        for (QObject *object : members) {
            const QString cls = QString::fromLatin1(object->metaObject()->className());
            int k = counters.value(cls, 1);
            const QString unique = uniqueName(object);
            QString candidate;
            if (unique.isEmpty() || unique == unnamed || isReserved(unique, groups, used)) {
                candidate = cls + QString::number(k);
                while (isReserved(candidate, groups, used))
                    candidate = cls + QString::number(++k);
            } else {
                candidate = unique;
            }
            map[object] = QtObjectName(candidate, true);
            groups[candidate].append(object);
            counters[cls] = k;
        }
        group = groups.erase(groups.find(key));
    }
}

QtObjectNameMap makeObjectNameMap(const QList<QObject *> &list)
{
    QtObjectNameMap map;
    QMap<QString, QList<QObject *>> groups;
    for (QObject *object : list) {
        if (isIgnored(object))
            continue;
        map.insert(object, QtObjectName(object->objectName(), false));
        groups[object->objectName()].append(object);
    }
    nameGroups(groups, map, QSet<QString>());
    return map;
}

QString nameIn(const QtObjectNameMap &map, QObject *object)
{
    const auto found = map.constFind(object);
    if (found != map.constEnd())
        return found->name;
    Log::warning("No name found for %s (%s)", object->objectName().toUtf8().constData(),
                 object->metaObject()->className());
    return QString();
}

QString multiPropertyName(SharedPtr<Object> object)
{
    ObjectNameCacheHolder holder;
    const QString real = Application::nameGenerator()->realName(object, true);
    Application *application = Application::self();
    const QString existing = application ? application->getExistingRealName(object, real) : QString();
    return existing.isEmpty() ? real : existing;
}

bool isBracedName(const QString &name)
{
    return name.startsWith(QLatin1Char('{')) && name.endsWith(QLatin1Char('}'));
}

} // namespace

// ---- ObjectHierarchyDelegateBase

ObjectHierarchyDelegateBase::ObjectHierarchyDelegateBase(const QString &className)
    : ObjectHierarchyDelegate(className)
{
}

QString ObjectHierarchyDelegateBase::name(SharedPtr<Object> object)
{
    const QString anonymous = QStringLiteral("anonymous");
    const SharedPtr<Object> p = parent(object);
    ObjectHierarchyDelegate *d = p ? getDelegate<ObjectHierarchyDelegate>(p->type()) : nullptr;
    if (!d)
        return anonymous;
    const QString cls = object->className();
    const int n = d->numChildren(p);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const SharedPtr<Object> c = d->child(p, i);
        if (!c)
            continue;
        if (object->sameAs(c))
            return cls + QString::number(count + 1);
        if (c->className() == cls)
            ++count;
    }
    return anonymous;
}

QString ObjectHierarchyDelegateBase::qualifiedName(SharedPtr<Object> object)
{
    const QString known = knownObjectName(object);
    if (!known.isEmpty())
        return known;
    if (Application::useMultiPropertyNaming())
        return multiPropertyName(object);
    const SharedPtr<Object> p = parent(object);
    if (ObjectHierarchyDelegate *d = p ? getDelegate<ObjectHierarchyDelegate>(p->type()) : nullptr)
        return d->qualifiedName(p) + QLatin1Char('.') + escapeName(name(object));
    return escapeName(name(object));
}

int ObjectHierarchyDelegateBase::wrapperType()
{
    return 5;
}

QString ObjectHierarchyDelegateBase::escapeName(const QString &name)
{
    // Most names need nothing: no copy is made for them.
    if (!name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('.')))
        return name;
    QString escaped = name;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('.'), QLatin1String("\\."));
    return escaped;
}

void ObjectHierarchyDelegateBase::setKnownObjectName(SharedPtr<Object> object, const QString &name)
{
    if (!object)
        return;
    knownObjectNames()[object.data()] = KnownName{object, name};
}

QString ObjectHierarchyDelegateBase::knownObjectName(SharedPtr<Object> object)
{
    if (!object)
        return QString();
    for (const auto &entry : knownObjectNames()) {
        if (object->sameAs(entry.second.object))
            return entry.second.name;
    }
    return QString();
}

// ---- QObjectHierarchyDelegateBase

QObjectHierarchyDelegateBase::QObjectHierarchyDelegateBase(const QString &className)
    : ObjectHierarchyDelegateBase(className)
{
}

const QList<QObject *> *QObjectHierarchyDelegateBase::objectList(SharedPtr<Object> object)
{
    QObject *q = qobjectOf(object);
    return q ? &q->children() : nullptr;
}

namespace {
void appendVisible(const QList<QObject *> &list, QList<QObject *> &out)
{
    for (QObject *entry : list) {
        if (isIgnored(entry))
            continue;
        if (isTransparentChildWidget(entry))
            appendVisible(entry->children(), out);
        else
            out.append(entry);
    }
}
}

QList<QObject *> QObjectHierarchyDelegateBase::visibleChildren(SharedPtr<Object> object)
{
    QList<QObject *> out;
    if (const QList<QObject *> *list = objectList(object))
        appendVisible(*list, out);
    return out;
}

int QObjectHierarchyDelegateBase::numChildren(SharedPtr<Object> object)
{
    return int(visibleChildren(object).size());
}

SharedPtr<Object> QObjectHierarchyDelegateBase::child(SharedPtr<Object> object, int i)
{
    const QList<QObject *> list = visibleChildren(object);
    if (i < 0 || i >= list.size())
        return SharedPtr<Object>();
    return wrapAndRegisterQObject(list.at(i));
}

ObjectList QObjectHierarchyDelegateBase::children(SharedPtr<Object> object)
{
    const QList<QObject *> list = visibleChildren(object);
    // A subclass that counts other children too lists them its own way.
    if (numChildren(object) != list.size())
        return ObjectHierarchyDelegate::children(object);
    ObjectList out;
    for (QObject *entry : list) {
        if (SharedPtr<Object> wrapped = wrapAndRegisterQObject(entry))
            out.push_back(wrapped);
    }
    return out;
}

SharedPtr<Object> QObjectHierarchyDelegateBase::childByName(SharedPtr<Object> object, const QString &name)
{
    if (!object && isBracedName(name))
        return objectByQualifiedName(SharedPtr<Object>(), ObjectName(name));
    const QList<QObject *> *list = objectList(object);
    if (!list)
        return SharedPtr<Object>();
    for (QObject *entry : *list) {
        const SharedPtr<Object> wrapped = wrapAndRegisterQObject(entry);
        if (wrapped && wrapped->name() == name)
            return wrapped;
    }
    return SharedPtr<Object>();
}

QString QObjectHierarchyDelegateBase::name(SharedPtr<Object> object)
{
    QObject *q = qobjectOf(object);
    if (!q)
        return QString();
    return nameIn(makeObjectNameMap(QObjectHierarchyDelegate::siblings(q)), q);
}

SharedPtr<Object> QObjectHierarchyDelegateBase::parent(SharedPtr<Object> object)
{
    QObject *q = qobjectOf(object);
    if (!q)
        return SharedPtr<Object>();
    QObject *up = q->parent();
    if (filterViewports() && isViewportWidget(up))
        return wrapAndRegisterQObject(up->parent());
    return ObjectHierarchyDelegate::parent(object);
}

QString QObjectHierarchyDelegateBase::hierarchicalName(QObject *object)
{
    if (!object)
        return QString();
    const SharedPtr<Object> self = wrapQObject(object);
    const QString own = escapeName(self ? self->name() : QString());
    QObject *parent = object->parent();
    return parent ? ancestorName(parent) + QLatin1Char('.') + own : own;
}

// ---- QObjectHierarchyDelegate

QObjectHierarchyDelegate::QObjectHierarchyDelegate()
    : QObjectHierarchyDelegateBase(QStringLiteral("QObject"))
{
    init();
}

QObjectHierarchyDelegate::QObjectHierarchyDelegate(const QString &className)
    : QObjectHierarchyDelegateBase(className)
{
    init();
}

void QObjectHierarchyDelegate::init()
{
    Inspector::self()->enableObjectCache(false);
    createTree();
}

QObjectHierarchyDelegate::~QObjectHierarchyDelegate() = default;

void QObjectHierarchyDelegate::add_qobject(QObject *object)
{
    if (!g_topLevelObjects || !object)
        return;
    if (object == lastPresent && g_topLevelObjects == lastPresentList && g_topLevelObjects->size() == lastPresentSize)
        return;
    QSet<QObject *> &set = syncedTopLevelSet();
    if (!set.contains(object)) {
        g_topLevelObjects->append(object);
        set.insert(object);
        if (Application *application = Application::self())
            QObject::connect(object, &QObject::destroyed, application, &Application::removeQObjectSlot,
                             Qt::UniqueConnection);
    }
    lastPresent = object;
    lastPresentList = g_topLevelObjects;
    lastPresentSize = g_topLevelObjects->size();
}

void QObjectHierarchyDelegate::remove_qobject(QObject *object)
{
    if (object == lastPresent)
        lastPresent = nullptr;
    if (!g_topLevelObjects)
        return;
    QSet<QObject *> &set = syncedTopLevelSet();
    if (!set.remove(object))
        return;
    g_topLevelObjects->removeAll(object);
}

QList<QObject *> *QObjectHierarchyDelegate::qobject_tree()
{
    if (!g_topLevelObjects)
        return nullptr;
    Application *application = Application::self();
    const WrapperConfig *config = application ? application->wrapperConfig() : nullptr;
    if (!addedToplevels || (config && config->alwaysAddTopLevels())) {
        addedToplevels = true;
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
            for (QWindow *window : windows) {
                if (!window->inherits("QWidgetWindow"))
                    add_qobject(window);
            }
        }
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            const QList<QWidget *> widgets = QApplication::topLevelWidgets();
            for (QWidget *widget : widgets)
                add_qobject(widget);
        }
    }
    return g_topLevelObjects;
}

void QObjectHierarchyDelegate::topLevelListChanged()
{
    addedToplevels = false;
    topLevelSet().clear();
    topLevelSetFor = nullptr;
    lastPresent = nullptr;
}

QList<QObject *> QObjectHierarchyDelegate::siblings(QObject *object)
{
    return objectChildren(object ? object->parent() : nullptr);
}

void QObjectHierarchyDelegate::createTree()
{
    if (!objectTree)
        objectTree = new QMap<QObject *, QtObjectNameMap>;
}

void QObjectHierarchyDelegate::destroyTree()
{
    delete objectTree;
    objectTree = nullptr;
    delete namedFrom;
    namedFrom = nullptr;
    delete ancestorNames;
    ancestorNames = nullptr;
}

void QObjectHierarchyDelegate::resetTree()
{
    destroyTree();
    createTree();
}

bool QObjectHierarchyDelegate::hasCachedNames(QObject *parent)
{
    return objectTree && objectTree->contains(parent);
}

QtObjectNameMap QObjectHierarchyDelegate::createObjectNameMap(QObject *parent)
{
    createTree();
    const QList<QObject *> children = objectChildren(parent);
    const auto found = objectTree->find(parent);
    if (found != objectTree->end()) {
        if (!namesUpToDate(parent, children)) {
            updateObjectNameMap(parent, &found.value());
            rememberNamedFrom(parent, children, found.value());
        }
        return found.value();
    }
    if (parent)
        connect(parent, SIGNAL(destroyed()), this, SLOT(objectDestroyed()), Qt::UniqueConnection);
    const QtObjectNameMap map = makeObjectNameMap(children);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        connect(it.key(), SIGNAL(destroyed()), this, SLOT(objectDestroyed()), Qt::UniqueConnection);
    objectTree->insert(parent, map);
    rememberNamedFrom(parent, children, map);
    return map;
}

void QObjectHierarchyDelegate::updateObjectNameMap(QObject *parent, QtObjectNameMap *map)
{
    const QList<QObject *> children = objectChildren(parent);
    const QtObjectNameMap old = *map;
    map->clear();
    QtObjectNameMap added;
    QMap<QString, QList<QObject *>> groups;
    for (QObject *child : children) {
        const auto before = old.constFind(child);
        if (before != old.constEnd()) {
            map->insert(child, before->generated ? *before : QtObjectName(child->objectName(), false));
        } else if (!isIgnored(child)) {
            connect(child, SIGNAL(destroyed()), this, SLOT(objectDestroyed()), Qt::UniqueConnection);
            added.insert(child, QtObjectName(child->objectName(), false));
            groups[child->objectName()].append(child);
        }
    }
    QSet<QString> used;
    for (const QtObjectName &kept : std::as_const(*map))
        used.insert(kept.name);
    nameGroups(groups, added, used);
    map->insert(added);
}

void QObjectHierarchyDelegate::objectDestroyed()
{
    QObject *object = sender();
    if (!object || !objectTree)
        return;
    objectTree->remove(object);
    QObject *parent = object->parent();
    forgetNamesOf(object, parent);
    auto entry = parent ? objectTree->find(parent) : objectTree->end();
    if (entry != objectTree->end()) {
        entry->remove(object);
    } else {
        for (auto it = objectTree->begin(); it != objectTree->end(); ++it) {
            if (it->remove(object))
                break;
        }
    }
    Inspector::self()->invalidateObjectCache(object);
}

SharedPtr<Object> QObjectHierarchyDelegate::childByName(SharedPtr<Object> object, const QString &name)
{
    if (!object && isBracedName(name))
        return objectByQualifiedName(SharedPtr<Object>(), ObjectName(name));
    QObject *parent = nullptr;
    if (object) {
        parent = qobjectOf(object);
        if (!parent)
            return SharedPtr<Object>();
    }
    const QtObjectNameMap map = createObjectNameMap(parent);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it->name == name)
            return wrapAndRegisterQObject(it.key());
    }
    // A scene item by its number among all of the view's scene items.
    auto *view = qobject_cast<QGraphicsView *>(parent);
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    if (!view || underscore < 0)
        return SharedPtr<Object>();
    bool ok = false;
    const int index = name.mid(underscore + 1).toInt(&ok, 10);
    const QList<QGraphicsItem *> items = GraphicsViewHierarchyDelegate::sceneItems(view->scene());
    if (!ok || index < 0 || index >= items.size())
        return SharedPtr<Object>();
    return wrapGraphicsItem(items.at(index), view);
}

int QObjectHierarchyDelegate::numChildren(SharedPtr<Object> object)
{
    const int n = QObjectHierarchyDelegateBase::numChildren(object);
    auto *view = qobject_cast<QGraphicsView *>(qobjectOf(object));
    return view ? n + int(GraphicsViewHierarchyDelegate::rootItems(view).size()) : n;
}

SharedPtr<Object> QObjectHierarchyDelegate::child(SharedPtr<Object> object, int i)
{
    const int n = QObjectHierarchyDelegateBase::numChildren(object);
    if (i < n)
        return QObjectHierarchyDelegateBase::child(object, i);
    auto *view = qobject_cast<QGraphicsView *>(qobjectOf(object));
    const QList<QGraphicsItem *> roots = GraphicsViewHierarchyDelegate::rootItems(view);
    return view && i - n < roots.size() ? wrapGraphicsItem(roots.at(i - n), view) : SharedPtr<Object>();
}

QString QObjectHierarchyDelegate::name(SharedPtr<Object> object)
{
    static const Class *networkOperation = Inspector::self()->type(QStringLiteral("QNetworkOperation"));
    if (networkOperation && object && object->isA(networkOperation))
        return QString();
    QObject *q = qobjectOf(object);
    if (!q || isIgnored(q))
        return QString();
    if (!q->parent() && qstrcmp(q->metaObject()->className(), "QObject") == 0)
        return QString();
    return nameIn(createObjectNameMap(q->parent()), q);
}

QString QObjectHierarchyDelegate::qualifiedName(SharedPtr<Object> object)
{
    if (!object)
        return QString();
    const QString known = knownObjectName(object);
    if (!known.isEmpty())
        return known;
    QPointer<QObject> q = qobjectOf(object);
    if (!q)
        return QString();
    if (filterViewports() && isViewportWidget(q)) {
        q = q->parent();
        object = wrapQObject(q);
    }
    // Once per stretch without events is enough.
    static quint64 deletedIn = 0;
    const quint64 generation = StableNamesScope::generation();
    if (!generation || generation != deletedIn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        deletedIn = generation;
    }
    if (!q) {
        Log::warning("QObject of type %s deleted during name generation",
                     object ? object->className().toLocal8Bit().constData() : "");
        return QString();
    }
    if (Application::useMultiPropertyNaming())
        return multiPropertyName(object);
    return hierarchicalName(q);
}

} // namespace QtWrapper
} // namespace Wexel
