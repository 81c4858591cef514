#include "updateoperationfactory.h"

#include "updateoperation.h"

namespace LumoUpdater {

UpdateOperationFactory &UpdateOperationFactory::instance()
{
    static UpdateOperationFactory instance;
    return instance;
}

UpdateOperationFactory::UpdateOperationFactory()
{
}

} // namespace LumoUpdater
