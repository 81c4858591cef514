// Items of item views and combo boxes by their path: looked up, and clicked
// unless only checked.
#include "clickorcheckitem.h"

#include "environment.h"
#include "globalfunctions.h"
#include "interactiondelegate.h"
#include "itemnamematcher.h"
#include "matchtext.h"
#include "qtevents.h"
#include "qtitemdelegate.h"
#include "qtwutil.h"
#include "replay_widget.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTableView>

namespace Wexel {
namespace QtWrapper {

namespace {
QString nonItemWidget()
{
    return QStringLiteral("clickItem() call on non-item widget");
}

// The scroll area the widget is or is the viewport of.
QAbstractScrollArea *scrollAreaOf(QWidget *widget)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        return area;
    QObject *view = nullptr;
    if (isViewType(widget, "QAbstractScrollArea", &view))
        return qobject_cast<QAbstractScrollArea *>(view);
    return nullptr;
}

// "row/column" of a table; empty parts are dropped and a missing column is 0.
FunctionCallResult<QModelIndex> rowColumnIndex(QAbstractItemView *view, const QString &path)
{
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        parts.append(QString());
    if (parts.size() == 1)
        parts.append(QStringLiteral("0"));
    bool ok = false;
    const int row = parts.at(0).toInt(&ok);
    if (!ok)
        return FunctionCallResult<QModelIndex>::error(QStringLiteral("Row value '%1' not an integer").arg(parts.at(0)));
    const int column = parts.at(1).toInt(&ok);
    if (!ok)
        return FunctionCallResult<QModelIndex>::error(
            QStringLiteral("Column value '%1' not an integer").arg(parts.at(1)));
    QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    if (row < 0 || row >= model->rowCount(root))
        return FunctionCallResult<QModelIndex>::error(QStringLiteral("Row value '%1' out of range").arg(parts.at(0)));
    if (column < 0 || column >= model->columnCount(root))
        return FunctionCallResult<QModelIndex>::error(
            QStringLiteral("Column value '%1' out of range").arg(parts.at(1)));
    return FunctionCallResult<QModelIndex>::success(model->index(row, column, root));
}

bool ignoreInvalidIndex()
{
    return Environment::getVariable("WEXEL_IGNORE_INVALID_MODELINDEX") == "1";
}
}

QStringList splitTreePath(const QString &path)
{
    QStringList segments;
    if (path.isEmpty()) {
        segments.append(QString());
        return segments;
    }
    QString current;
    bool escaped = false;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (!escaped && c == QLatin1Char('\\')) {
            escaped = true;
            current.append(c);
        } else if (!escaped && c == QLatin1Char('.')) {
            segments.append(current);
            current.clear();
            if (i == path.size() - 1)
                segments.append(QString());
        } else {
            current.append(c);
            escaped = false;
        }
    }
    if (!current.isEmpty())
        segments.append(current);
    return segments;
}

QString unescapeSegment(const QString &segment)
{
    QString name = segment;
    name.replace(QLatin1String("\\."), QLatin1String("."));
    name.replace(QLatin1String("\\_"), QLatin1String("_"));
    name.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return name;
}

QModelIndex getModelIndex(QAbstractItemModel *model, const QString &path, QAbstractItemView *view, QString *error)
{
    if (!model)
        return QModelIndex();
    QModelIndex parent = view && view->rootIndex().isValid() ? view->rootIndex() : QModelIndex();
    const QStringList segments = splitTreePath(path);
    const bool secondContext = view && ItemNameMatcher::translationAware();
    for (qsizetype s = 0; s < segments.size(); ++s) {
        const QString &segment = segments.at(s);
        const int at = find_postfix(segment);
        int skip = 0;
        if (at >= 0) {
            bool ok = false;
            const int number = segment.mid(at + 1).toInt(&ok);
            if (!ok) {
                if (error)
                    *error = QStringLiteral("Invalid name format for item. Expecting numerical value after '_'");
                return QModelIndex();
            }
            if (number < 1) {
                if (error)
                    *error = QStringLiteral("Invalid index for item. Index should be a positive integer.");
                return QModelIndex();
            }
            skip = number - 1;
        }
        const ItemNameMatcher matcher(unescapeSegment(at >= 0 ? segment.left(at) : segment));
        QModelIndex found;
        const int columns = model->columnCount(parent);
        const int rows = model->rowCount(parent);
        for (int column = 0; column < columns && !found.isValid(); ++column) {
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = model->index(row, column, parent);
                const QString text = model->data(index, Qt::DisplayRole).toString();
                if (!matcher.matches(text, model) && !(secondContext && matcher.matchesTranslated(text, view)))
                    continue;
                if (skip-- == 0) {
                    found = index;
                    break;
                }
            }
        }
        if (!found.isValid())
            return QModelIndex();
        parent = found;
    }
    return parent;
}

ItemResult ItemLookup::clickOrCheckItem(QWidget *widget, const QString &item, int x, int y, int modifiers,
                                        int button, bool doubleClick, bool contextMenu, bool checkOnly)
{
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (checkOnly) {
            const QModelIndex index = getModelIndex(combo->model(), item, nullptr, nullptr);
            if (index.isValid())
                return ItemResult::success(wrapComboItem(combo, index));
        } else {
            const FunctionCallResult<void> ready = checkModalBlocked(combo, false);
            if (ready.isError())
                return ItemResult::error(ready.errorMessage());
            combo->showPopup();
            widget = combo->view();
            QCoreApplication::processEvents();
        }
    }
    if (!checkOnly) {
        const FunctionCallResult<void> ready = checkModalBlocked(widget, false);
        if (ready.isError())
            return ItemResult::error(ready.errorMessage());
        setFocusForClick(widget);
    }
    QAbstractScrollArea *area = scrollAreaOf(widget);
    if (!area)
        return ItemResult::error(nonItemWidget());
    auto *view = qobject_cast<QAbstractItemView *>(area);
    if (!view) {
        if (checkOnly)
            return ItemResult::success(SharedPtr<Object>());
        return ItemResult::error(nonItemWidget());
    }
    QWidget *viewport = view->viewport();
    QAbstractItemModel *model = view->model();
    if (!model)
        return ItemResult::error(QStringLiteral("Item view does not have a model"));

    QModelIndex index;
    if (qobject_cast<QTableView *>(view) && item.contains(QLatin1Char('/'))) {
        const FunctionCallResult<QModelIndex> cell = rowColumnIndex(view, item);
        if (cell.isError())
            return ItemResult::error(cell.errorMessage());
        index = cell.value();
    } else {
        QString error;
        index = getModelIndex(model, item, view, &error);
        if (!index.isValid() && !ignoreInvalidIndex())
            return ItemResult::error(error.isEmpty() ? QStringLiteral("Item '%1' not found").arg(item) : error);
    }

    if (!checkOnly)
        view->scrollTo(index, QAbstractItemView::EnsureVisible);
    const QRect rect = view->visualRect(index);
    if (x >= rect.width())
        x = 5;
    if (y >= rect.height())
        y = 5;
    const SharedPtr<Object> itemObject = wrapModelIndex(view, index);
    if (checkOnly)
        return ItemResult::success(itemObject);

    if (InteractionDelegate *delegate = interactionDelegateOf(itemObject)) {
        if (contextMenu)
            delegate->openContextMenu(itemObject, x, y, modifiers);
        else if (doubleClick)
            delegate->doubleClick(itemObject, x, y, button, modifiers);
        else
            delegate->click(itemObject, x, y, button, modifiers);
    } else {
        const QPoint at = rect.topLeft() + QPoint(x, y);
        if (contextMenu)
            openContextMenuImpl(viewport, at.x(), at.y(), modifiers);
        else
            clickImpl(viewport, at.x(), at.y(), modifiers, button, doubleClick ? 2 : 1);
    }
    return ItemResult::success(itemObject);
}

} // namespace QtWrapper
} // namespace Wexel
