#pragma once

#include "delegate.h"

namespace Wexel {

class PropertyDeclaration;

// Properties a class gets from outside its own declaration.
class StaticPropertyDelegate : public Delegate
{
public:
    static constexpr Type DelegateKind = StaticProperty;
    explicit StaticPropertyDelegate(const QString &className) : Delegate(className, StaticProperty) {}

    virtual int numProperties() = 0;
    virtual const PropertyDeclaration *propertyDeclaration(int i) = 0;
};

} // namespace Wexel
