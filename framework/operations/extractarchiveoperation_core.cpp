#include "extractarchiveoperation_p.h"

#if __has_include("packagemanagercore.h")
#include "packagemanagercore.h"
#define TAVLO_HAS_CORE 1
#else
#define TAVLO_HAS_CORE 0
#endif

namespace Tavlo {
namespace CoreAccess {

#if TAVLO_HAS_CORE

QString targetDir(PackageManagerCore *core)
{
    return core->value(QStringLiteral("TargetDir"));
}

bool hasAdminRights(PackageManagerCore *core)
{
    return core->hasAdminRights();
}

QString toolPath(PackageManagerCore *core)
{
    return PackageManagerCore::toNativeSeparators(core->replaceVariables(core->tavloBaseBinary()));
}

void connectStatus(PackageManagerCore *core, ExtractArchiveOperation::Worker *worker)
{
    QObject::connect(core, &PackageManagerCore::statusChanged, worker,
                     [worker](PackageManagerCore::Status status) {
                         worker->onStatusChanged(int(status));
                     });
}

#else

// Built before the core's library: no core can have been handed in.
QString targetDir(PackageManagerCore *) { return QString(); }
bool hasAdminRights(PackageManagerCore *) { return false; }
QString toolPath(PackageManagerCore *) { return QString(); }
void connectStatus(PackageManagerCore *, ExtractArchiveOperation::Worker *) {}

#endif

} // namespace CoreAccess
} // namespace Tavlo
