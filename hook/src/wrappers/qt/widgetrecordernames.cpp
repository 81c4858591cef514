// The recorder's pressed item, its press information and the names it
// records events against.
#include "widgetrecorder.h"

#include "delegatefactory.h"
#include "extensionmanager.h"
#include "geometrydelegate.h"
#include "getviewitemname.h"
#include "globalclass.h"
#include "inspector.h"
#include "menuitem.h"
#include "qgraphicsitemdelegate.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"
#include "qtitemdelegate.h"
#include "qtwutil.h"
#include "windowhelpers.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>

namespace Wexel {
namespace QtWrapper {

namespace {
GeometryDelegate *geometryOf(const SharedPtr<Object> &object)
{
    return object ? getDelegate<GeometryDelegate>(object->type()) : nullptr;
}

// Kept once found: a press before the class registers must not keep a miss.
const Class *guiObjectClass()
{
    static const Class *cls = nullptr;
    if (!cls)
        cls = Inspector::self()->type(QStringLiteral("QtGUIObject"));
    return cls;
}

// The point of an object in another widget's coordinates; unchanged
// where either is no widget.
QPoint mapBetween(QObject *from, QWidget *to, const QPoint &point)
{
    auto *widget = from && from->isWidgetType() ? static_cast<QWidget *>(from) : nullptr;
    if (!widget || !to || widget == to)
        return point;
    return to->mapFromGlobal(widget->mapToGlobal(point));
}

bool positionOf(const QEvent *event, QPoint *position)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        *position = static_cast<const QMouseEvent *>(event)->position().toPoint();
        return true;
    case QEvent::ContextMenu:
        *position = static_cast<const QContextMenuEvent *>(event)->pos();
        return true;
    default:
        return false;
    }
}

bool isKeyEvent(const QEvent *event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

// A key goes to the view's focus proxy when its geometry delegate names one.
QString keyTargetName(QGraphicsView *view)
{
    const SharedPtr<Object> wrapped = wrapQObject(view);
    GeometryDelegate *delegate = geometryOf(wrapped);
    const SharedPtr<Object> proxy = delegate ? delegate->focusProxy(wrapped) : SharedPtr<Object>();
    return proxy ? proxy->qualifiedName() : wrapped->qualifiedName();
}
}

ViewItem WidgetRecorder::getPressedItem(QObject *object, QWidget **view, const QPoint &point, bool peek,
                                        bool extensionsFirst)
{
    QWidget *dummy = nullptr;
    if (!view)
        view = &dummy;
    if (object->inherits("QDockWidget")) {
        *view = nullptr;
        return ViewItem();
    }
    if (!peek)
        m_state.clearMousePressInfo();
    auto *area = qobject_cast<QWidget *>(dragRealWidget(object, "QAbstractScrollArea"));
    if (area) {
        // Asked without making the manager: none made, none registered.
        if (extensionsFirst && ExtensionManager::initialized()
            && ExtensionManager::self()->hasRegisteredChildAt(area->metaObject())) {
            const SharedPtr<Object> wrapped = wrapQObject(area);
            GeometryDelegate *delegate = geometryOf(wrapped);
            const SharedPtr<Object> child = delegate ? delegate->childAt(wrapped, point.x(), point.y())
                                                     : SharedPtr<Object>();
            GeometryDelegate *childDelegate = geometryOf(child);
            if (child && childDelegate) {
                const QPoint inArea = mapBetween(object, area, point);
                const Point<> global = delegate->relativeToGlobal(wrapped, inArea.x(), inArea.y());
                const Rect<> bounds = childDelegate->globalBounds(child);
                ViewItem item;
                item.kind = ViewItem::NamedItem;
                item.name = child->qualifiedName();
                item.relX = global.x - bounds.x;
                item.relY = global.y - bounds.y;
                return item;
            }
        }
        auto *itemView = qobject_cast<QAbstractItemView *>(area);
        if (itemView) {
            if (qobject_cast<QHeaderView *>(itemView) || extensionsFirst) {
                QGraphicsProxyWidget *proxy = m_state.graphicsViewProxyItem();
                QGraphicsView *graphicsView = m_state.graphicsViewProxyView();
                SharedPtr<Object> viewObject;
                if (proxy && graphicsView) {
                    if (QObject *combo = isComboList(itemView)) {
                        const SharedPtr<Object> box =
                            wrapEmbeddedWidget(proxy, graphicsView, static_cast<QWidget *>(combo));
                        viewObject = wrapQObject(itemView);
                        if (viewObject && box && box->userData()) {
                            delete viewObject->userData();
                            viewObject->setUserData(box->userData()->copy());
                        }
                    } else {
                        viewObject = wrapEmbeddedWidget(proxy, graphicsView, itemView);
                    }
                } else {
                    viewObject = wrapQObject(itemView);
                }
                const SharedPtr<Object> found = createQAbstractItemViewItem(viewObject, point.x(), point.y());
                if (found && guiObjectClass() && found->isA(guiObjectClass())) {
                    ViewItem item;
                    item.kind = ViewItem::NamedItem;
                    item.name = found->qualifiedName();
                    item.relX = point.x();
                    item.relY = point.y();
                    if (GeometryDelegate *delegate = geometryOf(found)) {
                        const Point<> global = geometryDelegateMapToGlobal(area, mapBetween(object, area, point));
                        const Rect<> bounds = delegate->globalBounds(found);
                        item.relX = global.x - bounds.x;
                        item.relY = global.y - bounds.y;
                    }
                    return item;
                }
            }
            *view = itemView;
            if (!peek)
                m_state.setMousePressInfo(qualifiedNameOf(itemView), point, ViewItem(), true);
            return getAbstractViewItemName(point.x(), point.y(), itemView);
        }
        *view = area;
        if (auto *graphicsView = qobject_cast<QGraphicsView *>(area)) {
            ViewItem item;
            if (peek)
                return item;
            QString name;
            if (GraphicsItemHierarchyDelegate::getItemInfo(graphicsView, point.x(), point.y(), &name,
                                                           &m_graphicsItemPos)) {
                item.kind = ViewItem::GraphicsItem;
                item.name = name;
                item.relX = point.x() - m_graphicsItemPos.x();
                item.relY = point.y() - m_graphicsItemPos.y();
                item.scenePos = graphicsView->mapToScene(point);
                m_state.setMousePressInfo(name, point, item, true);
            } else {
                const QPoint inViewport = mapBetween(object, graphicsView->viewport(), point);
                item.kind = ViewItem::Widget;
                item.name = qualifiedNameOf(graphicsView);
                item.relX = inViewport.x();
                item.relY = inViewport.y();
                m_state.setMousePressInfo(item.name, inViewport, item, true);
            }
            return item;
        }
    }
    const bool widget = object->isWidgetType();
    if (!peek && widget)
        m_state.setMousePressInfo(qualifiedNameOf(object), point, ViewItem(), true);
    *view = nullptr;
    if (!widget)
        return ViewItem();
    ViewItem item;
    item.kind = ViewItem::Widget;
    item.name = qualifiedNameOf(object);
    item.relX = point.x();
    item.relY = point.y();
    return item;
}

void WidgetRecorder::generateMousePressInfo(QObject *object, QWidget **view, const QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const ViewItem item = getPressedItem(object, view, point, false, true);
    QString oid = m_state.mousePressOid();
    QPoint pos = m_state.mousePressPos();
    if (item.kind == ViewItem::ItemViewItem) {
        if (QObject *itemView = dragRealWidget(object, "QAbstractItemView")) {
            if (const SharedPtr<Object> found = createQAbstractItemViewItem(wrapQObject(itemView), point.x(),
                                                                           point.y())) {
                m_lastPressName = found->qualifiedName();
                m_dragStartPos = QPoint(item.relX, item.relY);
            }
        }
        oid = m_lastPressName;
        pos = m_dragStartPos;
    } else if (item.kind == ViewItem::NamedItem) {
        m_lastPressName = item.name;
        m_dragStartPos = QPoint(item.relX, item.relY);
    } else if (!oid.isEmpty()) {
        m_lastPressName = oid;
        m_dragStartPos = pos;
    } else {
        m_lastPressName = qualifiedNameOf(object);
        m_dragStartPos = point;
    }
    m_state.setMousePressInfo(oid, pos, item, true);
}

QString WidgetRecorder::generateQualifiedName(QObject *object, const QEvent *event)
{
    QPoint position;
    const bool hasPosition = positionOf(event, &position);
    QObject *found = nullptr;
    if (!Application::isEventCompressionEnabled(object)) {
        auto *graphicsView = isViewType(object, "QAbstractScrollArea", &found)
                                 ? qobject_cast<QGraphicsView *>(found) : nullptr;
        if (!graphicsView)
            return qualifiedNameOf(object);
        return hasPosition || !isKeyEvent(event) ? qualifiedNameOf(graphicsView) : keyTargetName(graphicsView);
    }

    QObject *target = nullptr;
    ViewItem item;
    const ViewItem pressed = m_state.mousePressViewItem();
    if (pressed.kind == ViewItem::NamedItem) {
        item = pressed;
    } else {
        if (isViewType(object, "QAbstractScrollArea", &found)) {
            target = found;
            if (pressed.kind == ViewItem::GraphicsItem)
                item = pressed;
            else if (hasPosition)
                item = getPressedItem(object, nullptr, position, true, false);
        }
        if (isViewType(object, "QListView", &found)) {
            target = found;
            if (hasPosition)
                item = getPressedItem(object, nullptr, position, true, false);
        }
    }

    QString name;
    if (item.kind == ViewItem::NamedItem) {
        name = item.name;
    } else if (QObject *combo = qobject_cast<QMenu *>(object) ? nullptr : isComboList(object)) {
        name = qualifiedNameOf(combo);
        target = combo;
    } else {
        name = qualifiedNameOf(object);
    }

    if (auto *graphicsView = qobject_cast<QGraphicsView *>(target)) {
        if (hasPosition)
            name = item.kind == ViewItem::GraphicsItem ? m_state.mousePressOid() : qualifiedNameOf(graphicsView);
        else
            name = isKeyEvent(event) ? keyTargetName(graphicsView) : qualifiedNameOf(graphicsView);
    }

    QGraphicsProxyWidget *proxy = m_state.graphicsViewProxyItem();
    QGraphicsView *proxyView = m_state.graphicsViewProxyView();
    if (item.kind != ViewItem::NamedItem && proxy && proxyView) {
        QObject *embedded = target ? target : object;
        if (embedded->isWidgetType()) {
            if (const SharedPtr<Object> wrapped =
                    wrapEmbeddedWidget(proxy, proxyView, static_cast<QWidget *>(embedded)))
                name = wrapped->qualifiedName();
        }
    }
    return name.isEmpty() ? qualifiedNameOf(object) : name;
}

QString WidgetRecorder::calculateRealName(QObject *object, const QString &name)
{
    Application *application = Application::self();
    if (!Application::useMultiPropertyNaming() || !application || !object)
        return name;
    const QString existing = application->getExistingRealName(wrapQObject(object), name);
    return existing.isEmpty() ? name : existing;
}

const Event *WidgetRecorder::convertMouseEvent(const QMouseEvent *event, ObjectList *args)
{
    Inspector *inspector = Inspector::self();
    const QPoint point = event->position().toPoint();
    for (const int value : {int(event->type()), point.x(), point.y(), int(event->button()), int(event->buttons()),
                            int(event->modifiers())})
        args->push_back(inspector->createPrimitive(value));
    return inspector->globalClass()->event(QStringLiteral("QMouseEvent"));
}

} // namespace QtWrapper
} // namespace Wexel
