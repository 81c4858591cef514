#pragma once

#include "delegate.h"
#include "object.h"

namespace Wexel {

class ObjectName;

// How objects of a class form a tree. For the null object a top-level
// delegate answers with its top-level objects.
class ObjectHierarchyDelegate : public Delegate
{
public:
    static constexpr Type DelegateKind = Hierarchy;
    explicit ObjectHierarchyDelegate(const QString &className) : Delegate(className, Hierarchy) {}

    virtual int numChildren(SharedPtr<Object> object) = 0;
    virtual SharedPtr<Object> child(SharedPtr<Object> object, int i) = 0;
    virtual SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) = 0;
    virtual SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name);
    virtual QString name(SharedPtr<Object> object) = 0;
    virtual QString qualifiedName(SharedPtr<Object> object) = 0;
    virtual ObjectList children(SharedPtr<Object> object);
    virtual SharedPtr<Object> parent(SharedPtr<Object> object);
    virtual int wrapperType() = 0;
};

} // namespace Wexel
