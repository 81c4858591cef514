#include "qmodelindexhierarchydelegate.h"

#include "qtitemdelegate.h"

namespace Wexel {
namespace QtWrapper {

QModelIndexHierarchyDelegate::QModelIndexHierarchyDelegate()
    : ObjectHierarchyDelegateBase(QStringLiteral("QModelIndex"))
{
}

SharedPtr<Object> wrapChildModelIndex(SharedPtr<Object> parent, const QModelIndex &index)
{
    const AbstractViewData *data = viewDataOf(parent);
    return data && data->view() ? wrapQModelIndex(index, data->clone()) : wrapModelIndex(index);
}

int QModelIndexHierarchyDelegate::numChildren(SharedPtr<Object> object)
{
    const QModelIndex index = retrieveModelIndex(object);
    const QAbstractItemModel *model = index.model();
    if (!model || !model->hasChildren(index) || index.column() != 0)
        return 0;
    const int rows = model->rowCount(index);
    const int columns = model->columnCount(index);
    return rows < 0 || columns < 0 ? 0 : rows * columns;
}

SharedPtr<Object> QModelIndexHierarchyDelegate::child(SharedPtr<Object> object, int i)
{
    const QModelIndex index = retrieveModelIndex(object);
    const QAbstractItemModel *model = index.model();
    if (!model || !model->hasChildren(index))
        return SharedPtr<Object>();
    const int columns = model->columnCount(index);
    if (columns < 1)
        return SharedPtr<Object>();
    const QModelIndex found = model->index(i / columns, i % columns, index);
    if (!found.isValid() || found == index || found.parent() != index)
        return SharedPtr<Object>();
    return wrapChildModelIndex(object, found);
}

// Whatever stands before the last "_" is not read: cell_2/1 is item_2/1.
SharedPtr<Object> QModelIndexHierarchyDelegate::childByName(SharedPtr<Object> object, const QString &name)
{
    const QModelIndex index = retrieveModelIndex(object);
    const QAbstractItemModel *model = index.model();
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    if (!model || underscore < 0)
        return SharedPtr<Object>();
    const QString place = name.mid(underscore + 1);
    const qsizetype slash = place.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return SharedPtr<Object>();
    bool rowOk = false;
    bool columnOk = false;
    const int row = place.left(slash).toInt(&rowOk, 10);
    const int column = place.mid(slash + 1).toInt(&columnOk, 10);
    if (!rowOk || !columnOk || row < 0 || row >= model->rowCount(index) || column < 0
        || column >= model->columnCount(index))
        return SharedPtr<Object>();
    return wrapChildModelIndex(object, model->index(row, column, index));
}

SharedPtr<Object> QModelIndexHierarchyDelegate::objectByQualifiedName(SharedPtr<Object> object,
                                                                      const ObjectName &name)
{
    const AbstractViewData *data = viewDataOf(object);
    if (!object || object->isNull() || !data || !data->view())
        return SharedPtr<Object>();
    return data->child(retrieveModelIndex(object), name);
}

QString QModelIndexHierarchyDelegate::name(SharedPtr<Object> object)
{
    const QModelIndex index = retrieveModelIndex(object);
    return QStringLiteral("item_%1/%2").arg(index.row()).arg(index.column());
}

SharedPtr<Object> QModelIndexHierarchyDelegate::parent(SharedPtr<Object> object)
{
    const AbstractViewData *data = viewDataOf(object);
    if (!data || !data->view())
        return SharedPtr<Object>();
    return data->parent(retrieveModelIndex(object));
}

} // namespace QtWrapper
} // namespace Wexel
