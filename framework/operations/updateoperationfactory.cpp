#include "updateoperationfactory.h"

#include "appendfileoperation.h"
#include "copyoperation.h"
#include "deleteoperation.h"
#include "mkdiroperation.h"
#include "moveoperation.h"
#include "prependfileoperation.h"
#include "rmdiroperation.h"

namespace LumoUpdater {

UpdateOperationFactory &UpdateOperationFactory::instance()
{
    static UpdateOperationFactory instance;
    return instance;
}

UpdateOperationFactory::UpdateOperationFactory()
{
    registerProduct<CopyOperation>(QStringLiteral("Copy"));
    registerProduct<MoveOperation>(QStringLiteral("Move"));
    registerProduct<DeleteOperation>(QStringLiteral("Delete"));
    registerProduct<MkdirOperation>(QStringLiteral("Mkdir"));
    registerProduct<RmdirOperation>(QStringLiteral("Rmdir"));
    registerProduct<AppendFileOperation>(QStringLiteral("AppendFile"));
    registerProduct<PrependFileOperation>(QStringLiteral("PrependFile"));
}

} // namespace LumoUpdater
