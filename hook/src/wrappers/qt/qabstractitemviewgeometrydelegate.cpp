#include "qabstractitemviewgeometrydelegate.h"

#include "qobjectwrapper.h"
#include "qtitemdelegate.h"

#include <QtWidgets/QAbstractItemView>

namespace Wexel {
namespace QtWrapper {

namespace {
// The largest viewport is protected; its member is named through a class
// that makes it public and called on the view itself.
struct ScrollAreaAccess : QAbstractScrollArea
{
    using QAbstractScrollArea::maximumViewportSize;
};

QSize largestViewport(const QAbstractScrollArea *area)
{
    constexpr QSize (QAbstractScrollArea::*size)() const = &ScrollAreaAccess::maximumViewportSize;
    return (area->*size)();
}
} // namespace

QAbstractItemViewGeometryDelegate::QAbstractItemViewGeometryDelegate()
    : QWidgetGeometryDelegate(QStringLiteral("QAbstractItemView"))
{
}

SharedPtr<Object> QAbstractItemViewGeometryDelegate::childAt(SharedPtr<Object> object, int x, int y)
{
    QAbstractItemView *view = unwrapQObject<QAbstractItemView>(object);
    if (!view)
        return SharedPtr<Object>();
    const QPoint local = view->viewport()->mapFromParent(QPoint(x, y));
    const QSize largest = largestViewport(view);
    if (local.x() >= largest.width() || local.y() >= largest.height())
        return SharedPtr<Object>();
    return createQAbstractItemViewItem(object, local.x(), local.y());
}

} // namespace QtWrapper
} // namespace Wexel
