#pragma once

#include "containerclass.h"

#include <QList>
#include <QString>

#include <string>
#include <vector>

namespace Wexel {

// "Wexel_Array": an ordered array of objects.
class ArrayClass : public ContainerClass<std::vector<SharedPtr<Object>>, ArrayClass>
{
public:
    using Container = std::vector<SharedPtr<Object>>;
    static constexpr const char *ScriptName = "Wexel_Array";

    ArrayClass();

    static Argument arrayClassArg(const std::string &name);
    static SharedPtr<Object> createRemoteObject(const Container &elements);
    static Container unwrapRemoteObject(SharedPtr<Object> object);

    SharedPtr<Object> getProperty(SharedPtr<Object> object, const Property *property) const override;
    Method *createMethod(int index) const override;
    Property *createProperty(int index) const override;
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override;
};

SharedPtr<Object> wrap(const QList<QString> &strings);
void unwrap(SharedPtr<Object> object, QList<QString> *out);

} // namespace Wexel
