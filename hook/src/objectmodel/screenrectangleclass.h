#pragma once

#include "class.h"
#include "screenpointclass.h"

namespace Wexel {

class Namespace;

// An area in native screen pixels; valid when neither extent is negative.
struct ScreenRectangle
{
    ScreenRectangle() = default;
    ScreenRectangle(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
    bool isValid() const { return width >= 0 && height >= 0; }
    // x + width / 2 and y + height / 2; (0, 0) for an invalid rectangle.
    ScreenPoint center() const
    {
        return isValid() ? ScreenPoint(x + width / 2, y + height / 2) : ScreenPoint(0, 0);
    }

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
    Constructor *createConstructor(int index) const override;
    Method *createMethod(int index) const override;
    Property *createProperty(int index) const override;
    bool setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value,
                     const Property *property) const override;
    SharedPtr<Object> getProperty(int index, SharedPtr<Object> object, const Property *property) const override;
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override;
    SharedPtr<Object> construct(int index, const ObjectList &args, const Constructor *constructor) const override;

    using Class::construct;
    using Class::getProperty;
    using Class::invoke;
    using Class::setProperty;
};

// Looked up each time, so that it follows the inspector's namespace.
const Class *objectModelScreenRectangleClass();
SharedPtr<Object> wrapScreenRectangle(const ScreenRectangle &rectangle);
// The caller makes sure the object is a non-null rectangle.
ScreenRectangle unwrapScreenRectangle(SharedPtr<Object> object);

} // namespace Wexel
