#pragma once

#include "class.h"

namespace Wexel {

class Namespace;

// An area in native screen pixels; valid when neither extent is negative.
struct ScreenRectangle
{
    ScreenRectangle() = default;
    ScreenRectangle(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
    bool isValid() const { return width >= 0 && height >= 0; }

    int x = -1;
    int y = -1;
    int width = -1;
    int height = -1;
};

// The script class "ScreenRectangle" of "UiTypes"; its objects own a heap
// rectangle.
class ScreenRectangle_class : public Class
{
public:
    explicit ScreenRectangle_class(Namespace *ns);
    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
};

// Looked up each time, so that it follows the inspector's namespace.
const Class *objectModelScreenRectangleClass();
SharedPtr<Object> wrapScreenRectangle(const ScreenRectangle &rectangle);
// The caller makes sure the object is a non-null rectangle.
ScreenRectangle unwrapScreenRectangle(SharedPtr<Object> object);

} // namespace Wexel
