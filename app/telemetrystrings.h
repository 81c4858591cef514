#ifndef TAVLO_TELEMETRYSTRINGS_H
#define TAVLO_TELEMETRYSTRINGS_H

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

// The stored usage-statistics decision, shared with the other tools of the
// family, and the texts that ask for it.
namespace TelemetryStrings {

inline constexpr char STATISTICS_VALUE_ENABLED[] = "DetailedUsageStatistics";
inline constexpr char STATISTICS_VALUE_DISABLED[] = "UsageStatisticsDisabled";
inline constexpr char ORGANIZATION[] = "BrenvoProject";
inline constexpr char TOOLS_APPLICATION[] = "UserFeedback.BrenvoTools";
inline constexpr char CREATOR_APPLICATION[] = "UserFeedback.BrenvoCreator";
inline constexpr char COLLECTION_MODE_KEY[] = "UserFeedback/StatisticsCollectionMode";
inline constexpr char APPROVED_VALUE[] = "TelemetryPluginApproved";
inline constexpr char PRIVACY_POLICY_URL[] = TAVLO_PRIVACY_POLICY_URL;

inline QString consentParagraph()
{
    return QCoreApplication::translate("TelemetryStrings",
        "Help us improve Brenvo by allowing tracking of pseudonymous usage data in this installer "
        "and the tools of its family. You can turn off tracking at any time in those tools.");
}

} // namespace TelemetryStrings

#endif // TAVLO_TELEMETRYSTRINGS_H
