#pragma once

#include "delegate.h"
#include "object.h"
#include "point.h"
#include "rect.h"

namespace Wexel {

// Where objects of a class are on screen.
class GeometryDelegate : public Delegate
{
public:
    static constexpr Type DelegateKind = Geometry;
    explicit GeometryDelegate(const QString &className) : Delegate(className, Geometry) {}

    virtual Rect<> globalBounds(SharedPtr<Object> object) = 0;
    virtual Rect<> nativeGlobalBounds(SharedPtr<Object> object);
    virtual Point<> globalToRelative(SharedPtr<Object> object, int x, int y);
    virtual Point<> relativeToGlobal(SharedPtr<Object> object, int x, int y);
    virtual Point<> relativeToNative(SharedPtr<Object> object, int x, int y);
    virtual SharedPtr<Object> childAt(SharedPtr<Object> object, int x, int y) = 0;
    virtual SharedPtr<Object> focusProxy(SharedPtr<Object> object) = 0;
};

} // namespace Wexel
