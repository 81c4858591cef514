#include "objecthierarchydelegate.h"

#include "inspector.h"

namespace Wexel {

namespace {
// Depth first, pre-order: the first root whose child is the object.
SharedPtr<Object> parentBelow(SharedPtr<Object> root, SharedPtr<Object> object)
{
    const ObjectList children = root->children();
    for (const SharedPtr<Object> &c : children) {
        if (!c)
            continue;
        if (object->sameAs(c))
            return root;
        if (SharedPtr<Object> found = parentBelow(c, object))
            return found;
    }
    return SharedPtr<Object>();
}
}

SharedPtr<Object> ObjectHierarchyDelegate::objectByQualifiedName(SharedPtr<Object>, const ObjectName &)
{
    return SharedPtr<Object>();
}

ObjectList ObjectHierarchyDelegate::children(SharedPtr<Object> object)
{
    ObjectList list;
    const int n = numChildren(object);
    for (int i = 0; i < n; ++i) {
        if (SharedPtr<Object> c = child(object, i))
            list.push_back(c);
    }
    return list;
}

SharedPtr<Object> ObjectHierarchyDelegate::parent(SharedPtr<Object> object)
{
    if (!object || object->isNull())
        return SharedPtr<Object>();
    const ObjectList tops = Inspector::self()->objects();
    for (const SharedPtr<Object> &top : tops) {
        if (!top)
            continue;
        if (object->sameAs(top))
            return SharedPtr<Object>();
        if (SharedPtr<Object> found = parentBelow(top, object))
            return found;
    }
    return SharedPtr<Object>();
}

} // namespace Wexel
