#include "qgraphicsitemgeometrydelegate.h"

#include "grabwindow.h"
#include "inspector.h"
#include "qgraphicsitemdelegate.h"
#include "qtwrapper.h"
#include "screenshot.h"
#include "windowhelpers.h"
#include "wrapperconfig.h"
#include "wrapvalue.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsView>

namespace Wexel {
namespace QtWrapper {

namespace {

// The item's scene rectangle in viewport coordinates, when item and view
// are found and both are shown.
bool shownRect(SharedPtr<Object> object, QGraphicsView **view, QRect *rect)
{
    QGraphicsItem *item;
    if (!unwrapGraphicsItemAndView(object, &item, view) || !item->isVisible() || !(*view)->isVisible())
        return false;
    *rect = (*view)->mapFromScene(item->sceneBoundingRect()).boundingRect();
    return true;
}

bool clipGraphicsItems()
{
    const Application *application = Application::self();
    const WrapperConfig *config = application ? application->wrapperConfig() : nullptr;
    return config ? config->clipGraphicsItems() : true;
}

SharedPtr<Object> grabError(const QString &text)
{
    Inspector::self()->setError(text);
    return SharedPtr<Object>();
}

} // namespace

Rect<> QGraphicsItemGeometryDelegate::globalBounds(SharedPtr<Object> object)
{
    QGraphicsView *view;
    QRect rect;
    if (!shownRect(object, &view, &rect))
        return Rect<>(0, 0, -1, -1, -1);
    return geometryDelegateMapToGlobal(view->viewport(), rect);
}

Rect<> QGraphicsItemGeometryDelegate::nativeGlobalBounds(SharedPtr<Object> object)
{
    QGraphicsView *view;
    QRect rect;
    if (!shownRect(object, &view, &rect))
        return Rect<>(0, 0, -1, -1, -1);
    return geometryDelegateMapToNative(view->viewport(), rect);
}

Point<> QGraphicsItemGeometryDelegate::relativeToNative(SharedPtr<Object> object, int x, int y)
{
    QGraphicsView *view;
    QRect rect;
    if (!shownRect(object, &view, &rect))
        return Point<>();
    return geometryDelegateMapToNative(view->viewport(), rect.topLeft() + QPoint(x, y));
}

SharedPtr<Object> QGraphicsItemGeometryDelegate::childAt(SharedPtr<Object>, int, int)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> QGraphicsItemGeometryDelegate::focusProxy(SharedPtr<Object> object)
{
    return object;
}

SharedPtr<Object> grabGraphicsItem(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = args.empty() ? SharedPtr<Object>() : args.at(0);
    const QString className = object ? object->className() : QString();
    QGraphicsItem *item;
    QGraphicsView *view;
    unwrapGraphicsItemAndView(object, &item, &view);
    if (!item)
        return grabError(QStringLiteral("grabWidget: Invalid object of type ") + className);
    if (!view)
        return grabError(QStringLiteral("grabWidget: Missing QGraphicsView context"));
    const QRect scene = item->sceneBoundingRect().toAlignedRect();
    if (scene.isEmpty() || !scene.isValid())
        return grabError(QStringLiteral("grabWidget: Invalid graphics-scene coordinates for item of type ") +
                         className);
    const QRect inView = view->mapFromScene(QRectF(scene)).boundingRect();
    const QRect source = clipGraphicsItems() ? view->rect().intersected(inView) : inView;
    if (source.isEmpty() || !source.isValid())
        return grabError(QStringLiteral("grabWidget: Invalid graphics-view coordinates for item of type ") +
                         className);
    const CursorCleaner cleaner;
    QPixmap pixmap(source.size());
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        view->render(&painter, QRectF(pixmap.rect()), source, Qt::KeepAspectRatio);
    }
    return wrapValue<QPixmap>("QPixmap", Screenshot::rotated(pixmap, configuredDisplayRotation()));
}

} // namespace QtWrapper
} // namespace Wexel
