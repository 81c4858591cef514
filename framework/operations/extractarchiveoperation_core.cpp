#include "extractarchiveoperation_p.h"

#ifdef TAVLO_OPERATIONS_USE_CORE
#include "packagemanagercore.h"
#endif

namespace Tavlo {
namespace CoreAccess {

#ifdef TAVLO_OPERATIONS_USE_CORE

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

QMetaObject::Connection connectStatus(PackageManagerCore *core,
                                      const std::shared_ptr<ExtractCancelState> &state)
{
    // Direct: the state is thread-safe and reaches the handler between two
    // entries even while the extraction thread waits for a file guard.
    return QObject::connect(core, &PackageManagerCore::statusChanged,
                            [state](PackageManagerCore::Status status) {
                                if (status == PackageManagerCore::Failure
                                    || status == PackageManagerCore::Canceled) {
                                    state->cancel();
                                }
                            });
}

#else

// Built before the core's library: no core can have been handed in.
QString targetDir(PackageManagerCore *) { return QString(); }
bool hasAdminRights(PackageManagerCore *) { return false; }
QString toolPath(PackageManagerCore *) { return QString(); }
QMetaObject::Connection connectStatus(PackageManagerCore *,
                                      const std::shared_ptr<ExtractCancelState> &)
{
    return QMetaObject::Connection();
}

#endif

} // namespace CoreAccess
} // namespace Tavlo
