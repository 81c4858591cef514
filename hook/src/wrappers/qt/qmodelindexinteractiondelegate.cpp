#include "qmodelindexinteractiondelegate.h"

#include "delegatefactory.h"
#include "inspector.h"
#include "qobjectwrapper.h"
#include "qtitemdelegate.h"
#include "replay_widget.h"

#include <QtWidgets/QAbstractItemView>

namespace Wexel {
namespace QtWrapper {

namespace {

const QString NoView = QStringLiteral("No view associated with item");
const QString InvalidIndex = QStringLiteral("Invalid model index object");
const QString TapWithoutView = QStringLiteral("Cannot tap on QModelIndex without a view");

// The item scrolled into view; the target in the viewport's coordinates.
QPoint prepareForModelIndexClick(QAbstractItemView *view, const QModelIndex &index, int x, int y)
{
    view->scrollTo(index, QAbstractItemView::EnsureVisible);
    const QRect cell = view->visualRect(index);
    if (x == -1 && y == -1) {
        x = cell.width() / 2;
        y = cell.height() / 2;
    }
    return cell.topLeft() + QPoint(x, y);
}

// View data whose view is still there.
const AbstractViewData *liveViewData(SharedPtr<Object> object)
{
    const AbstractViewData *data = viewDataOf(object);
    return data && data->view() && data->widget() ? data : nullptr;
}

bool failed(const QString &text)
{
    Inspector::self()->setError(text);
    return false;
}

} // namespace

QModelIndexInteractionDelegate::QModelIndexInteractionDelegate() : InteractionDelegate(QStringLiteral("QModelIndex")) {}

bool QModelIndexInteractionDelegate::doClicks(SharedPtr<Object> object, int x, int y, int modifiers, int button,
                                              int count)
{
    const AbstractViewData *data = liveViewData(object);
    if (!data)
        return failed(NoView);
    // A removed row or a dead model names no cell to aim at.
    const QModelIndex index = retrieveModelIndex(object);
    if (!index.isValid())
        return failed(InvalidIndex);
    data->makeReady();
    QAbstractItemView *view = data->itemView();
    if (!view)
        return failed(NoView);
    const QPoint target = prepareForModelIndexClick(view, index, x, y);
    return clickImpl(view->viewport(), target.x(), target.y(), modifiers, button, count);
}

bool QModelIndexInteractionDelegate::click(SharedPtr<Object> object)
{
    return doClicks(object, -1, -1, 0, Qt::LeftButton, 1);
}

bool QModelIndexInteractionDelegate::click(SharedPtr<Object> object, int x, int y, int button, int modifiers)
{
    return doClicks(object, x, y, modifiers, button, 1);
}

bool QModelIndexInteractionDelegate::doubleClick(SharedPtr<Object> object)
{
    return doClicks(object, -1, -1, 0, Qt::LeftButton, 2);
}

bool QModelIndexInteractionDelegate::doubleClick(SharedPtr<Object> object, int x, int y, int button, int modifiers)
{
    return doClicks(object, x, y, modifiers, button, 2);
}

FunctionCallResult<void> QModelIndexInteractionDelegate::setFocus(SharedPtr<Object> object)
{
    return FunctionCallResult<void>::error(unsupportedText(QStringLiteral("set focus"), object));
}

FunctionCallResult<void> QModelIndexInteractionDelegate::typeText(SharedPtr<Object> object, const QString &)
{
    return FunctionCallResult<void>::error(unsupportedText(QStringLiteral("type"), object));
}

bool QModelIndexInteractionDelegate::openContextMenu(SharedPtr<Object> object, int x, int y, int modifiers)
{
    const QModelIndex index = retrieveModelIndex(object);
    const AbstractViewData *data = liveViewData(object);
    auto *view = data ? qobject_cast<QAbstractItemView *>(data->widget()) : nullptr;
    if (!index.isValid() || !view)
        return false;
    const QRect cell = view->visualRect(index);
    return openContextMenuImpl(view->viewport(), cell.x() + x, cell.y() + y, modifiers);
}

FunctionCallResult<void> QModelIndexInteractionDelegate::ensureReady(SharedPtr<Object> object)
{
    if (!retrieveModelIndex(object).isValid())
        return FunctionCallResult<void>::error(InvalidIndex);
    const AbstractViewData *data = liveViewData(object);
    if (!data)
        return FunctionCallResult<void>::error(QStringLiteral("Index does not have a corresponding view"));
    const SharedPtr<Object> view = data->view();
    InteractionDelegate *delegate = getDelegate<InteractionDelegate>(view->type());
    return delegate ? delegate->ensureReady(view) : FunctionCallResult<void>::success();
}

bool QModelIndexInteractionDelegate::ensureVisible(SharedPtr<Object> object, int, int)
{
    const QModelIndex index = retrieveModelIndex(object);
    const AbstractViewData *data = liveViewData(object);
    QAbstractItemView *view = data ? data->itemView() : nullptr;
    if (!index.isValid() || !view)
        return false;
    view->scrollTo(index, QAbstractItemView::EnsureVisible);
    return true;
}

FunctionCallResult<void> QModelIndexInteractionDelegate::tapObject(SharedPtr<Object> object, int x, int y,
                                                                   int modifiers, int delayAfterPress)
{
    const QModelIndex index = retrieveModelIndex(object);
    if (!index.isValid())
        return FunctionCallResult<void>::error(QStringLiteral("Cannot tap on invalid/null QModelIndex"));
    const AbstractViewData *data = liveViewData(object);
    if (!data)
        return FunctionCallResult<void>::error(TapWithoutView);
    data->makeReady();
    QAbstractItemView *view = data->itemView();
    if (!view)
        return FunctionCallResult<void>::error(TapWithoutView);
    const SharedPtr<Object> viewport = wrapQObject(view->viewport());
    InteractionDelegate *delegate = viewport ? getDelegate<InteractionDelegate>(viewport->type()) : nullptr;
    if (!delegate)
        return FunctionCallResult<void>::error(QStringLiteral("Cannot tap on QModelIndex inside unknown view type"));
    const QPoint target = prepareForModelIndexClick(view, index, x, y);
    return delegate->tapObject(viewport, target.x(), target.y(), modifiers, delayAfterPress);
}

} // namespace QtWrapper
} // namespace Wexel
