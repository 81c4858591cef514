#pragma once

#include "delegate.h"
#include "object.h"

namespace Wexel {

class ComparisonDelegate : public Delegate
{
public:
    static constexpr Type DelegateKind = Comparison;
    explicit ComparisonDelegate(const QString &className) : Delegate(className, Comparison) {}

    virtual bool compare(SharedPtr<Object> a, SharedPtr<Object> b) = 0;
    virtual bool sameObjects(SharedPtr<Object> a, SharedPtr<Object> b) = 0;
};

} // namespace Wexel
