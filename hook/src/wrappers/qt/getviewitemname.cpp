#include "getviewitemname.h"

#include "itemnamematcher.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QTableView>

namespace Wexel {
namespace QtWrapper {

namespace {
QString escapedItemText(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("."), QLatin1String("\\."));
    escaped.replace(QLatin1String("_"), QLatin1String("\\_"));
    return escaped;
}

// The index's place among the siblings that the text, read back as a name,
// matches: column by column and row by row, the order the path lookup
// counts in. -1 when the name needs no suffix.
int occurrenceOf(const QModelIndex &index, const QString &text)
{
    QAbstractItemModel *model = const_cast<QAbstractItemModel *>(index.model());
    const QModelIndex parent = index.parent();
    const ItemNameMatcher matcher(text);
    const int columns = model->columnCount(parent);
    const int rows = model->rowCount(parent);
    int hits = 0;
    int position = -1;
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const QModelIndex sibling = model->index(row, column, parent);
            if (!matcher.matches(model->data(sibling, Qt::DisplayRole).toString(), model))
                continue;
            if (sibling == index)
                position = hits;
            ++hits;
        }
    }
    return hits > 1 ? position : -1;
}
}

QString nameOfIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return QString();
    const QString text = index.model()->data(index, Qt::DisplayRole).toString();
    QString name = escapedItemText(text);
    const int position = occurrenceOf(index, text);
    if (position >= 0)
        name += QLatin1Char('_') + QString::number(position + 1);
    return name;
}

ViewItem getAbstractViewItemName(int x, int y, const QAbstractItemView *view)
{
    ViewItem item;
    if (!view)
        return item;
    QModelIndex index = view->indexAt(QPoint(x, y));
    if (!index.isValid())
        return item;
    item.kind = ViewItem::ItemViewItem;
    const QRect rect = view->visualRect(index);
    item.itemTop = rect.top();
    item.itemHeight = rect.height();
    item.relX = x - rect.left();
    item.relY = y - rect.top();
    item.viewX = x;
    item.viewY = y;
    if (qobject_cast<const QTableView *>(view))
        item.name = QStringLiteral("%1/%2").arg(index.row()).arg(index.column());
    else
        item.name = nameOfIndex(index);
    const QModelIndex root = view->rootIndex();
    while (index.parent().isValid()) {
        index = index.parent();
        if (index == root)
            break;
        item.name.prepend(nameOfIndex(index) + QLatin1Char('.'));
    }
    return item;
}

} // namespace QtWrapper
} // namespace Wexel
