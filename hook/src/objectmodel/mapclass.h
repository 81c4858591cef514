#pragma once

#include "containerclass.h"

#include <QMap>
#include <QString>

#include <string>

namespace Wexel {

// "Wexel_Map": text keys, in ascending order, to objects.
class MapClass : public ContainerClass<QMap<QString, SharedPtr<Object>>, MapClass>
{
public:
    using Container = QMap<QString, SharedPtr<Object>>;
    static constexpr const char *ScriptName = "Wexel_Map";

    MapClass();

    static Argument mapClassArg(const std::string &name);
    static SharedPtr<Object> createRemoteObject(const Container &map);
    static Container unwrapRemoteObject(SharedPtr<Object> object);

    SharedPtr<Object> getProperty(SharedPtr<Object> object, const Property *property) const override;
    Method *createMethod(int index) const override;
    Property *createProperty(int index) const override;
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override;
};

} // namespace Wexel
