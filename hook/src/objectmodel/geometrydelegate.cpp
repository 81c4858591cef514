#include "geometrydelegate.h"

namespace Wexel {

Rect<> GeometryDelegate::nativeGlobalBounds(SharedPtr<Object> object)
{
    return globalBounds(object);
}

Point<> GeometryDelegate::globalToRelative(SharedPtr<Object> object, int x, int y)
{
    const Rect<> b = globalBounds(object);
    return b.isValid() ? Point<>(x - b.x, y - b.y, -1) : Point<>();
}

Point<> GeometryDelegate::relativeToGlobal(SharedPtr<Object> object, int x, int y)
{
    const Rect<> b = globalBounds(object);
    return b.isValid() ? Point<>(x + b.x, y + b.y, -1) : Point<>();
}

Point<> GeometryDelegate::relativeToNative(SharedPtr<Object> object, int x, int y)
{
    return relativeToGlobal(object, x, y);
}

} // namespace Wexel
