#pragma once

#include "delegate.h"
#include "object.h"

namespace Wexel {

class Class;
class Method;

// Methods a class gets from outside its own declaration.
class StaticMethodDelegate : public Delegate
{
public:
    static constexpr Type DelegateKind = StaticMethod;
    explicit StaticMethodDelegate(const QString &className) : Delegate(className, StaticMethod) {}

    virtual int numMethods() = 0;
    virtual Method *createMethod(const Class *owner, int own, int index) = 0;
    virtual SharedPtr<Object> invoke(const Class *owner, int index, void *data, void **args,
                                     const Class *returnType) = 0;
};

} // namespace Wexel
