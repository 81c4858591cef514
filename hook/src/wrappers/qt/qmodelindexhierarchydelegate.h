#ifndef WEXEL_QTWRAPPER_QMODELINDEXHIERARCHYDELEGATE_H
#define WEXEL_QTWRAPPER_QMODELINDEXHIERARCHYDELEGATE_H

#include "qobjectdelegate.h"

#include <QtCore/QModelIndex>

namespace Wexel {
namespace QtWrapper {

// The tree of items: the first cell of a row holds every cell of its child
// rows, numbered row by row; an item is named "item_<row>/<column>".
class QModelIndexHierarchyDelegate : public ObjectHierarchyDelegateBase
{
public:
    QModelIndexHierarchyDelegate();
    int numChildren(SharedPtr<Object> object) override;
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override;
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name) override;
    QString name(SharedPtr<Object> object) override;
    SharedPtr<Object> parent(SharedPtr<Object> object) override;
};

// The child's item object, with a copy of the parent's view data.
SharedPtr<Object> wrapChildModelIndex(SharedPtr<Object> parent, const QModelIndex &index);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QMODELINDEXHIERARCHYDELEGATE_H
