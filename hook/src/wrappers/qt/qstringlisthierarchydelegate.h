#ifndef WEXEL_QSTRINGLISTHIERARCHYDELEGATE_H
#define WEXEL_QSTRINGLISTHIERARCHYDELEGATE_H

// A string list's strings as its children, named by their position.

#include "objecthierarchydelegate.h"

namespace Wexel {
namespace QtWrapper {

class QStringListHierarchyDelegate : public ObjectHierarchyDelegate
{
public:
    QStringListHierarchyDelegate() : ObjectHierarchyDelegate(QStringLiteral("QStringList")) {}
    int numChildren(SharedPtr<Object> object) override;
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override;
    QString name(SharedPtr<Object> object) override;
    QString qualifiedName(SharedPtr<Object> object) override;
    int wrapperType() override { return 5; }
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QSTRINGLISTHIERARCHYDELEGATE_H
