#pragma once

#include "class.h"
#include "datetime.h"

namespace Wexel {

class Namespace;

// "UiTypes::DateTime": objects hold their own heap copy of a DateTime.
class DateTime_class : public Class
{
public:
    explicit DateTime_class(Namespace *ns);
    ~DateTime_class() override;

    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    bool canConvertTo(const Class *target, bool fromPointer, bool toPointer,
                      void **converter = nullptr) const override;
    SharedPtr<Object> convertTo(SharedPtr<Object> object, const Class *target, bool toPointer) const override;
    bool compare(SharedPtr<Object> a, SharedPtr<Object> b) const override;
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

// Looked up anew on every call: "DateTime" in the namespace "UiTypes".
const Class *objectModelDateTimeClass();
// A new object holding a copy of the value.
SharedPtr<Object> wrapDateTime(const DateTime &value);

} // namespace Wexel
