#include "qmodelindexgeometrydelegate.h"

#include "qtitemdelegate.h"
#include "windowhelpers.h"

#include <QtWidgets/QAbstractItemView>

namespace Wexel {
namespace QtWrapper {

namespace {
// The item's cell in the viewport of the shown view that holds it; the view
// object itself must be the item view, so combo-box entries have none.
bool shownCell(SharedPtr<Object> object, QAbstractItemView **view, QRect *cell)
{
    const QModelIndex index = retrieveModelIndex(object);
    const AbstractViewData *data = viewDataOf(object);
    if (!index.isValid() || !data)
        return false;
    *view = qobject_cast<QAbstractItemView *>(data->widget());
    if (!*view || !(*view)->isVisible())
        return false;
    *cell = (*view)->visualRect(index);
    return true;
}
} // namespace

QModelIndexGeometryDelegate::QModelIndexGeometryDelegate() : QWidgetGeometryDelegate(QStringLiteral("QModelIndex")) {}

Rect<> QModelIndexGeometryDelegate::globalBounds(SharedPtr<Object> object)
{
    QAbstractItemView *view;
    QRect cell;
    if (!shownCell(object, &view, &cell))
        return Rect<>();
    return geometryDelegateMapToGlobal(view->viewport(), cell);
}

Rect<> QModelIndexGeometryDelegate::nativeGlobalBounds(SharedPtr<Object> object)
{
    QAbstractItemView *view;
    QRect cell;
    if (!shownCell(object, &view, &cell))
        return Rect<>(0, 0, -1, -1, -1);
    return geometryDelegateMapToNative(view->viewport(), cell);
}

Point<> QModelIndexGeometryDelegate::relativeToNative(SharedPtr<Object> object, int x, int y)
{
    QAbstractItemView *view;
    QRect cell;
    if (!shownCell(object, &view, &cell))
        return Point<>();
    return geometryDelegateMapToNative(view->viewport(), cell.topLeft() + QPoint(x, y));
}

SharedPtr<Object> QModelIndexGeometryDelegate::childAt(SharedPtr<Object>, int, int)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> QModelIndexGeometryDelegate::focusProxy(SharedPtr<Object> object)
{
    return object;
}

} // namespace QtWrapper
} // namespace Wexel
