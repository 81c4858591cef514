#ifndef TAVLO_WIZARDUSAGEEVENTS_H
#define TAVLO_WIZARDUSAGEEVENTS_H

#include "component.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

class QUrl;
class TelemetryConsent;

// Hands the wizard's pages, the selected own components and the product
// frames to the usage tracker, once the user has consented. Pages added by
// scripts are never reported, and pause tracking while they show.
class WizardUsageEvents : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(WizardUsageEvents)

public:
    explicit WizardUsageEvents(TelemetryConsent *consent, QObject *parent = nullptr);

    // Whether the address lies on one of the domains or below it.
    static bool isOwnRepository(const QUrl &url, const QStringList &domains);

public Q_SLOTS:
    void currentWizardPageChanged(int pageId);
    void componentsSelected(const QSet<Tavlo::Component *> &components);
    void customInstallFrameSelected(const QString &name, bool selected);

private:
    // The hosts of the installer's default repositories.
    QStringList ownDomains() const;

    TelemetryConsent *m_consent;
};

#endif // TAVLO_WIZARDUSAGEEVENTS_H
