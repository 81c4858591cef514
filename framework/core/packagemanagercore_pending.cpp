// The members whose behaviour later work fills. Each one answers honestly in
// the meantime: an empty result, false, or a Failure status with a text that
// says the feature is not available yet. None of them pretends success.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "errors.h"
#include "localpackagehub.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

namespace {

QString notAvailableText(const char *feature)
{
    return QCoreApplication::translate("Tavlo::PackageManagerCore", "%1 is not available yet.")
        .arg(QLatin1String(feature));
}

} // namespace

void PackageManagerCorePrivate::reportNotAvailable(const char *feature)
{
    setStatus(PackageManagerCore::Failure, notAvailableText(feature));
}

void PackageManagerCore::writeMaintenanceConfigFiles()
{
    d_func()->writeMaintenanceConfigFiles();
}

bool PackageManagerCorePrivate::runOfflineGenerator()
{
    reportNotAvailable("The offline installer generation");
    return false;
}

PackageManagerCore::Status PackageManagerCore::createOfflineInstaller(const QStringList &, HybridInstaller)
{
    d_func()->reportNotAvailable("Creating an offline installer");
    return status();
}

} // namespace Tavlo
