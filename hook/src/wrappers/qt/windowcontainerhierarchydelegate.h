#ifndef WEXEL_QTWRAPPER_WINDOWCONTAINERHIERARCHYDELEGATE_H
#define WEXEL_QTWRAPPER_WINDOWCONTAINERHIERARCHYDELEGATE_H

#include "objecthierarchydelegate.h"

namespace Wexel {
namespace QtWrapper {

// A window container's embedded window is its last child, found by name
// before the QObject children and searched first for qualified names;
// everything else is the QObject hierarchy's answer.
class WindowContainerHierarchyDelegate : public ObjectHierarchyDelegate
{
public:
    WindowContainerHierarchyDelegate();
    ~WindowContainerHierarchyDelegate() override;

    int numChildren(SharedPtr<Object> object) override;
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override;
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name) override;
    QString name(SharedPtr<Object> object) override;
    QString qualifiedName(SharedPtr<Object> object) override;
    ObjectList children(SharedPtr<Object> object) override;
    SharedPtr<Object> parent(SharedPtr<Object> object) override;
    int wrapperType() override;

private:
    ObjectHierarchyDelegate *m_qobjectDelegate;
};

// Made after the QObject hierarchy exists.
void initQWindowContainerDelegates();
// The container's embedded window, asked afresh; null for none.
SharedPtr<Object> getContainedChildWindowObject(SharedPtr<Object> container);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_WINDOWCONTAINERHIERARCHYDELEGATE_H
