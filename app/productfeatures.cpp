#include "productfeatures.h"

#include "componentselectionpage.h"
#include "customuiloader.h"
#include "formloader.h"
#include "globals.h"
#include "introductionpage.h"
#include "licenseagreementpage.h"
#include "mirrorlist.h"
#include "mirrorselectionwidget.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "packagemanagerpagefactory.h"
#include "repository.h"
#include "settings.h"
#include "targetdirectorypage.h"
#include "telemetryconsent.h"
#include "welcomepage.h"
#include "wizardpages.h"
#include "wizardusageevents.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtCore/QUrl>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QBoxLayout>

using Tavlo::PackageManagerCore;

namespace {

bool isMaintenance(const PackageManagerCore *core)
{
    return core->isUpdater() || core->isPackageManager() || core->isUninstaller();
}

void clearSubTitleOnEntry(Tavlo::PackageManagerPage *page)
{
    QObject::connect(page, &Tavlo::PackageManagerPage::entered, page,
                     [page]() { page->setColoredSubTitle(QString()); });
}

// A click from the event loop: a click inside a page change would run the
// next change nested, and the core would hear of the two changes in
// reverse order.
void clickLater(Tavlo::PackageManagerGui *gui, QWizard::WizardButton which)
{
    QTimer::singleShot(0, gui, [gui, which]() {
        if (QAbstractButton *button = gui->button(which)) {
            // Back stays disabled after the welcome page, a commit page.
            if (which == QWizard::BackButton)
                button->setEnabled(true);
            button->click();
        }
    });
}

} // namespace

ProductFeatures &ProductFeatures::instance()
{
    static ProductFeatures features;
    return features;
}

void setUpProductFeatures(PackageManagerCore *core)
{
    ProductFeatures::instance().setUp(core);
}

void ProductFeatures::setUp(PackageManagerCore *core)
{
    QCoreApplication::setApplicationVersion(QLatin1String(TAVLO_VERSION));
    m_core = core;
    m_customised = nullptr;
    m_mirrors = nullptr;
    Q_INIT_RESOURCE(productfeatures);

    // Owned by the application, so that the tracker goes while it exists.
    delete m_formLoader;
    delete m_usageEvents;
    delete m_consent;
    m_consent = new TelemetryConsent(core, QCoreApplication::instance());
    m_usageEvents = new WizardUsageEvents(m_consent, QCoreApplication::instance());
    connect(core, &PackageManagerCore::currentPageChanged,
            m_usageEvents, &WizardUsageEvents::currentWizardPageChanged);
    Tavlo::FormLoader::setLoaderFactory([this]() -> QUiLoader * { return formLoader(); });

    connect(core, &PackageManagerCore::defaultTranslationsLoadedForLanguage,
            this, &ProductFeatures::loadExtensionsTranslations);
    connect(core, &PackageManagerCore::metadataDownloadFailed, this, &ProductFeatures::offerMirrors);

    QList<int> &pages = WizardPages::registeredPages();
    pages.removeAll(WelcomePage::Id);
    if (!isMaintenance(core)) {
        Tavlo::PackageManagerPageFactory::instance().registerProduct<WelcomePage>(WelcomePage::Id);
        pages.append(WelcomePage::Id);
    }
    connect(core, &PackageManagerCore::guiElementsReady, this, &ProductFeatures::guiElementsReady);
}

TelemetryConsent *ProductFeatures::consent() const
{
    return m_consent;
}

WizardUsageEvents *ProductFeatures::usageEvents() const
{
    return m_usageEvents;
}

CustomUiLoader *ProductFeatures::formLoader() const
{
    if (!m_formLoader && m_usageEvents)
        m_formLoader = new CustomUiLoader(m_usageEvents, QCoreApplication::instance());
    return m_formLoader;
}

bool ProductFeatures::loadExtensionsTranslations(const QLocale &language)
{
    if (!m_core || m_core->isCommandLineInstance())
        return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(language, QLatin1String("extensions"), QLatin1String("_"),
                         QLatin1String(":/translations"))) {
        QCoreApplication::installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

// -- mirrors

bool ProductFeatures::useMirror(PackageManagerCore *core, const QString &address, QString *error)
{
    return MirrorList::use(core->settings(), address, error);
}

QJsonObject ProductFeatures::mirrorList() const
{
    return MirrorList::read(m_mirrorListPath);
}

void ProductFeatures::offerMirrors()
{
    if (!m_core || m_core->isCommandLineInstance())
        return;
    if (m_mirrors) {
        m_mirrors->show();
        return;
    }
    auto *gui = qobject_cast<Tavlo::PackageManagerGui *>(m_core->guiObject());
    auto *intro = gui ? qobject_cast<Tavlo::IntroductionPage *>(gui->page(PackageManagerCore::Introduction))
                      : nullptr;
    const QJsonObject mirrors = mirrorList();
    if (!intro || !intro->layout() || mirrors.isEmpty())
        return;

    m_mirrors = new MirrorSelectionWidget(mirrors, intro);
    // The list takes the room the page's spacers would.
    if (auto *box = qobject_cast<QBoxLayout *>(intro->layout()))
        box->addWidget(m_mirrors, 1);
    else
        intro->layout()->addWidget(m_mirrors);
    QPointer<PackageManagerCore> core = m_core;
    connect(m_mirrors, &MirrorSelectionWidget::mirrorSelected, gui, [core, gui](const QString &address) {
        if (core && useMirror(core, address)) {
            if (QAbstractButton *next = gui->button(QWizard::NextButton))
                next->setEnabled(true);
        }
    });
    connect(intro, &QWizardPage::completeChanged, m_mirrors, &QWidget::hide);
}

// -- the wizard

void ProductFeatures::guiElementsReady()
{
    auto *gui = m_core ? qobject_cast<Tavlo::PackageManagerGui *>(m_core->guiObject()) : nullptr;
    if (!gui || gui == m_customised)
        return;
    m_customised = gui;
    PackageManagerCore *core = m_core;

    if (auto *selection = qobject_cast<Tavlo::ComponentSelectionPage *>(
            gui->page(PackageManagerCore::ComponentSelection))) {
        selection->setColoredTitle(tr("Customize"));
        clearSubTitleOnEntry(selection);
        if (m_usageEvents) {
            connect(selection, &Tavlo::ComponentSelectionPage::componentsSelected,
                    m_usageEvents, &WizardUsageEvents::componentsSelected);
        }
    }

    const QString title = core->value(QLatin1String("Title"));
    if (isMaintenance(core))
        gui->setWindowTitle(tr("%1 Maintenance Tool").arg(title));
    else if (core->isOfflineOnly())
        gui->setWindowTitle(tr("%1 Offline Installer").arg(title));
    else
        gui->setWindowTitle(tr("%1 Online Installer").arg(title));

    if (auto *intro = qobject_cast<Tavlo::IntroductionPage *>(gui->page(PackageManagerCore::Introduction))) {
        connect(intro, &QWizardPage::completeChanged, gui, [gui, intro]() {
            if (QAbstractButton *back = gui->button(QWizard::BackButton))
                back->setEnabled(intro->isComplete());
        });
        if (isMaintenance(core))
            return;
        intro->setShowOnPageList(false);
        intro->setText(QString());
        connect(gui, &Tavlo::PackageManagerGui::currentPageChanged, this,
                [this, gui](int oldId, int newId) { passage(gui, oldId, newId); });
    }
    if (core->isOfflineOnly())
        return;

    if (auto *target = qobject_cast<Tavlo::TargetDirectoryPage *>(
            gui->page(PackageManagerCore::TargetDirectory))) {
        target->setColoredTitle(tr("Installation options"));
        target->setColoredSubTitle(QString());
    }
    if (auto *licence = qobject_cast<Tavlo::LicenseAgreementPage *>(gui->page(PackageManagerCore::LicenseCheck)))
        clearSubTitleOnEntry(licence);
}

// The introduction page fetches in passing: forward from the page in front
// of it, it takes that page's title and goes on by itself; back from a later
// page, it hands on to the page in front of it.
void ProductFeatures::passage(Tavlo::PackageManagerGui *gui, int oldId, int newId)
{
    if (newId != PackageManagerCore::Introduction || oldId == PackageManagerCore::Introduction)
        return;
    if (oldId > PackageManagerCore::Introduction) {
        clickLater(gui, QWizard::BackButton);
        return;
    }
    auto *intro = qobject_cast<Tavlo::PackageManagerPage *>(gui->page(newId));
    if (auto *previous = qobject_cast<Tavlo::PackageManagerPage *>(gui->page(oldId)); previous && intro) {
        intro->setColoredTitle(previous->title());
        intro->setColoredSubTitle(QString());
    }
    clickLater(gui, QWizard::NextButton);
}
