#include "introductionpage.h"

#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "settings.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace Tavlo {

IntroductionPage::IntroductionPage(PackageManagerCore *core)
    : PackageManagerPage(core)
{
    setObjectName(QLatin1String("IntroductionPage"));

    auto *layout = new QVBoxLayout(this);
    if (core->settings().wizardShowPageList())
        layout->setContentsMargins(0, -1, -1, -1);

    m_msgLabel = new QLabel(this);
    m_msgLabel->setWordWrap(true);
    m_msgLabel->setObjectName(QLatin1String("MessageLabel"));
    if (core->isInstaller()) {
        setColoredTitle(tr("Welcome"));
        m_msgLabel->setText(tr("Welcome to the %1 Setup.").arg(productName()));
    } else {
        setColoredTitle(tr("Maintenance Actions"));
        m_msgLabel->setText(tr("Select from following options, which way you want to proceed."));
    }

    auto *widget = new QWidget(this);
    auto *boxLayout = new QVBoxLayout(widget);

    m_packageManager = new QRadioButton(tr("&Add or remove components"), widget);
    m_packageManager->setObjectName(QLatin1String("PackageManagerRadioButton"));
    boxLayout->addWidget(m_packageManager);
    connect(m_packageManager, &QAbstractButton::toggled, this, &IntroductionPage::setPackageManager);

    m_updateComponents = new QRadioButton(tr("&Update components"), widget);
    m_updateComponents->setObjectName(QLatin1String("UpdaterRadioButton"));
    boxLayout->addWidget(m_updateComponents);
    connect(m_updateComponents, &QAbstractButton::toggled, this, &IntroductionPage::setUpdater);

    m_removeAllComponents = new QRadioButton(tr("&Remove all components"), widget);
    m_removeAllComponents->setObjectName(QLatin1String("UninstallerRadioButton"));
    boxLayout->addWidget(m_removeAllComponents);
    connect(m_removeAllComponents, &QAbstractButton::toggled, this, &IntroductionPage::setUninstaller);
    connect(m_removeAllComponents, &QAbstractButton::toggled,
            core, &PackageManagerCore::setCompleteUninstallation);

    boxLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_label = new QLabel(widget);
    m_label->setWordWrap(true);
    m_label->setObjectName(QLatin1String("InformationLabel"));
    m_label->setText(tr("Retrieving information from remote installation sources..."));
    boxLayout->addWidget(m_label);

    m_progressBar = new QProgressBar(widget);
    m_progressBar->setRange(0, 0);
    m_progressBar->setObjectName(QLatin1String("InformationProgressBar"));
    boxLayout->addWidget(m_progressBar);

    boxLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_errorLabel = new QLabel(widget);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextFormat(Qt::RichText);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                          | Qt::LinksAccessibleByKeyboard);
    m_errorLabel->setObjectName(QLatin1String("ErrorLabel"));
    boxLayout->addWidget(m_errorLabel);

    layout->addWidget(m_msgLabel);
    layout->addWidget(widget);
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(core, &PackageManagerCore::metaJobProgress, this, &IntroductionPage::onProgressChanged);
    connect(core, &PackageManagerCore::metaJobTotalProgress,
            this, &IntroductionPage::setTotalProgress);
    connect(core, &PackageManagerCore::metaJobInfoMessage, this, &IntroductionPage::setMessage);
    connect(core, &PackageManagerCore::coreNetworkSettingsChanged,
            this, &IntroductionPage::onCoreNetworkSettingsChanged);

    m_updateComponents->setEnabled(true);
}

// -- widgets

void IntroductionPage::setText(const QString &text)
{
    m_msgLabel->setText(text);
}

void IntroductionPage::showWidgets(bool show)
{
    m_label->setVisible(show);
    m_progressBar->setVisible(show);
    m_packageManager->setVisible(show);
    m_updateComponents->setVisible(show);
    m_removeAllComponents->setVisible(show);
}

void IntroductionPage::showAll()
{
    showWidgets(true);
}

void IntroductionPage::hideAll()
{
    showWidgets(false);
}

void IntroductionPage::showMetaInfoUpdate()
{
    showWidgets(false);
    m_label->setVisible(true);
    m_progressBar->setVisible(true);
}

void IntroductionPage::showMaintenanceTools()
{
    showWidgets(true);
    m_label->setVisible(false);
    m_progressBar->setVisible(false);
}

void IntroductionPage::setMaintenanceToolsEnabled(bool enable)
{
    setMaintainerToolsEnabled(enable);
    m_removeAllComponents->setEnabled(enable);
}

void IntroductionPage::setMaintainerToolsEnabled(bool enable)
{
    const bool online = enable && !m_offlineMaintenanceTool;
    m_packageManager->setEnabled(online);
    m_updateComponents->setEnabled(online);
}

void IntroductionPage::resetProgress()
{
    m_progressBar->setValue(0);
    m_progressBar->setRange(0, 0);
}

// -- slots

void IntroductionPage::resetFetchedState()
{
    m_updatesFetched = false;
    m_allPackagesFetched = false;
    m_forceUpdate = false;
}

void IntroductionPage::onCoreNetworkSettingsChanged()
{
    resetFetchedState();
    PackageManagerCore *core = packageManagerCore();
    if (core->isInstaller())
        return;
    m_offlineMaintenanceTool = !core->validRepositoriesAvailable();
    setMaintainerToolsEnabled(!m_offlineMaintenanceTool);
    m_removeAllComponents->setChecked(m_offlineMaintenanceTool);
}

void IntroductionPage::setMessage(const QString &msg)
{
    m_label->setText(msg);
}

void IntroductionPage::onProgressChanged(int progress)
{
    m_progressBar->setValue(progress);
}

void IntroductionPage::setTotalProgress(int totalProgress)
{
    m_progressBar->setRange(0, totalProgress);
}

void IntroductionPage::setErrorMessage(const QString &error)
{
    QPalette palette = QApplication::palette();
    if (packageManagerCore()->status() == PackageManagerCore::Failure)
        palette.setColor(QPalette::WindowText, Qt::red);
    m_errorLabel->setText(error);
    m_errorLabel->setPalette(palette);
}

void IntroductionPage::switchMode(bool value, void (PackageManagerCore::*setMode)())
{
    if (!value)
        return;
    entering();
    if (PackageManagerGui *wizard = gui())
        wizard->requestSettingsButtonByInstaller(true);
    (packageManagerCore()->*setMode)();
    emit packageManagerCoreTypeChanged();
    if (PackageManagerGui *wizard = gui())
        wizard->updatePageListWidget();
}

void IntroductionPage::setUpdater(bool value)
{
    switchMode(value, &PackageManagerCore::setUpdater);
}

void IntroductionPage::setUninstaller(bool value)
{
    switchMode(value, &PackageManagerCore::setUninstaller);
}

void IntroductionPage::setPackageManager(bool value)
{
    switchMode(value, &PackageManagerCore::setPackageManager);
}

// -- page hooks

void IntroductionPage::initializePage()
{
    PackageManagerCore *core = packageManagerCore();
    const bool valid = core->validRepositoriesAvailable();
    if (core->isPackageManager()) {
        m_packageManager->setChecked(true);
    } else if (core->isUpdater()) {
        m_updateComponents->setChecked(true);
    } else if (core->isUninstaller()) {
        // A mode given on the command line is what the user asked for.
        if (valid && !core->isUserSetBinaryMarker()) {
            m_packageManager->setChecked(true);
        } else {
            m_removeAllComponents->setChecked(true);
            core->setCompleteUninstallation(true);
        }
        m_offlineMaintenanceTool = !valid;
        setMaintainerToolsEnabled(valid);
    }
}

void IntroductionPage::entering()
{
    setComplete(true);
    showWidgets(false);
    setMessage(QString());
    setErrorMessage(QString());
    setButtonText(QWizard::CancelButton, tr("&Quit"));
    resetProgress();

    PackageManagerCore *core = packageManagerCore();
    if (!core->isInstaller()) {
        showMaintenanceTools();
        setMaintenanceToolsEnabled(true);
    }
    if (m_forceUpdate)
        m_packageManager->setEnabled(false);
    setSettingsButtonWanted(!core->isOfflineOnly());
}

void IntroductionPage::leaving()
{
    resetProgress();
    if (PackageManagerGui *wizard = gui())
        setButtonText(QWizard::CancelButton, wizard->defaultButtonText(QWizard::CancelButton));
}

int IntroductionPage::nextId() const
{
    if (packageManagerCore()->isUninstaller())
        return PackageManagerCore::ReadyForInstallation;
    return PackageManagerPage::nextId();
}

bool IntroductionPage::validatePage()
{
    PackageManagerCore *core = packageManagerCore();
    if (core->isUninstaller())
        return true;

    setComplete(false);
    setErrorMessage(QString());

    if (!(core->isInstaller() && core->isOfflineOnly()) && !core->validRepositoriesAvailable()) {
        setErrorMessage(QLatin1String("<font color=\"red\">")
                        + tr("At least one valid and enabled repository required for this action "
                             "to succeed.")
                        + QLatin1String("</font>"));
        return isComplete();
    }

    if (PackageManagerGui *wizard = gui())
        wizard->setSettingsButtonEnabled(false);
    if (core->isInstaller()) {
        showMetaInfoUpdate();
    } else {
        showAll();
        setMaintenanceToolsEnabled(false);
    }

    // Cancel closes the window while the fetch's loop runs; what was asked
    // for is over then, and the widgets are left as they are.
    if (!fetch() && core->status() == PackageManagerCore::Canceled)
        return false;

    if (core->isInstaller()) {
        hideAll();
    } else {
        showMaintenanceTools();
        setMaintenanceToolsEnabled(true);
    }
    if (PackageManagerGui *wizard = gui())
        wizard->setSettingsButtonEnabled(true);
    return isComplete();
}

bool IntroductionPage::fetch()
{
    PackageManagerCore *core = packageManagerCore();
    if (core->isUpdater()) {
        if (!m_updatesFetched) {
            m_updatesFetched = core->fetchRemotePackagesTree();
            if (!m_updatesFetched)
                setErrorMessage(core->error());
        }
        if (m_updatesFetched) {
            if (core->components(PackageManagerCore::Root).isEmpty()) {
                // Without the repositories that were not read, no update is no answer.
                QString message = QString::fromLatin1("<b>%1</b>").arg(tr("No updates available."));
                for (const QString &failure : core->repositoryFailures())
                    message += QLatin1String("<br>") + tr("Cannot read the repository %1").arg(failure.toHtmlEscaped());
                setErrorMessage(message);
            }
            else
                setComplete(true);
        }
        return m_updatesFetched;
    }

    if (m_allPackagesFetched) {
        setComplete(true);
        return true;
    }
    m_allPackagesFetched = core->fetchRemotePackagesTree();
    if (m_allPackagesFetched) {
        setComplete(true);
        return true;
    }

    QString error = core->error();
    if (core->status() == PackageManagerCore::ForceUpdate) {
        error = tr("There is an important update available. Please select '%1' first")
                    .arg(m_updateComponents->text().remove(QLatin1Char('&')));
        m_forceUpdate = true;
        // After this validation: the update action resets the page through
        // entering(), then the text comes back.
        QMetaObject::invokeMethod(m_updateComponents, "setChecked", Qt::QueuedConnection,
                                  Q_ARG(bool, true));
        QMetaObject::invokeMethod(this, "setErrorMessage", Qt::QueuedConnection,
                                  Q_ARG(QString, error));
    }
    setErrorMessage(error);
    return false;
}

} // namespace Tavlo
