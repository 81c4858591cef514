#include "performinstallationpage.h"

#include "loggingutils.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "performinstallationform.h"
#include "progresscoordinator.h"
#include "settings.h"

#include <QtWidgets/QAbstractButton>

namespace Tavlo {

namespace {

const int scImageIntervalMs = 10000;
const int scRunDelayMs = 30;

} // namespace

PerformInstallationPage::PerformInstallationPage(PackageManagerCore *core)
    : PackageManagerPage(core)
    , m_performInstallationForm(new PerformInstallationForm(core, this))
{
    setPixmap(QWizard::WatermarkPixmap, QPixmap());
    setObjectName(QLatin1String("PerformInstallationPage"));
    updatePageListTitle();
    m_performInstallationForm->setupUi(this);
    m_imageTimer.setInterval(scImageIntervalMs);

    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    connect(coordinator, &ProgressCoordinator::detailTextChanged,
            m_performInstallationForm, &PerformInstallationForm::appendProgressDetails);
    connect(coordinator, &ProgressCoordinator::detailTextResetNeeded,
            m_performInstallationForm, &PerformInstallationForm::clearDetailsBrowser);
    connect(m_performInstallationForm, &PerformInstallationForm::showDetailsChanged,
            this, &PerformInstallationPage::toggleDetailsWereChanged);
    connect(core, &PackageManagerCore::installationStarted,
            this, &PerformInstallationPage::installationStarted);
    connect(core, &PackageManagerCore::installationFinished,
            this, &PerformInstallationPage::installationFinished);
    connect(core, &PackageManagerCore::offlineGenerationStarted,
            this, &PerformInstallationPage::installationStarted);
    connect(core, &PackageManagerCore::offlineGenerationFinished,
            this, &PerformInstallationPage::installationFinished);
    connect(core, &PackageManagerCore::uninstallationStarted,
            this, &PerformInstallationPage::uninstallationStarted);
    connect(core, &PackageManagerCore::uninstallationFinished,
            this, &PerformInstallationPage::uninstallationFinished);
    connect(core, &PackageManagerCore::titleMessageChanged,
            this, &PerformInstallationPage::setTitleMessage);
    connect(this, &PerformInstallationPage::setAutomatedPageSwitchEnabled,
            core, &PackageManagerCore::setAutomatedPageSwitchEnabled);
    connect(core, &PackageManagerCore::installerBinaryMarkerChanged,
            this, &PerformInstallationPage::updatePageListTitle);
    connect(&m_imageTimer, &QTimer::timeout, this, &PerformInstallationPage::changeCurrentImage);

    m_performInstallationForm->setDetailsWidgetVisible(true);
    setCommitPage(true);
}

PerformInstallationPage::~PerformInstallationPage()
{
    delete m_performInstallationForm;
}

void PerformInstallationPage::entering()
{
    setComplete(false);
    m_performInstallationForm->enableDetails();
    emit setAutomatedPageSwitchEnabled(true);

    changeCurrentImage();
    if (packageManagerCore()->settings().productImages().count() > 1)
        m_imageTimer.start();

    if (LoggingHandler::instance().isVerbose())
        m_performInstallationForm->toggleDetails();

    PackageManagerCore *core = packageManagerCore();
    m_run = &PackageManagerCore::runInstaller;
    if (core->isUninstaller()) {
        setButtonText(QWizard::CommitButton, tr("U&ninstall"));
        setColoredTitle(tr("Uninstalling %1").arg(productName()));
        m_run = &PackageManagerCore::runUninstaller;
    } else if (core->isMaintainer()) {
        setButtonText(QWizard::CommitButton, tr("&Update"));
        setColoredTitle(tr("Updating components of %1").arg(productName()));
        m_run = &PackageManagerCore::runPackageUpdater;
    } else if (core->isOfflineGenerator()) {
        setButtonText(QWizard::CommitButton, tr("&Create Offline Installer"));
        setColoredTitle(tr("Creating Offline Installer for %1").arg(productName()));
        m_run = &PackageManagerCore::runOfflineGenerator;
    } else {
        setButtonText(QWizard::CommitButton, tr("&Install"));
        setColoredTitle(tr("Installing %1").arg(productName()));
    }
    QTimer::singleShot(scRunDelayMs, this, &PerformInstallationPage::startRun);
}

void PerformInstallationPage::startRun()
{
    // A callback that waits (an operation, a box) lets this timer through;
    // the run would then go on inside the callback, past its scripted clicks.
    if (PackageManagerGui *wizard = gui(); wizard && wizard->isInControlScript()) {
        QTimer::singleShot(scRunDelayMs, this, &PerformInstallationPage::startRun);
        return;
    }
    (packageManagerCore()->*m_run)();
}

void PerformInstallationPage::leaving()
{
    if (PackageManagerGui *wizard = gui())
        setButtonText(QWizard::CommitButton, wizard->defaultButtonText(QWizard::CommitButton));
    m_imageTimer.stop();
}

void PerformInstallationPage::cleanupPage()
{
    m_performInstallationForm->clearProgress();
    PackageManagerPage::cleanupPage();
}

void PerformInstallationPage::setTitleMessage(const QString &title)
{
    setColoredTitle(title);
}

void PerformInstallationPage::changeCurrentImage()
{
    const QVariantMap images = packageManagerCore()->settings().productImages();
    if (images.isEmpty())
        return;
    // A current image no longer among the keys is followed by the first key
    // after it in key order, or by the first key.
    QVariantMap::const_iterator next = images.cbegin();
    if (!m_currentImage.isEmpty() && m_currentImage != images.lastKey()) {
        next = images.upperBound(m_currentImage);
        if (next == images.cend())
            next = images.cbegin();
    }
    if (next.key() == m_currentImage)
        return;
    m_performInstallationForm->setImageFromFileName(next.key(), next.value().toString());
    m_currentImage = next.key();
}

void PerformInstallationPage::setCancelEnabled(bool enabled)
{
    if (PackageManagerGui *wizard = gui()) {
        if (QAbstractButton *cancel = wizard->button(QWizard::CancelButton))
            cancel->setEnabled(enabled);
    }
}

void PerformInstallationPage::installationStarted()
{
    m_performInstallationForm->startUpdateProgress();
}

void PerformInstallationPage::installationFinished()
{
    m_performInstallationForm->stopUpdateProgress();
    if (!m_performInstallationForm->isShowingDetails())
        return;
    m_performInstallationForm->setDetailsButtonEnabled(false);
    setComplete(true);
    if (PackageManagerGui *wizard = gui())
        setButtonText(QWizard::CommitButton, wizard->defaultButtonText(QWizard::NextButton));
}

void PerformInstallationPage::uninstallationStarted()
{
    m_performInstallationForm->startUpdateProgress();
    setCancelEnabled(false);
}

void PerformInstallationPage::uninstallationFinished()
{
    installationFinished();
    setCancelEnabled(false);
}

void PerformInstallationPage::toggleDetailsWereChanged()
{
    emit setAutomatedPageSwitchEnabled(!m_performInstallationForm->isShowingDetails());
}

void PerformInstallationPage::updatePageListTitle()
{
    PackageManagerCore *core = packageManagerCore();
    if (core->isOfflineGenerator())
        setPageListTitle(tr("Creating Offline Installer"));
    else if (core->isInstaller())
        setPageListTitle(tr("Installing"));
    else if (core->isMaintainer())
        setPageListTitle(tr("Updating"));
    else if (core->isUninstaller())
        setPageListTitle(tr("Uninstalling"));
}

} // namespace Tavlo
