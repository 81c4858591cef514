/*
 * Records the user's decision on usage statistics and carries it to three places: the settings of
 * two applications, a value in the core, and the tracker. An explicit answer to the question ends
 * in statisticsCollectionChanged(), which serves the three in that order. publishOrAsk() reads the
 * stored decision first and asks only when it finds neither of the two known values. The core is
 * held by a guarded pointer, which reads null once the core is destroyed.
 */
#include "telemetryconsent.h"

#include "globalsettingsoperation.h"
#include "messageboxhandler.h"
#include "ovalotrackerconfigurator.h"
#include "packagemanagercore.h"
#include "qsettingswrapper.h"
#include "settings.h"
#include "telemetrystrings.h"
#include "usagestatistics.h"

using namespace Tavlo;

TelemetryConsent::TelemetryConsent(PackageManagerCore *core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
}

TelemetryConsent::~TelemetryConsent() = default;

QString TelemetryConsent::statisticsCollectionKey()
{
    // The decision is the user's: read here, not in the elevated-rights
    // server, whose home is another user's.
    QSettingsWrapper settings{ QLatin1String(TelemetryStrings::ORGANIZATION),
                               QLatin1String(TelemetryStrings::TOOLS_APPLICATION) };
    settings.setLocalOnly(true);
    // A missing key gives an empty string, which publishOrAsk() takes for an open question.
    return settings.value(QLatin1String(TelemetryStrings::COLLECTION_MODE_KEY)).toString();
}

void TelemetryConsent::writeTelemetrySettings(const QString &application, bool enabled)
{
    // Performed at once and kept out of every operation list: no
    // uninstallation takes the decision back. Written by this process, into
    // the user's settings, also under elevated rights.
    GlobalSettingsOperation operation(m_core);
    operation.setLocalOnly(true);
    operation.setArguments({ QLatin1String(TelemetryStrings::ORGANIZATION), application,
                             QLatin1String(TelemetryStrings::COLLECTION_MODE_KEY),
                             QLatin1String(enabled ? TelemetryStrings::STATISTICS_VALUE_ENABLED
                                                   : TelemetryStrings::STATISTICS_VALUE_DISABLED) });
    operation.performOperation();
}

void TelemetryConsent::statisticsCollectionChanged(bool enabled)
{
    // Stored before the core is looked at, so the decision is written even when there is no core
    // to publish it to.
    writeTelemetrySettings(QLatin1String(TelemetryStrings::TOOLS_APPLICATION), enabled);
    writeTelemetrySettings(QLatin1String(TelemetryStrings::CREATOR_APPLICATION), enabled);
    if (!m_core)
        return;
    // Published as the text "true" or "false", not as a bool.
    m_core->setValue(QLatin1String(TelemetryStrings::APPROVED_VALUE),
                     enabled ? QStringLiteral("true") : QStringLiteral("false"));
    // A command-line run ends here and gets no tracker.
    if (m_core->isCommandLineInstance())
        return;
    if (enabled) {
        // Built on the first consent, with the server and token of that moment; later consents
        // reuse it. A refusal before any consent leaves it null.
        if (!m_configurator) {
            m_configurator = std::make_unique<OvaloTrackerConfigurator>(
                usageStatisticsServer(m_core->settings()), usageStatisticsToken(m_core->settings()));
        }
        m_configurator->enableTracking(true);
    } else if (m_configurator) {
        m_configurator->enableTracking(false);
    }
}

void TelemetryConsent::statisticsCollectionQuery()
{
    // The arg() with three texts fills all places in one pass, so a percent sign inside the URL is
    // not taken for a placeholder.
    const QString body = QStringLiteral("%1 %2 %3").arg(TelemetryStrings::consentParagraph(),
        QStringLiteral("How the publisher handles the data is told in its privacy statement: "),
        QLatin1String(TelemetryStrings::PRIVACY_POLICY_URL) + QLatin1Char('.'));
    MessageBoxHandler *handler = MessageBoxHandler::instance();
    const QMessageBox::StandardButton answer = MessageBoxHandler::question(
        MessageBoxHandler::currentBestSuitParent(), QLatin1String("telemetry-question"),
        QCoreApplication::translate("TelemetryStrings", "Contribute to Brenvo Development"), body,
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // Has to come after question(), as it tells about the last answer given.
    if (!handler->lastAnswerExplicit()) {
        if (m_core)
            m_core->setValue(QLatin1String(TelemetryStrings::APPROVED_VALUE), QStringLiteral("false"));
        return;
    }
    statisticsCollectionChanged(answer == QMessageBox::Yes);
}

void TelemetryConsent::publishOrAsk()
{
    if (!m_core || !collectorConfigured())
        return;
    const QString stored = statisticsCollectionKey();
    // Only an exact match counts as decided; any other text leads to the question. A known
    // decision is just published here: the settings are not rewritten and the tracker is not
    // touched.
    if (stored == QLatin1String(TelemetryStrings::STATISTICS_VALUE_ENABLED)
        || stored == QLatin1String(TelemetryStrings::STATISTICS_VALUE_DISABLED)) {
        m_core->setValue(QLatin1String(TelemetryStrings::APPROVED_VALUE),
                         stored == QLatin1String(TelemetryStrings::STATISTICS_VALUE_ENABLED)
                             ? QStringLiteral("true") : QStringLiteral("false"));
        return;
    }
    statisticsCollectionQuery();
}

bool TelemetryConsent::collectorConfigured() const
{
    // The null test comes first, so settings() is not reached without a core. An empty server or
    // an empty token is each enough for false.
    return m_core && !usageStatisticsServer(m_core->settings()).isEmpty()
        && !usageStatisticsToken(m_core->settings()).isEmpty();
}

OvaloTrackerConfigurator *TelemetryConsent::trackerConfigurator() const
{
    return m_configurator.get();
}

PackageManagerCore *TelemetryConsent::core() const
{
    return m_core;
}
