#ifndef WEXEL_QTWRAPPER_TREECHILDSTANDIN_H
#define WEXEL_QTWRAPPER_TREECHILDSTANDIN_H

// STAND-IN for the tree view's lookup of an item's child by name, which
// belongs to the item-view hierarchy delegates; dropped when they land.

#include "object.h"

#include <QtCore/QModelIndex>

namespace Wexel {

class ObjectName;

namespace QtWrapper {

// Always null here.
SharedPtr<Object> treeChildByObjectName(SharedPtr<Object> view, const QModelIndex &parent, const ObjectName &name);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_TREECHILDSTANDIN_H
