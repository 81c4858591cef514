#include "qmodelindexcomparisondelegate.h"

#include "modelindexobject.h"

namespace Wexel {
namespace QtWrapper {

QModelIndexComparisonDelegate::QModelIndexComparisonDelegate() : ComparisonDelegate(QStringLiteral("QModelIndex")) {}

bool QModelIndexComparisonDelegate::compare(SharedPtr<Object> a, SharedPtr<Object> b)
{
    return retrieveModelIndex(a) == retrieveModelIndex(b);
}

bool QModelIndexComparisonDelegate::sameObjects(SharedPtr<Object> a, SharedPtr<Object> b)
{
    return compare(a, b);
}

} // namespace QtWrapper
} // namespace Wexel
