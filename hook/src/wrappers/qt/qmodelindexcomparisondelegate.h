#ifndef WEXEL_QTWRAPPER_QMODELINDEXCOMPARISONDELEGATE_H
#define WEXEL_QTWRAPPER_QMODELINDEXCOMPARISONDELEGATE_H

#include "comparisondelegate.h"

namespace Wexel {
namespace QtWrapper {

// Two items are equal when their indexes are: the same cell of one model.
class QModelIndexComparisonDelegate : public ComparisonDelegate
{
public:
    QModelIndexComparisonDelegate();
    bool compare(SharedPtr<Object> a, SharedPtr<Object> b) override;
    bool sameObjects(SharedPtr<Object> a, SharedPtr<Object> b) override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QMODELINDEXCOMPARISONDELEGATE_H
