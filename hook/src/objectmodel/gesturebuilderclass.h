#pragma once

#include "class.h"

#include <QString>

#include <optional>

namespace Wexel {

class Namespace;
class TouchBuilder;

// "GestureBuilder": scripts add strokes and their movements, build them
// into gestures, edit and write those. Each object owns its TouchBuilder;
// the chaining methods return the object they were called on.
class GestureBuilderClass : public Class
{
public:
    explicit GestureBuilderClass(Namespace *ns);
    ~GestureBuilderClass() override;

    void deleteObjectData(void *data, const ObjectAttribute &attribute) const override;
    Constructor *createConstructor(int index) const override;
    Method *createMethod(int index) const override;
    Property *createProperty(int index) const override;
    Enum *createEnum(int index) const override;
    SharedPtr<Object> getProperty(int index, SharedPtr<Object> object, const Property *property) const override;
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override;
    SharedPtr<Object> construct(int index, const ObjectList &args, const Constructor *constructor) const override;

    using Class::construct;
    using Class::getProperty;
    using Class::invoke;
};

// A new stroke of the builder from the time and position, with the
// pressure and size when given; false with the reason otherwise.
bool addStroke(TouchBuilder *builder, int time, float x, float y, QString *error,
               std::optional<double> pressure = std::nullopt, std::optional<double> size = std::nullopt);

} // namespace Wexel
