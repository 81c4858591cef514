#include "ovalotrackerconfigurator.h"

#include "globals.h"
#include "qovaloconfiguration.h"

OvaloTrackerConfigurator::OvaloTrackerConfigurator(const QString &server, const QString &token)
{
    QOvaloConfiguration *configuration = tracker.configuration();
    configuration->setServer(server);
    configuration->setToken(token);
    configuration->setPlatform(QStringLiteral("app"));
    configuration->setAppBuild(QStringLiteral(TAVLO_TRACKER_VERSION));
    configuration->setEvents(events());
    configuration->setSyncInterval(5);
    configuration->setBatchSize(100);
    configuration->setRemoteConfig(true);
    configuration->setStorageType(QString());
    startTracking();
}

QStringList OvaloTrackerConfigurator::events() const
{
    return QStringLiteral("MouseButtonRelease Quit").split(QLatin1Char(' '));
}

void OvaloTrackerConfigurator::enableTracking(bool enable)
{
    if (enable == enabled)
        return;
    enabled = enable;
    qCDebug(Tavlo::lcDeveloperBuild).nospace() << "Enable tracking: " << enable;
    tracker.setEnabled(enable);
}

void OvaloTrackerConfigurator::startTracking()
{
    qCDebug(Tavlo::lcDeveloperBuild) << "Start a tracking session";
    tracker.startNewSession();
    enableTracking(true);
}

void OvaloTrackerConfigurator::transition(const QString &page) const
{
    if (!enabled)
        return;
    qCDebug(Tavlo::lcDeveloperBuild).noquote().nospace() << "Tracking transition " << page;
    tracker.transition(page);
}

void OvaloTrackerConfigurator::componentSelected(const QString &component)
{
    if (!enabled)
        return;
    qCDebug(Tavlo::lcDeveloperBuild).noquote().nospace() << "Tracking component " << component;
    tracker.interaction(component, QStringLiteral("selected"), 1, QString());
}

void OvaloTrackerConfigurator::interaction(const QString &name, const QString &key, double value,
                                           const QString &text) const
{
    if (!enabled)
        return;
    qCDebug(Tavlo::lcDeveloperBuild).noquote().nospace()
        << "Tracking interaction " << name << " key: " << key << " value: " << value;
    tracker.interaction(name, key, value, text);
}
