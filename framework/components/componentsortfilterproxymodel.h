#ifndef TAVLO_COMPONENTSORTFILTERPROXYMODEL_H
#define TAVLO_COMPONENTSORTFILTERPROXYMODEL_H

#include <QtCore/QModelIndexList>
#include <QtCore/QSortFilterProxyModel>

namespace Tavlo {

// The filter behind the selection page's search field. A row also stays
// when an ancestor matches, so that searching for a group keeps its members.
class ComponentSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(ComponentSortFilterProxyModel)

public:
    enum AcceptType {
        AcceptedDirectly = 0,
        AcceptedByAncestor,
        NotAccepted
    };
    Q_ENUM(AcceptType)

    explicit ComponentSortFilterProxyModel(QObject *parent = nullptr);

    bool acceptsRow(int sourceRow, const QModelIndex &sourceParent,
                    AcceptType *type = nullptr) const;

    // The deepest rows that match on their own, depth first, column 0.
    QModelIndexList directlyAcceptedIndexes();
    bool findDirectlyAcceptedIndexes(const QModelIndex &index, QModelIndexList &list);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

} // namespace Tavlo

#endif // TAVLO_COMPONENTSORTFILTERPROXYMODEL_H
