#include "componentsortfilterproxymodel.h"

namespace Tavlo {

ComponentSortFilterProxyModel::ComponentSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // With recursive filtering the rows below a match stay too. Qt checks a
    // row's ancestors once; checking them again in filterAcceptsRow would
    // repeat that for every descendant its search for matches visits.
    connect(this, &QSortFilterProxyModel::recursiveFilteringEnabledChanged,
            this, &QSortFilterProxyModel::setAutoAcceptChildRows);
}

bool ComponentSortFilterProxyModel::acceptsRow(int sourceRow, const QModelIndex &sourceParent,
                                               AcceptType *type) const
{
    if (type)
        *type = NotAccepted;

    if (QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent)) {
        if (type)
            *type = AcceptedDirectly;
        return true;
    }

    if (!isRecursiveFilteringEnabled() || !sourceParent.isValid())
        return false;

    // Ancestors count with the plain filter only, so a row that merely
    // passes through its own ancestor does not pass it on.
    QModelIndex ancestor = sourceParent;
    while (ancestor.isValid()) {
        const QModelIndex ancestorParent = sourceModel()->parent(ancestor);
        if (QSortFilterProxyModel::filterAcceptsRow(ancestor.row(), ancestorParent)) {
            if (type)
                *type = AcceptedByAncestor;
            return true;
        }
        ancestor = ancestorParent;
    }
    return false;
}

// The row's own match; the ancestors are Qt's part (autoAcceptChildRows).
bool ComponentSortFilterProxyModel::filterAcceptsRow(int sourceRow,
                                                     const QModelIndex &sourceParent) const
{
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

QModelIndexList ComponentSortFilterProxyModel::directlyAcceptedIndexes()
{
    QModelIndexList list;
    for (int i = 0; i < rowCount(); ++i)
        findDirectlyAcceptedIndexes(index(i, 0), list);
    return list;
}

bool ComponentSortFilterProxyModel::findDirectlyAcceptedIndexes(const QModelIndex &index,
                                                                QModelIndexList &list)
{
    bool found = false;
    for (int i = 0; i < rowCount(index); ++i) {
        if (findDirectlyAcceptedIndexes(this->index(i, 0, index), list))
            found = true;
    }
    if (found && hasChildren(index))
        return true;

    const QModelIndex sourceIndex = mapToSource(index);
    const QModelIndex sourceParent = sourceIndex.model() ? sourceIndex.parent() : QModelIndex();
    AcceptType type = NotAccepted;
    acceptsRow(sourceIndex.row(), sourceParent, &type);
    if (type == AcceptedDirectly) {
        list.append(index);
        return true;
    }
    return found;
}

} // namespace Tavlo
