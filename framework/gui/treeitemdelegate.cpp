/*
 * Paints one cell at a time from a copy of the view's option. Column 0 shows the nesting by weight
 * and indent, the size column is drawn in two steps to align its text, and the other columns are
 * left to the style.
 */
#include "treeitemdelegate.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace Tavlo {

namespace {

const int scSizeColumn = 5;
const int scIndentPerLevel = 15;

} // namespace

TreeItemDelegate::TreeItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void TreeItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    // Must come before the changes below, as it fills in the font, text and check box feature from
    // the model.
    initStyleOption(&item, index);

    if (index.column() == 0) {
        if (!index.parent().isValid()) {
            item.font.setWeight(QFont::Bold);
        } else {
            int depth = 0;
            // Counts the ancestors: a grandchild of a top-level row has two and moves 2 * 15 = 30
            // pixels to the right.
            for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
                ++depth;
            item.rect.setLeft(item.rect.left() + scIndentPerLevel * depth);
        }
    }
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;

    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    if (index.column() != scSizeColumn) {
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        return;
    }
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, item.widget);
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    // Widens the text area to the left only; the right edge, to which sizes align, stays put.
    textRect.setLeft(textRect.left() - style->pixelMetric(QStyle::PM_IndicatorWidth, &item, item.widget));
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(QPalette::Text));
    painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, item.text);
    painter->restore();
}

} // namespace Tavlo
