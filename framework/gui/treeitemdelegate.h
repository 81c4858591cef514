#ifndef TAVLO_TREEITEMDELEGATE_H
#define TAVLO_TREEITEMDELEGATE_H

#include <QtWidgets/QStyledItemDelegate>

namespace Tavlo {

// The summary lists' rows: top level in bold, nested rows indented by hand
// (the view's own indentation is 0), no check boxes, sizes right-aligned.
class TreeItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(TreeItemDelegate)

public:
    explicit TreeItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace Tavlo

#endif // TAVLO_TREEITEMDELEGATE_H
