#pragma once

#include "delegate.h"
#include "object.h"

namespace Wexel {

class Class;

// Casts to and from classes that the delegate's class does not own.
class CastDelegate : public Delegate
{
public:
    static constexpr Type DelegateKind = Cast;
    explicit CastDelegate(const QString &className) : Delegate(className, Cast) {}

    virtual bool canCastTo(const Class *target) = 0;
    virtual bool canCastFrom(const Class *source) = 0;
    virtual SharedPtr<Object> castTo(SharedPtr<Object> object, const Class *target) = 0;
    virtual SharedPtr<Object> castFrom(SharedPtr<Object> object, const Class *source) = 0;
};

} // namespace Wexel
