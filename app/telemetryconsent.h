#ifndef TAVLO_TELEMETRYCONSENT_H
#define TAVLO_TELEMETRYCONSENT_H

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

class OvaloTrackerConfigurator;

namespace Tavlo {
class PackageManagerCore;
}

// The user's decision on usage statistics: stored where the other tools of
// the family read it, published to scripts as "TelemetryPluginApproved", and
// in a graphical run switching the installer's tracker on or off.
class TelemetryConsent : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TelemetryConsent)

public:
    explicit TelemetryConsent(Tavlo::PackageManagerCore *core, QObject *parent = nullptr);
    ~TelemetryConsent() override;

    // The stored decision, empty when there is none.
    static QString statisticsCollectionKey();
    void writeTelemetrySettings(const QString &application, bool enabled);
    void statisticsCollectionChanged(bool enabled);
    // Asks "telemetry-question". Only an answer given to this question
    // decides; a blanket answer or none at all stores nothing, and the
    // value reads "false".
    void statisticsCollectionQuery();
    // Before a headless installation: a stored decision is published, an
    // open one asked for, when the installer names a collector.
    void publishOrAsk();
    // Whether the installer names a collector (address and token): without
    // one the question is never asked.
    bool collectorConfigured() const;
    // Null until consent was first given in a graphical run.
    OvaloTrackerConfigurator *trackerConfigurator() const;
    Tavlo::PackageManagerCore *core() const;

private:
    QPointer<Tavlo::PackageManagerCore> m_core;
    std::unique_ptr<OvaloTrackerConfigurator> m_configurator;
};

#endif // TAVLO_TELEMETRYCONSENT_H
