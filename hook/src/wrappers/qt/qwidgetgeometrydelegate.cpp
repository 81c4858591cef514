#include "qwidgetgeometrydelegate.h"

#include "qobjectwrapper.h"
#include "windowhelpers.h"

#include <QtGui/QPolygonF>
#include <QtGui/QWindow>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
QWidget *visibleWidget(const SharedPtr<Object> &object)
{
    QWidget *widget = unwrapQObject<QWidget>(object);
    return widget && widget->isVisible() ? widget : nullptr;
}

// The first proxy up the parent chain.
QGraphicsProxyWidget *proxyOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (QGraphicsProxyWidget *proxy = w->graphicsProxyWidget())
            return proxy;
    }
    return nullptr;
}

Rect<> invalidRect()
{
    return Rect<>(0, 0, -1, -1, -1);
}
}

ViewGeometry localToViewGeometry(SharedPtr<Object> object, const QPoint &local)
{
    QWidget *widget = visibleWidget(object);
    if (!widget)
        return ViewGeometry();
    QGraphicsProxyWidget *proxy = proxyOf(widget);
    QGraphicsScene *scene = proxy ? proxy->scene() : nullptr;
    QGraphicsView *view = scene && !scene->views().isEmpty() ? scene->views().first() : nullptr;
    if (proxy && view) {
        const QRectF area = proxy->subWidgetRect(widget).adjusted(local.x(), local.y(), 0, 0);
        const QPolygon inView = view->mapFromScene(proxy->mapToScene(area));
        return ViewGeometry{view, QPolygonF(inView).boundingRect().toRect()};
    }
    QWidget *toplevel = widget->window();
    if (toplevel && toplevel->windowHandle()) {
        const QRect rect(widget->mapTo(toplevel, local),
                         QSize(widget->width() - local.x(), widget->height() - local.y()));
        return ViewGeometry{toplevel->windowHandle(), rect};
    }
    return ViewGeometry();
}

QWidgetGeometryDelegate::QWidgetGeometryDelegate(const QString &className) : GeometryDelegate(className) {}

// Through the view's own delegate, in its global or native coordinates;
// a widget shown in no view counts its global position as native.
Rect<> QWidgetGeometryDelegate::globalBounds(SharedPtr<Object> object)
{
    return boundsIn(object, false);
}

Rect<> QWidgetGeometryDelegate::nativeGlobalBounds(SharedPtr<Object> object)
{
    return boundsIn(object, true);
}

Rect<> QWidgetGeometryDelegate::boundsIn(SharedPtr<Object> object, bool native)
{
    QWidget *widget = visibleWidget(object);
    if (!widget)
        return invalidRect();
    const ViewGeometry geometry = localToViewGeometry(object, QPoint(0, 0));
    if (geometry.view)
        return native ? geometryDelegateMapToNative(geometry.view, geometry.rect)
                      : geometryDelegateMapToGlobal(geometry.view, geometry.rect);
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return Rect<>(origin.x(), origin.y(), widget->width(), widget->height(), -1);
}

Point<> QWidgetGeometryDelegate::relativeToNative(SharedPtr<Object> object, int x, int y)
{
    const ViewGeometry geometry = localToViewGeometry(object, QPoint(x, y));
    if (geometry.view)
        return geometryDelegateMapToNative(geometry.view, geometry.rect.topLeft());
    QWidget *widget = visibleWidget(object);
    if (!widget)
        return Point<>();
    const QPoint global = widget->mapToGlobal(QPoint(x, y));
    return Point<>(global.x(), global.y(), -1);
}

SharedPtr<Object> QWidgetGeometryDelegate::childAt(SharedPtr<Object>, int, int)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> QWidgetGeometryDelegate::focusProxy(SharedPtr<Object> object)
{
    return object;
}

} // namespace QtWrapper
} // namespace Wexel
