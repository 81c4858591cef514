#include "wizardusageevents.h"

#include "component.h"
#include "ovalotrackerconfigurator.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "repository.h"
#include "settings.h"
#include "telemetryconsent.h"
#include "telemetrystrings.h"

#include <QtCore/QUrl>

using namespace Tavlo;

WizardUsageEvents::WizardUsageEvents(TelemetryConsent *consent, QObject *parent)
    : QObject(parent)
    , m_consent(consent)
{
}

bool WizardUsageEvents::isOwnRepository(const QUrl &url, const QStringList &domains)
{
    // By host: a path or a query naming a domain makes no repository ours.
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    for (const QString &domain : domains) {
        if (domain.isEmpty())
            continue;
        if (host == domain || host.endsWith(QLatin1Char('.') + domain))
            return true;
    }
    return false;
}

QStringList WizardUsageEvents::ownDomains() const
{
    QStringList domains;
    PackageManagerCore *core = m_consent->core();
    if (!core)
        return domains;
    const QSet<Repository> repositories = core->settings().defaultRepositories();
    for (const Repository &repository : repositories) {
        const QString host = repository.url().host().toLower();
        if (!host.isEmpty() && !domains.contains(host))
            domains.append(host);
    }
    return domains;
}

void WizardUsageEvents::currentWizardPageChanged(int pageId)
{
    PackageManagerCore *core = m_consent->core();
    OvaloTrackerConfigurator *configurator = m_consent->trackerConfigurator();
    if (pageId < 0 || !core || core->isCommandLineInstance() || !configurator)
        return;
    const auto *gui = qobject_cast<PackageManagerGui *>(core->guiObject());
    const QWidget *page = gui ? gui->pageById(pageId) : nullptr;
    if (!page)
        return;
    const QString name = page->objectName();
    if (name.startsWith(QLatin1String("Dynamic"))) {
        configurator->enableTracking(false);
        return;
    }
    if (core->value(QLatin1String(TelemetryStrings::APPROVED_VALUE)) == QLatin1String("true"))
        configurator->enableTracking(true);
    configurator->transition(name);
}

void WizardUsageEvents::componentsSelected(const QSet<Component *> &components)
{
    OvaloTrackerConfigurator *configurator = m_consent->trackerConfigurator();
    if (!configurator)
        return;
    const QStringList domains = ownDomains();
    for (Component *component : components) {
        if (component && isOwnRepository(component->repositoryUrl(), domains))
            configurator->componentSelected(component->name());
    }
}

void WizardUsageEvents::customInstallFrameSelected(const QString &name, bool selected)
{
    if (OvaloTrackerConfigurator *configurator = m_consent->trackerConfigurator())
        configurator->interaction(name, QStringLiteral("selected"), selected ? 1.0 : 0.0, QString());
}
