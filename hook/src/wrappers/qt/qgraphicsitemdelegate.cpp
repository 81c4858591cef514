#include "qgraphicsitemdelegate.h"

#include "class.h"
#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "inspector.h"
#include "log.h"
#include "namegenerator.h"
#include "objectnamecache.h"
#include "propertypath.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"

#include <QtGui/QCursor>
#include <QtGui/QPen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsWidget>

#include <algorithm>

namespace Wexel {
namespace QtWrapper {

namespace {

bool s_ignoreAllItems = false;

const QString TypeKey = QStringLiteral("type");
const QString ContainerKey = QStringLiteral("container");
const QString OccurrenceKey = QStringLiteral("occurrence");

// A class by name, kept once it exists.
const Class *keptClass(const Class *&kept, const char *name)
{
    if (!kept) {
        const Class *found = Inspector::self()->type(QString::fromLatin1(name));
        if (found && found != Inspector::self()->type(Inspector::Undefined))
            kept = found;
    }
    return kept;
}

const Class *graphicsObjectClass()
{
    static const Class *kept = nullptr;
    return keptClass(kept, "QGraphicsObject");
}

const Class *graphicsItemClass()
{
    static const Class *kept = nullptr;
    return keptClass(kept, "QGraphicsItem");
}

const Class *graphicsViewClass()
{
    static const Class *kept = nullptr;
    return keptClass(kept, "QGraphicsView");
}

bool sceneHolds(QGraphicsScene *scene, QGraphicsItem *item)
{
    return scene && scene->items().contains(item);
}

// A plain item is only ever compared as an address until a view's scene
// is found to hold it: the object does not own it and is not told when it
// goes.
bool isLiveItem(QGraphicsItem *item, QGraphicsView *hint)
{
    if (!item)
        return false;
    if (hint && sceneHolds(hint->scene(), item))
        return true;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        auto *view = qobject_cast<QGraphicsView *>(widget);
        if (view && view != hint && sceneHolds(view->scene(), item))
            return true;
    }
    return false;
}

QGraphicsView *userDataView(const SharedPtr<Object> &object)
{
    UserData *data = object ? object->userData() : nullptr;
    if (auto *item = dynamic_cast<GraphicsItemData *>(data))
        return item->view;
    if (auto *embedded = dynamic_cast<EmbeddedWidgetData *>(data))
        return embedded->view;
    return nullptr;
}

bool hasViewData(const SharedPtr<Object> &object)
{
    UserData *data = object ? object->userData() : nullptr;
    return dynamic_cast<GraphicsItemData *>(data) || dynamic_cast<EmbeddedWidgetData *>(data);
}

void replaceUserData(const SharedPtr<Object> &object, UserData *data)
{
    UserData *old = object->userData();
    object->setUserData(data);
    delete old;
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

QPen penForItem(QGraphicsItem *item)
{
    if (auto *e = qgraphicsitem_cast<QGraphicsEllipseItem *>(item))
        return e->pen();
    if (auto *p = qgraphicsitem_cast<QGraphicsPathItem *>(item))
        return p->pen();
    if (auto *p = qgraphicsitem_cast<QGraphicsPolygonItem *>(item))
        return p->pen();
    if (auto *r = qgraphicsitem_cast<QGraphicsRectItem *>(item))
        return r->pen();
    if (auto *t = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item))
        return t->pen();
    if (auto *l = qgraphicsitem_cast<QGraphicsLineItem *>(item))
        return l->pen();
    QPen none;
    none.setStyle(Qt::NoPen);
    return none;
}

QBrush brushForItem(QGraphicsItem *item)
{
    if (auto *e = qgraphicsitem_cast<QGraphicsEllipseItem *>(item))
        return e->brush();
    if (auto *p = qgraphicsitem_cast<QGraphicsPathItem *>(item))
        return p->brush();
    if (auto *p = qgraphicsitem_cast<QGraphicsPolygonItem *>(item))
        return p->brush();
    if (auto *r = qgraphicsitem_cast<QGraphicsRectItem *>(item))
        return r->brush();
    if (auto *t = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item))
        return t->brush();
    return QBrush();
}

QString fallbackValue(const NameGenerator *generator, const QString &name, QGraphicsItem *item,
                      const SharedPtr<Object> &object)
{
    if (QGraphicsObject *graphicsObject = item->toGraphicsObject()) {
        const QVariant value = graphicsObject->property(name.toUtf8().constData());
        return value.isValid() ? value.toString() : QString(QLatin1String(""));
    }
    return generator ? generator->NameGenerator::getPropertyValue(name, object, true) : QString();
}

// The text a "text" property is matched against; false when the item has none.
bool itemText(QGraphicsItem *item, QString *text)
{
    if (auto *simple = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item)) {
        *text = simple->text();
        return true;
    }
    if (auto *rich = qgraphicsitem_cast<QGraphicsTextItem *>(item)) {
        *text = rich->toPlainText();
        return true;
    }
    if (QGraphicsObject *graphicsObject = item->toGraphicsObject()) {
        *text = graphicsObject->property("text").toString();
        return true;
    }
    return false;
}

bool checkBool(const PropertyMap &properties, const QString &key, bool actual)
{
    const auto it = properties.constFind(key);
    if (it == properties.cend())
        return true;
    const QString expected = it->stringValue();
    if (expected == QLatin1String("yes"))
        return actual;
    if (expected == QLatin1String("no"))
        return !actual;
    return true;
}

bool checkString(const PropertyMap &properties, const QString &key, const QString &actual, bool exact)
{
    const auto it = properties.constFind(key);
    if (it == properties.cend())
        return true;
    return exact ? it->stringValue() == actual : it->matches(actual);
}

enum class Test { Pass, Fail, FailSilently };

Test testProperty(QGraphicsItem *item, QGraphicsView *view, const PropertyMap &properties, const QString &key)
{
    const PropertyValue &value = properties[key];
    const auto result = [](bool ok) { return ok ? Test::Pass : Test::Fail; };
    if (key == TypeKey) {
        if (QGraphicsObject *graphicsObject = item->toGraphicsObject())
            return result(graphicsObject->inherits(value.stringValue().toUtf8().constData()));
        return result(graphicsItemTypeName(item) == value.stringValue());
    }
    if (key == QLatin1String("userType"))
        return result(checkString(properties, key, QString::number(std::max(item->type() - 65536, -1)), true));
    if (key == QLatin1String("parentItem") || key == OccurrenceKey)
        return Test::Pass;
    if (key == QLatin1String("movable"))
        return result(checkBool(properties, key, item->flags() & QGraphicsItem::ItemIsMovable));
    if (key == QLatin1String("selectable"))
        return result(checkBool(properties, key, item->flags() & QGraphicsItem::ItemIsSelectable));
    if (key == QLatin1String("focusable"))
        return result(checkBool(properties, key, item->flags() & QGraphicsItem::ItemIsFocusable));
    if (key == QLatin1String("visible"))
        return result(checkBool(properties, key, item->isVisible()));
    if (key == QLatin1String("enabled"))
        return result(checkBool(properties, key, item->isEnabled()));
    if (key == QLatin1String("acceptDrops"))
        return result(checkBool(properties, key, item->acceptDrops()));
    if (key == QLatin1String("toolTip"))
        return result(value.matches(item->toolTip()));
    if (key == QLatin1String("text")) {
        QString text;
        if (!itemText(item, &text))
            return Test::FailSilently;
        return result(value.matches(text));
    }
    if (key == QLatin1String("editable")) {
        auto *rich = qgraphicsitem_cast<QGraphicsTextItem *>(item);
        if (!rich)
            return Test::FailSilently;
        return result(value.stringValue() == yesNo(rich->textInteractionFlags() & Qt::TextEditable));
    }
    if (key == QLatin1String("lineWidth")) {
        const QPen pen = penForItem(item);
        return result(pen.isSolid() && value.stringValue() == QString::number(pen.width()));
    }
    if (key == QLatin1String("lineColor")) {
        const QPen pen = penForItem(item);
        return result(pen.isSolid() && value.matches(pen.color().name()));
    }
    if (key == QLatin1String("fillColor")) {
        const QBrush brush = brushForItem(item);
        return result(brush.style() == Qt::SolidPattern && value.matches(brush.color().name()));
    }
    if (key == QLatin1String("cursor"))
        return result(value.stringValue() == nameForCursor(item->cursor().shape()));
    if (key == QLatin1String("x"))
        return result(value.stringValue() == QString::number(item->x(), 'g', 6));
    if (key == QLatin1String("y"))
        return result(value.stringValue() == QString::number(item->y(), 'g', 6));
    const SharedPtr<Object> property = getWexelProperty(wrapGraphicsItem(item, view), key);
    return result(property && value.matches(property->toString()));
}

ObjectHierarchyDelegate *hierarchyDelegateOf(const QString &className)
{
    const Class *cls = Inspector::self()->type(className);
    return cls ? getDelegate<ObjectHierarchyDelegate>(cls) : nullptr;
}

} // namespace

QString graphicsItemTypeName(QGraphicsItem *item)
{
    if (!item)
        return QStringLiteral("QGraphicsItem");
    switch (item->type()) {
    case QGraphicsPathItem::Type: return QStringLiteral("QGraphicsPathItem");
    case QGraphicsRectItem::Type: return QStringLiteral("QGraphicsRectItem");
    case QGraphicsEllipseItem::Type: return QStringLiteral("QGraphicsEllipseItem");
    case QGraphicsPolygonItem::Type: return QStringLiteral("QGraphicsPolygonItem");
    case QGraphicsLineItem::Type: return QStringLiteral("QGraphicsLineItem");
    case QGraphicsPixmapItem::Type: return QStringLiteral("QGraphicsPixmapItem");
    case QGraphicsSimpleTextItem::Type: return QStringLiteral("QGraphicsSimpleTextItem");
    case QGraphicsItemGroup::Type: return QStringLiteral("QGraphicsItemGroup");
    default: break;
    }
    if (QGraphicsObject *graphicsObject = item->toGraphicsObject())
        return QString::fromLatin1(graphicsObject->metaObject()->className());
    return QStringLiteral("QGraphicsItem");
}

SharedPtr<Object> wrapGraphicsItem(QGraphicsItem *item, QGraphicsView *view)
{
    if (!item)
        return SharedPtr<Object>();
    QObject *qobject = nullptr;
    if (auto *widget = qgraphicsitem_cast<QGraphicsWidget *>(item))
        qobject = widget;
    else if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item))
        qobject = proxy;
    else if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item))
        qobject = text;
    else
        qobject = item->toGraphicsObject();
    SharedPtr<Object> object;
    if (qobject) {
        object = wrapAndRegisterQObject(qobject);
    } else {
        const Class *cls = Inspector::self()->type(graphicsItemTypeName(item));
        if (!cls || cls == Inspector::self()->type(Inspector::Undefined))
            cls = graphicsItemClass();
        if (!cls)
            return SharedPtr<Object>();
        object = cls->wrap(item, ObjectAttribute::Pointer());
    }
    if (object && view)
        replaceUserData(object, new GraphicsItemData(view));
    return object;
}

SharedPtr<Object> wrapEmbeddedWidget(QGraphicsProxyWidget *proxy, QGraphicsView *view, QWidget *widget)
{
    SharedPtr<Object> object = wrapQObject(widget);
    if (object)
        replaceUserData(object, new EmbeddedWidgetData(view, proxy));
    return object;
}

QGraphicsItem *retrieveQGraphicsItem(SharedPtr<Object> object)
{
    if (!object || object->isInvalidated())
        return nullptr;
    const Class *objectClass = graphicsObjectClass();
    if (objectClass && object->isA(objectClass)) {
        auto *graphicsObject = qobject_cast<QGraphicsObject *>(retrieveQObject(object));
        return graphicsObject;
    }
    const Class *itemClass = graphicsItemClass();
    if (itemClass && object->isA(itemClass)) {
        auto *item = static_cast<QGraphicsItem *>(object->data());
        return isLiveItem(item, userDataView(object)) ? item : nullptr;
    }
    return nullptr;
}

bool unwrapGraphicsItemAndView(SharedPtr<Object> object, QGraphicsItem **item, QGraphicsView **view)
{
    *item = nullptr;
    *view = nullptr;
    if (!object || object->isNull())
        return false;
    *item = retrieveQGraphicsItem(object);
    if (hasViewData(object)) {
        *view = userDataView(object);
    } else if (*item && (*item)->scene()) {
        const QList<QGraphicsView *> views = (*item)->scene()->views();
        if (views.size() == 1)
            *view = views.first();
    }
    return *item && *view;
}

QList<QGraphicsItem *> graphicsItemChildren(QGraphicsItem *item)
{
    return item ? item->childItems() : QList<QGraphicsItem *>();
}

QString nameForCursor(int shape)
{
    static const char *const names[] = {"Arrow",    "UpArrow",  "Cross",      "Wait",         "IBeam",
                                        "SizeVer",  "SizeHor",  "SizeBDiag",  "SizeFDiag",    "SizeAll",
                                        "Blank",    "SplitV",   "SplitH",     "PointingHand", "Forbidden",
                                        "WhatsThis", "Busy",    "OpenHand",   "ClosedHand"};
    if (shape < 0 || shape >= int(sizeof(names) / sizeof(names[0])))
        return QString();
    return QString::fromLatin1(names[shape]);
}

// ---- the view's tree

GraphicsViewHierarchyDelegate::GraphicsViewHierarchyDelegate(QObjectHierarchyDelegate *qobjectDelegate)
    : QObjectHierarchyDelegateBase(QStringLiteral("QGraphicsView")), m_qobjectDelegate(qobjectDelegate)
{
}

int GraphicsViewHierarchyDelegate::numChildren(SharedPtr<Object> object)
{
    return m_qobjectDelegate ? m_qobjectDelegate->numChildren(object) : 0;
}

SharedPtr<Object> GraphicsViewHierarchyDelegate::child(SharedPtr<Object> object, int i)
{
    return m_qobjectDelegate ? m_qobjectDelegate->child(object, i) : SharedPtr<Object>();
}

SharedPtr<Object> GraphicsViewHierarchyDelegate::childByName(SharedPtr<Object> object, const QString &name)
{
    return m_qobjectDelegate ? m_qobjectDelegate->childByName(object, name) : SharedPtr<Object>();
}

QString GraphicsViewHierarchyDelegate::name(SharedPtr<Object> object)
{
    return m_qobjectDelegate ? m_qobjectDelegate->name(object) : QString();
}

QString GraphicsViewHierarchyDelegate::qualifiedName(SharedPtr<Object> object)
{
    return m_qobjectDelegate ? m_qobjectDelegate->qualifiedName(object) : QString();
}

SharedPtr<Object> GraphicsViewHierarchyDelegate::parent(SharedPtr<Object> object)
{
    return m_qobjectDelegate ? m_qobjectDelegate->ObjectHierarchyDelegate::parent(object) : SharedPtr<Object>();
}

SharedPtr<Object> GraphicsViewHierarchyDelegate::objectByQualifiedName(SharedPtr<Object> object,
                                                                      const ObjectName &name)
{
    auto *view = unwrapQObject<QGraphicsView>(object);
    if (!view)
        return SharedPtr<Object>();
    int occurrence = name.occurrenceValue();
    if (occurrence < 0)
        return SharedPtr<Object>();
    const QList<QGraphicsItem *> items = sceneItems(view->scene());
    SharedPtr<Object> found = findGraphicsItem(items, name.properties(), occurrence, view);
    if (!found)
        found = findEmbeddedWidget(m_qobjectDelegate, view, rootItems(view), name);
    if (!found && !view->inherits("QDeclarativeView")) {
        ObjectHierarchyDelegate *other = hierarchyDelegateOf(QStringLiteral("QDeclarativeView"));
        if (other && other != this)
            found = other->objectByQualifiedName(object, name);
    }
    return found;
}

QList<QGraphicsItem *> GraphicsViewHierarchyDelegate::sceneItems(QGraphicsScene *scene)
{
    return scene ? scene->items(Qt::AscendingOrder) : QList<QGraphicsItem *>();
}

QList<QGraphicsItem *> GraphicsViewHierarchyDelegate::rootItems(QGraphicsView *view)
{
    QList<QGraphicsItem *> roots;
    const QList<QGraphicsItem *> all = sceneItems(view ? view->scene() : nullptr);
    for (QGraphicsItem *item : all) {
        if (item && !item->parentItem())
            roots.append(item);
    }
    return roots;
}

// ---- an item's tree

GraphicsItemHierarchyDelegate::GraphicsItemHierarchyDelegate(const QString &className, NameGenerator *generator,
                                                             QObjectHierarchyDelegate *qobjectDelegate)
    : ObjectHierarchyDelegate(className), m_generator(generator), m_qobjectDelegate(qobjectDelegate)
{
}

int GraphicsItemHierarchyDelegate::numChildren(SharedPtr<Object> object)
{
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!unwrapGraphicsItemAndView(object, &item, &view))
        return 0;
    int n = int(graphicsItemChildren(item).size());
    auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
    return proxy && proxy->widget() ? n + 1 : n;
}

SharedPtr<Object> GraphicsItemHierarchyDelegate::child(SharedPtr<Object> object, int i)
{
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!unwrapGraphicsItemAndView(object, &item, &view) || i < 0)
        return SharedPtr<Object>();
    const QList<QGraphicsItem *> children = graphicsItemChildren(item);
    if (i < children.size())
        return wrapGraphicsItem(children.at(i), view);
    auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
    if (i == children.size() && proxy && proxy->widget())
        return wrapEmbeddedWidget(proxy, view, proxy->widget());
    return SharedPtr<Object>();
}

SharedPtr<Object> GraphicsItemHierarchyDelegate::childByName(SharedPtr<Object> object, const QString &name)
{
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!unwrapGraphicsItemAndView(object, &item, &view))
        return SharedPtr<Object>();
    auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
    if (proxy && proxy->widget()) {
        const SharedPtr<Object> widget = wrapEmbeddedWidget(proxy, view, proxy->widget());
        if (widget && widget->name() == name)
            return widget;
    }
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0)
        return SharedPtr<Object>();
    bool ok = false;
    const int index = name.mid(underscore + 1).toInt(&ok, 10);
    if (!ok)
        return SharedPtr<Object>();
    const QList<QGraphicsItem *> items = GraphicsViewHierarchyDelegate::sceneItems(view->scene());
    if (index < 0 || index >= items.size())
        return SharedPtr<Object>();
    return wrapGraphicsItem(items.at(index), view);
}

QString GraphicsItemHierarchyDelegate::name(SharedPtr<Object> object)
{
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!unwrapGraphicsItemAndView(object, &item, &view))
        return QString();
    const QList<QGraphicsItem *> items = GraphicsViewHierarchyDelegate::sceneItems(view->scene());
    return object->className() + QLatin1Char('_') + QString::number(items.indexOf(item));
}

QString GraphicsItemHierarchyDelegate::qualifiedName(SharedPtr<Object> object)
{
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!object || object->isNull() || !unwrapGraphicsItemAndView(object, &item, &view) || !m_generator)
        return QString();
    const ObjectNameCacheHolder holder;
    ObjectNameCache *cache = ObjectNameCacheHolder::cache();
    ObjectName name = m_generator->objectName(object, false);
    if (name.properties().isEmpty()) {
        if (cache)
            cache->addEntry(ObjectName(), object);
        return QString();
    }
    const PropertyValue container = name.property(ContainerKey);
    const QString containerText = container.stringValue();
    if (containerText.isEmpty())
        return m_generator->realName(object, true);
    Application *application = Application::self();
    const SharedPtr<Object> containerObject =
        application ? application->findObject(containerText) : Inspector::self()->findObject(containerText);
    if (!containerObject) {
        Log::warning("qualifiedName: failed to find container for generated name (%s).",
                     containerText.toUtf8().constData());
        return m_generator->realName(object, true);
    }
    QList<QGraphicsItem *> items;
    if (!getContainerChildItems(containerObject, &items)) {
        Log::warning("qualifiedName: unknown container type %s for generated name, container name was %s.",
                     containerObject->className().toUtf8().constData(), containerText.toUtf8().constData());
        return m_generator->realName(object, true);
    }
    name.removeProperty(ContainerKey);
    unsigned count = 0;
    const bool reached = occurrenceOfItem(item, view, items, name.properties(), &count);
    name.setProperty(ContainerKey, container);
    if (count > 1)
        name.setProperty(OccurrenceKey, PropertyValue(QString::number(count), PropertyValue::Exact,
                                                      PropertyValue::TextValue));
    if (!reached)
        Log::warning("qualifiedName: failed to find myself with the generated name (%s). Might indicate a problem.\n",
                     name.qualifiedName().toUtf8().constData());
    if (cache)
        cache->addEntry(name, object);
    return name.qualifiedName();
}

SharedPtr<Object> GraphicsItemHierarchyDelegate::objectByQualifiedName(SharedPtr<Object> object,
                                                                      const ObjectName &name)
{
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!unwrapGraphicsItemAndView(object, &item, &view))
        return SharedPtr<Object>();
    int occurrence = name.occurrenceValue();
    if (occurrence < 0)
        return SharedPtr<Object>();
    const QList<QGraphicsItem *> children = graphicsItemChildren(item);
    SharedPtr<Object> found = findGraphicsItem(children, name.properties(), occurrence, view);
    return found ? found : findEmbeddedWidget(m_qobjectDelegate, view, children, name);
}

bool GraphicsItemHierarchyDelegate::getItemInfo(QGraphicsView *view, int x, int y, QString *name, QPoint *position)
{
    if (s_ignoreAllItems || !view)
        return false;
    const SharedPtr<Object> viewObject = wrapQObject(view);
    GeometryDelegate *geometry = viewObject ? getDelegate<GeometryDelegate>(viewObject->type()) : nullptr;
    QGraphicsItem *item = nullptr;
    if (geometry)
        item = retrieveQGraphicsItem(geometry->childAt(viewObject, x, y));
    else
        item = view->itemAt(x, y);
    if (!item)
        return false;
    if (name) {
        const SharedPtr<Object> object = wrapGraphicsItem(item, view);
        *name = object ? object->qualifiedName() : QString();
    }
    if (position)
        *position = toViewCoordinates(item, view);
    return true;
}

QPoint GraphicsItemHierarchyDelegate::toViewCoordinates(QGraphicsItem *item, QGraphicsView *view)
{
    if (!item || !view)
        return QPoint();
    return view->mapFromScene(item->mapToScene(item->boundingRect())).boundingRect().topLeft();
}

void GraphicsItemHierarchyDelegate::setIgnoreAllItems(bool ignore)
{
    s_ignoreAllItems = ignore;
}

bool GraphicsItemHierarchyDelegate::ignoreAllItems()
{
    return s_ignoreAllItems;
}

// ---- casts

GraphicsItemCastDelegate::GraphicsItemCastDelegate()
    : CastDelegate(QStringLiteral("QGraphicsItem")),
      m_itemClass(Inspector::self()->type(QStringLiteral("QGraphicsItem"))),
      m_objectClass(Inspector::self()->type(QStringLiteral("QGraphicsObject")))
{
}

bool GraphicsItemCastDelegate::canCastTo(const Class *)
{
    return false;
}

bool GraphicsItemCastDelegate::canCastFrom(const Class *source)
{
    return source && m_objectClass && source->inheritanceDepth(m_objectClass) != -1;
}

SharedPtr<Object> GraphicsItemCastDelegate::castTo(SharedPtr<Object>, const Class *)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> GraphicsItemCastDelegate::castFrom(SharedPtr<Object> object, const Class *)
{
    if (!m_itemClass)
        return SharedPtr<Object>();
    QGraphicsItem *item;
    QGraphicsView *view;
    if (!unwrapGraphicsItemAndView(object, &item, &view))
        return m_itemClass->createNull();
    SharedPtr<Object> cast = m_itemClass->wrap(item, ObjectAttribute::Pointer());
    cast->setUserData(new GraphicsItemData(view));
    return cast;
}

// ---- real names

GraphicsItemPropertyValueDelegate::GraphicsItemPropertyValueDelegate(const char *className)
    : PropertyValueDelegate(className)
{
}

bool GraphicsItemPropertyValueDelegate::getPropertyValue(const NameGenerator *generator, const QString &name,
                                                         SharedPtr<Object> object, bool isObjectProperty,
                                                         QString &value) const
{
    QGraphicsItem *item;
    QGraphicsView *view;
    unwrapGraphicsItemAndView(object, &item, &view);
    if (!item)
        return false;
    if (name == TypeKey) {
        value = object->className();
        return true;
    }
    if (name == QLatin1String("userType")) {
        value = QString::number(std::max(item->type() - 65536, -1));
        return true;
    }
    if (name == ContainerKey && isObjectProperty) {
        if (!view) {
            value = QLatin1String("");
            return true;
        }
        if (item->toGraphicsObject()) {
            for (QGraphicsItem *up = item->parentItem(); up; up = up->parentItem()) {
                QGraphicsObject *ancestor = up->toGraphicsObject();
                if (ancestor && ancestor->inherits("QDeclarativeFlickable") && generator) {
                    value = generator->realName(wrapGraphicsItem(up, view), true);
                    return true;
                }
            }
        }
        const SharedPtr<Object> container =
            item->parentItem() ? wrapGraphicsItem(item->parentItem(), view) : wrapQObject(view);
        value = container ? container->qualifiedName() : QString(QLatin1String(""));
        return true;
    }
    if (name == QLatin1String("movable"))
        value = yesNo(item->flags() & QGraphicsItem::ItemIsMovable);
    else if (name == QLatin1String("selectable"))
        value = yesNo(item->flags() & QGraphicsItem::ItemIsSelectable);
    else if (name == QLatin1String("focusable"))
        value = yesNo(item->flags() & QGraphicsItem::ItemIsFocusable);
    else if (name == QLatin1String("text") && qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item))
        value = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item)->text();
    else if (name == QLatin1String("text") && qgraphicsitem_cast<QGraphicsTextItem *>(item))
        value = qgraphicsitem_cast<QGraphicsTextItem *>(item)->toPlainText();
    else if (name == QLatin1String("editable") && qgraphicsitem_cast<QGraphicsTextItem *>(item))
        value = yesNo(qgraphicsitem_cast<QGraphicsTextItem *>(item)->textInteractionFlags() & Qt::TextEditable);
    else if (name == QLatin1String("visible"))
        value = yesNo(item->isVisible());
    else if (name == QLatin1String("enabled"))
        value = yesNo(item->isEnabled());
    else if (name == QLatin1String("acceptDrops"))
        value = yesNo(item->acceptDrops());
    else if (name == QLatin1String("toolTip"))
        value = item->toolTip();
    else if (name == QLatin1String("lineWidth") && penForItem(item).style() != Qt::NoPen)
        value = QString::number(penForItem(item).width());
    else if (name == QLatin1String("lineColor") && penForItem(item).isSolid())
        value = penForItem(item).color().name();
    else if (name == QLatin1String("fillColor") && brushForItem(item).style() == Qt::SolidPattern)
        value = brushForItem(item).color().name();
    else if (name == QLatin1String("cursor") && !nameForCursor(item->cursor().shape()).isNull())
        value = nameForCursor(item->cursor().shape());
    else
        value = fallbackValue(generator, name, item, object);
    return true;
}

bool matchesGraphicsItem(QGraphicsItem *item, QGraphicsView *view, const PropertyMap &properties)
{
    const QString record = qualifiedNameFromProperties(properties);
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const Test test = testProperty(item, view, properties, it.key());
        if (test == Test::Pass)
            continue;
        if (test == Test::Fail)
            Inspector::self()->addUnmatchedProperty(record, it.key());
        return false;
    }
    Inspector::self()->removeUnmatchedProperties(record);
    return true;
}

namespace {

SharedPtr<Object> findIn(const QList<QGraphicsItem *> &items, const PropertyMap &properties, int &occurrence,
                         QGraphicsView *view)
{
    for (QGraphicsItem *item : items) {
        if (!item)
            continue;
        if (matchesGraphicsItem(item, view, properties) && --occurrence == 0)
            return wrapGraphicsItem(item, view);
        if (SharedPtr<Object> found = findIn(item->childItems(), properties, occurrence, view))
            return found;
    }
    return SharedPtr<Object>();
}

bool countIn(QGraphicsItem *target, QGraphicsView *view, const QList<QGraphicsItem *> &items,
             const PropertyMap &properties, unsigned *count)
{
    for (QGraphicsItem *item : items) {
        if (!item)
            continue;
        if (matchesGraphicsItem(item, view, properties))
            ++*count;
        if (item == target)
            return true;
        if (countIn(target, view, item->childItems(), properties, count))
            return true;
    }
    return false;
}

} // namespace

SharedPtr<Object> findGraphicsItem(const QList<QGraphicsItem *> &items, const PropertyMap &properties,
                                   int &occurrence, QGraphicsView *view)
{
    return findIn(items, properties, occurrence, view);
}

bool occurrenceOfItem(QGraphicsItem *item, QGraphicsView *view, const QList<QGraphicsItem *> &items,
                      const PropertyMap &properties, unsigned *count)
{
    return countIn(item, view, items, properties, count);
}

bool getContainerChildItems(SharedPtr<Object> container, QList<QGraphicsItem *> *items)
{
    const Class *viewClass = graphicsViewClass();
    if (container && viewClass && container->isA(viewClass)) {
        auto *view = static_cast<QGraphicsView *>(retrieveQObject(container));
        *items = GraphicsViewHierarchyDelegate::sceneItems(view ? view->scene() : nullptr);
        return true;
    }
    if (QGraphicsItem *item = retrieveQGraphicsItem(container)) {
        *items = item->childItems();
        return true;
    }
    return false;
}

SharedPtr<Object> findEmbeddedWidget(ObjectHierarchyDelegate *qobjectDelegate, QGraphicsView *view, const QList<QGraphicsItem *> &items,
                                     const ObjectName &name)
{
    bool ok = false;
    int occurrence = name.property(OccurrenceKey).stringValue().toInt(&ok);
    if (!ok || occurrence < 1)
        occurrence = 1;
    int counter = 1;
    const QString type = name.property(TypeKey).stringValue();
    for (QGraphicsItem *item : items) {
        auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
        QWidget *widget = proxy ? proxy->widget() : nullptr;
        if (!widget)
            continue;
        const SharedPtr<Object> widgetObject = wrapQObject(widget);
        ObjectHierarchyDelegate *delegate =
            hierarchyDelegateOf(QString::fromLatin1(widget->metaObject()->className()));
        if (!delegate)
            delegate = qobjectDelegate;
        if (delegate) {
            if (SharedPtr<Object> found = delegate->objectByQualifiedName(widgetObject, name)) {
                replaceUserData(found, new EmbeddedWidgetData(view, proxy));
                return found;
            }
            continue;
        }
        // Without a tree of its own only the class is compared.
        if (!type.isEmpty() && widget->inherits(type.toUtf8().constData()) && counter++ == occurrence)
            return wrapEmbeddedWidget(proxy, view, widget);
    }
    return SharedPtr<Object>();
}

namespace {
QObjectHierarchyDelegate *qobjectHierarchyDelegate()
{
    return dynamic_cast<QObjectHierarchyDelegate *>(
        getDelegate<ObjectHierarchyDelegate>(Inspector::self()->type(QStringLiteral("QObject"))));
}
} // namespace

void initGraphicsViewHierarchyDelegate()
{
    new GraphicsViewHierarchyDelegate(qobjectHierarchyDelegate());
}

void initGraphicsItemHierarchyDelegates(NameGenerator *generator)
{
    QObjectHierarchyDelegate *qobjectDelegate = qobjectHierarchyDelegate();
    for (const char *name : {"QGraphicsItem", "QGraphicsTextItem", "QGraphicsWidget", "QGraphicsObject"}) {
        new GraphicsItemHierarchyDelegate(QString::fromLatin1(name), generator, qobjectDelegate);
        new GraphicsItemPropertyValueDelegate(name);
    }
}

void initGraphicsCastDelegate()
{
    new GraphicsItemCastDelegate;
}

} // namespace QtWrapper
} // namespace Wexel
