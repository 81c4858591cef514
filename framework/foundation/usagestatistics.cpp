#include "usagestatistics.h"

#include "settings.h"

namespace Tavlo {

QString usageStatisticsServer(const Settings &settings)
{
    return settings.value(QStringLiteral("UsageStatisticsServer"),
                          QStringLiteral(TAVLO_USAGE_STATISTICS_SERVER)).toString();
}

QString usageStatisticsToken(const Settings &settings)
{
    return settings.value(QStringLiteral("UsageStatisticsToken"),
                          QStringLiteral(TAVLO_USAGE_STATISTICS_TOKEN)).toString();
}

} // namespace Tavlo
