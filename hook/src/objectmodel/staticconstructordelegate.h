#pragma once

#include "delegate.h"
#include "object.h"

namespace Wexel {

class Class;
class Constructor;

// Constructors a class gets from outside its own declaration.
class StaticConstructorDelegate : public Delegate
{
public:
    static constexpr Type DelegateKind = StaticConstructor;
    explicit StaticConstructorDelegate(const QString &className) : Delegate(className, StaticConstructor) {}

    virtual int numConstructors() = 0;
    virtual Constructor *createConstructor(const Class *owner, int own, int index) = 0;
    virtual SharedPtr<Object> construct(const Class *owner, int index, void **args) = 0;
};

} // namespace Wexel
