/*
 * Answers the tree view's child-by-name lookup with a null object, whatever the arguments.
 */
#include "treechildstandin.h"

namespace Wexel {
namespace QtWrapper {

SharedPtr<Object> treeChildByObjectName(SharedPtr<Object>, const QModelIndex &, const ObjectName &)
{
    return SharedPtr<Object>();
}

} // namespace QtWrapper
} // namespace Wexel
