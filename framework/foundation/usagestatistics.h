#ifndef TAVLO_USAGESTATISTICS_H
#define TAVLO_USAGESTATISTICS_H

#include <QtCore/QString>

namespace Tavlo {

class Settings;

// Where the usage tracker reports to: the configuration's elements
// UsageStatisticsServer and UsageStatisticsToken, else what the build was
// configured with (empty by default, which keeps tracking off).
QString usageStatisticsServer(const Settings &settings);
QString usageStatisticsToken(const Settings &settings);

} // namespace Tavlo

#endif // TAVLO_USAGESTATISTICS_H
