#include "globals.h"

namespace Tavlo {

Q_LOGGING_CATEGORY(lcServer, "tavlo.server", QtDebugMsg)
Q_LOGGING_CATEGORY(lcInstallerInstallLog, "tavlo.installer.installlog", QtDebugMsg)
Q_LOGGING_CATEGORY(lcProgressIndicator, "tavlo.progress.indicator", QtDebugMsg)
Q_LOGGING_CATEGORY(lcDeveloperBuild, "tavlo.developer.build", QtDebugMsg)

QStringList loggingCategories()
{
    static const QStringList names = {
        QLatin1String(lcInstallerInstallLog().categoryName()),
        QLatin1String(lcServer().categoryName()),
        QLatin1String(lcDeveloperBuild().categoryName()),
        QStringLiteral("js"),
    };
    return names;
}

} // namespace Tavlo
