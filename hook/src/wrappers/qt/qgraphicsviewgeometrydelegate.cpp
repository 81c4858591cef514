#include "qgraphicsviewgeometrydelegate.h"

#include "qgraphicsitemdelegate.h"
#include "qgraphicsitemgeometrydelegate.h"
#include "qobjectwrapper.h"

#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>

namespace Wexel {
namespace QtWrapper {

SharedPtr<Object> QGraphicsViewGeometryDelegate::childAt(SharedPtr<Object> object, int x, int y)
{
    auto *view = qobject_cast<QGraphicsView *>(retrieveQObject(object));
    if (!view)
        return SharedPtr<Object>();
    const QList<QGraphicsItem *> items = view->items(QPoint(x, y));
    if (items.isEmpty())
        return SharedPtr<Object>();
    QGraphicsItem *chosen = items.last();
    for (QGraphicsItem *item : items) {
        QGraphicsObject *graphicsObject = item->toGraphicsObject();
        if (!graphicsObject || !graphicsObject->inherits("QDeclarativeMouseArea")) {
            chosen = item;
            break;
        }
    }
    auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(chosen);
    if (proxy && proxy->widget()) {
        const QPoint corner = view->mapFromScene(proxy->sceneBoundingRect().topLeft());
        const QPoint offset = view->transform().inverted().map(QPoint(x, y) - corner);
        QWidget *widget = proxy->widget()->childAt(offset);
        return wrapEmbeddedWidget(proxy, view, widget ? widget : proxy->widget());
    }
    return wrapGraphicsItem(chosen, view);
}

SharedPtr<Object> QGraphicsViewGeometryDelegate::focusProxy(SharedPtr<Object> object)
{
    auto *view = qobject_cast<QGraphicsView *>(retrieveQObject(object));
    QGraphicsScene *scene = view ? view->scene() : nullptr;
    QGraphicsItem *focus = scene ? scene->focusItem() : nullptr;
    if (!focus)
        return object;
    auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(focus);
    if (proxy && proxy->widget()) {
        QWidget *widget = proxy->widget()->focusWidget();
        return wrapEmbeddedWidget(proxy, view, widget ? widget : proxy->widget());
    }
    return wrapGraphicsItem(focus, view);
}

void initGraphicsViewGeometryDelegate()
{
    new QGraphicsViewGeometryDelegate;
}

void initGraphicsItemGeometryDelegates(std::initializer_list<const char *> classNames)
{
    for (const char *name : classNames)
        new QGraphicsItemGeometryDelegate(QString::fromLatin1(name));
}

} // namespace QtWrapper
} // namespace Wexel
