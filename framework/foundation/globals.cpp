#include "globals.h"

namespace Tavlo {

Q_LOGGING_CATEGORY(lcServer, "tavlo.server", QtDebugMsg)
Q_LOGGING_CATEGORY(lcInstallerInstallLog, "tavlo.installer.installlog", QtDebugMsg)
Q_LOGGING_CATEGORY(lcProgressIndicator, "tavlo.progress.indicator", QtDebugMsg)
Q_LOGGING_CATEGORY(lcDeveloperBuild, "tavlo.developer.build", QtDebugMsg)

QStringList loggingCategories()
{
    static const QStringList names = {
        QStringLiteral("tavlo.installer.installlog"),
        QStringLiteral("tavlo.server"),
        QStringLiteral("tavlo.developer.build"),
        QStringLiteral("js"),
    };
    return names;
}

} // namespace Tavlo
