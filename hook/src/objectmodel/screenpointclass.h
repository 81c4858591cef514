#pragma once

#include "class.h"

namespace Wexel {

class Namespace;

// A position in native screen pixels.
struct ScreenPoint
{
    ScreenPoint() = default;
    ScreenPoint(int x, int y) : x(x), y(y) {}

    int x = 0;
    int y = 0;
};

// The script class "ScreenPoint" of "UiTypes"; its objects own a heap point.
class ScreenPointClass : public Class
{
public:
    explicit ScreenPointClass(Namespace *ns);
    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    Constructor *createConstructor(int index) const override;
    Property *createProperty(int index) const override;
    bool setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value,
                     const Property *property) const override;
    SharedPtr<Object> getProperty(int index, SharedPtr<Object> object, const Property *property) const override;
    SharedPtr<Object> construct(int index, const ObjectList &args, const Constructor *constructor) const override;

    using Class::construct;
    using Class::getProperty;
    using Class::setProperty;
};

// Looked up each time, so that it follows the inspector's namespace.
const Class *screenPointClass();
SharedPtr<Object> wrapScreenPoint(const ScreenPoint &point);
// The caller makes sure the object is a non-null point.
ScreenPoint unwrapScreenPoint(SharedPtr<Object> object);

} // namespace Wexel
