#ifndef TAVLO_PRODUCTFEATURES_H
#define TAVLO_PRODUCTFEATURES_H

#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace Tavlo {
class PackageManagerCore;
class PackageManagerGui;
}
class CustomUiLoader;
class MirrorSelectionWidget;
class TelemetryConsent;
class WizardUsageEvents;

// The installer's own product on top of the framework: the welcome page,
// the usage-statistics consent and the wizard's usage events, the mirror
// offer after a failed fetch, the wizard's titles and the
// passage through the introduction page, the product's translations and
// images. Set up once per run, after the options that change the core.
class ProductFeatures : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ProductFeatures)

public:
    static ProductFeatures &instance();

    void setUp(Tavlo::PackageManagerCore *core);

    // The usage-statistics decision and the wizard's usage events of the
    // core last set up.
    TelemetryConsent *consent() const;
    WizardUsageEvents *usageEvents() const;
    // The components' form loader, whose product selections feed the
    // usage events; registered as the process-wide one.
    CustomUiLoader *formLoader() const;

    // Points the default repositories at a mirror: its scheme, host and
    // port replace theirs, and its path goes in front of theirs. False, with
    // the reason, for an address that is not an absolute URL.
    static bool useMirror(Tavlo::PackageManagerCore *core, const QString &address,
                          QString *error = nullptr);

    // The installer's mirror list, from beside its config.xml; empty when
    // there is none or it is not a JSON object.
    QJsonObject mirrorList() const;
    void setMirrorListPath(const QString &path) { m_mirrorListPath = path; }

public Q_SLOTS:
    // True when a translation for the language was installed.
    bool loadExtensionsTranslations(const QLocale &language);
    void guiElementsReady();
    void offerMirrors();

private:
    ProductFeatures() = default;
    void passage(Tavlo::PackageManagerGui *gui, int oldId, int newId);

    QPointer<Tavlo::PackageManagerCore> m_core;
    QPointer<Tavlo::PackageManagerGui> m_customised;
    QPointer<MirrorSelectionWidget> m_mirrors;
    QPointer<TelemetryConsent> m_consent;
    QPointer<WizardUsageEvents> m_usageEvents;
    // Made when first asked for.
    mutable QPointer<CustomUiLoader> m_formLoader;
    QString m_mirrorListPath = QStringLiteral(":/metadata/installer-config/mirrors.json");
};

// The start-up's call, between the automatic answers and the language.
void setUpProductFeatures(Tavlo::PackageManagerCore *core);

#endif // TAVLO_PRODUCTFEATURES_H
