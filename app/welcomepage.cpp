/*
 * Fills the wizard's first page and passes on the statistics choice made there. initializePage()
 * builds the content once, with texts that depend on whether the installer is offline and whether
 * this is an installation. The telemetry widget is added only when a consent object for the same
 * core names a collector; isComplete() then waits for it, and leaving() hands its choice to the
 * consent object.
 */
#include "welcomepage.h"

#include "packagemanagercore.h"
#include "productfeatures.h"
#include "productlinks.h"
#include "telemetryconsent.h"
#include "telemetrywidget.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

WelcomePage::WelcomePage(Tavlo::PackageManagerCore *core)
    : Tavlo::PackageManagerPage(core)
{
    setObjectName(QStringLiteral("WelcomePage"));
}

QLabel *WelcomePage::createLabel(const QString &objectName, const QString &text)
{
    // Created without a parent; setLayout() in initializePage() makes the page its parent.
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    // Fixed as rich text, so the text is read as markup and not guessed at by its look.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    return label;
}

void WelcomePage::initializePage()
{
    // A wizard restart initialises the page again; its content stays.
    if (layout())
        return;

    Tavlo::PackageManagerCore *core = packageManagerCore();
    const QString color = QLatin1String(ProductLinks::LINK_COLOR);
    const bool offlineOnly = core->isOfflineOnly();
    setSettingsButtonWanted(true);
    setTitle(tr("Welcome"));

    auto *layout = new QVBoxLayout;
    layout->addWidget(createLabel(QStringLiteral("WelcomeLabel"),
        (offlineOnly ? tr("Welcome to the %1 Offline Installer")
                     : tr("Welcome to the %1 Online Installer")).arg(productName())));
    layout->addWidget(createLabel(QStringLiteral("InfoLabelSetup"),
        tr("Setup will guide you through the installation of %1.").arg(productName())));
    if (core->isInstaller()) {
        layout->addWidget(createLabel(QStringLiteral("InstallDocLabel"),
            tr("Before you start, read the <a href=\"%1\" style=\"color:%2;\"><span>installation "
               "guide</span></a>.").arg(QLatin1String(ProductLinks::DOCUMENTATION_URL), color)));
    }
    if (!offlineOnly) {
        layout->addWidget(createLabel(QStringLiteral("InfoLabelTypicalInstallation"),
            tr("A typical installation size on your local storage requires 7 GB of local storage "
               "space and takes 5 minutes, depending on your internet connection.")));
    }
    TelemetryConsent *consent = ProductFeatures::instance().consent();
    // A consent object that serves another core is ignored. m_telemetry is then not set here, and
    // the page does not wait for a choice.
    if (consent && consent->core() == core && consent->collectorConfigured()) {
        m_telemetry = new TelemetryWidget;
        layout->addWidget(m_telemetry);
        // A stored decision completes the widget at once, so the user can go on without clicking.
        // The connection follows only afterwards, so the signal of this first call does not reach
        // the page.
        m_telemetry->setInitialStatisticValue(TelemetryConsent::statisticsCollectionKey());
        connect(m_telemetry, &TelemetryWidget::completeChanged, this, &QWizardPage::completeChanged);
    }
    layout->addWidget(createLabel(QStringLiteral("InfoLabelNext"), tr("Select Next to continue.")));
    // Takes the spare height, which keeps the last label at the bottom of the page.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(createLabel(QStringLiteral("WexelInfoLabel"),
        tr("Looking for Wexel, the automated GUI testing framework? Download it "
           "<a href=\"%1\" style=color:%2;>here</a>.")
            .arg(QLatin1String(ProductLinks::TEST_FRAMEWORK_URL), color)));

    // A commit page shows the Commit button in place of Next, so that button is given the usual
    // wording.
    setButtonText(QWizard::CommitButton, tr("&Next"));
    setLayout(layout);
    // The left margin is 0; -1 leaves the other three to the style.
    layout->setContentsMargins(0, -1, -1, -1);
    // Once a commit page is left, the wizard does not let the user go back to it.
    setCommitPage(true);
}

bool WelcomePage::isComplete() const
{
    // Without a telemetry widget the base class alone decides.
    return PackageManagerPage::isComplete() && (!m_telemetry || m_telemetry->isComplete());
}

void WelcomePage::leaving()
{
    // Left without a choice counts as a refusal.
    if (m_telemetry) {
        // Fetched anew, as the consent object may be missing by now. An unchanged stored decision
        // is written again too.
        if (TelemetryConsent *consent = ProductFeatures::instance().consent())
            consent->statisticsCollectionChanged(m_telemetry->statisticsEnabled());
    }
}
