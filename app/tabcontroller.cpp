#include "tabcontroller.h"

#include "aboutapplicationdialog.h"
#include "globals.h"
#include "introductionpage.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "packagemanagerpage.h"
#include "settings.h"
#include "settingsdialog.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtWidgets/QMessageBox>

class TabController::Private
{
public:
    ~Private() { delete m_gui; }

    bool m_init = false;
    bool m_networkSettingsChanged = false;
    Tavlo::Settings m_settings;
    QString m_controlScript;
    Tavlo::PackageManagerGui *m_gui = nullptr;
    Tavlo::PackageManagerCore *m_core = nullptr;
};

TabController::TabController(QObject *parent)
    : QObject(parent)
    , d(new Private)
{
}

TabController::~TabController()
{
    if (d->m_core)
        d->m_core->writeMaintenanceTool();
}

void TabController::setManager(Tavlo::PackageManagerCore *core)
{
    d->m_core = core;
}

void TabController::setControlScript(const QString &path)
{
    d->m_controlScript = path;
}

void TabController::setGui(Tavlo::PackageManagerGui *gui)
{
    d->m_gui = gui;
    connect(gui, &Tavlo::PackageManagerGui::gotRestarted, this, &TabController::restartWizard);
}

int TabController::init()
{
    if (!d->m_init) {
        d->m_init = true;
        if (!d->m_controlScript.isEmpty()) {
            d->m_gui->loadControlScript(d->m_controlScript);
            qCDebug(Tavlo::lcInstallerInstallLog) << "Using control script:" << d->m_controlScript;
        }
        connect(d->m_gui, &QWizard::currentIdChanged, this, &TabController::onCurrentIdChanged);
        connect(d->m_gui, &Tavlo::PackageManagerGui::settingsButtonClicked, this,
                &TabController::onSettingsButtonClicked);
        connect(d->m_gui, &Tavlo::PackageManagerGui::aboutApplicationClicked, this,
                &TabController::onAboutApplicationClicked);
    }

    // A restart fetches again: the network settings may have changed.
    if (Tavlo::IntroductionPage *intro = clearIntroductionPage())
        intro->resetFetchedState();
    d->m_gui->restart();
    d->m_gui->setVisible(!d->m_gui->isSilent());
    onCurrentIdChanged(d->m_gui->currentId());
    return 0;
}

Tavlo::IntroductionPage *TabController::clearIntroductionPage()
{
    auto *intro = qobject_cast<Tavlo::IntroductionPage *>(
        d->m_gui->page(Tavlo::PackageManagerCore::Introduction));
    if (intro) {
        intro->setMessage(QString());
        intro->setErrorMessage(QString());
    }
    return intro;
}

void TabController::restartWizard()
{
    if (d->m_networkSettingsChanged) {
        d->m_networkSettingsChanged = false;
        Tavlo::Settings &settings = d->m_core->settings();
        settings.setFtpProxy(d->m_settings.ftpProxy());
        settings.setHttpProxy(d->m_settings.httpProxy());
        settings.setProxyType(d->m_settings.proxyType());
        settings.setUserRepositories(d->m_settings.userRepositories());
        settings.setDefaultRepositories(d->m_settings.defaultRepositories());
        settings.setTemporaryRepositories(d->m_settings.temporaryRepositories(),
                                          d->m_settings.hasReplacementRepos());
        settings.setLocalCachePath(d->m_settings.localCachePath());
        d->m_core->networkSettingsChanged();
    }
    d->m_core->writeMaintenanceTool();
    d->m_core->reset();
    // From the event loop, after the signal that asked for it is handled.
    QTimer::singleShot(0, this, &TabController::init);
}

void TabController::onSettingsButtonClicked()
{
    SettingsDialog dialog(d->m_core);
    dialog.adjustSize();
    connect(&dialog, &SettingsDialog::networkSettingsChanged, this,
            &TabController::onNetworkSettingsChanged);
    connect(&dialog, &SettingsDialog::clearLocalCacheClicked, this,
            &TabController::onClearCacheClicked);
    dialog.exec();

    if (d->m_networkSettingsChanged) {
        d->m_core->setCanceled();
        clearIntroductionPage();
        restartWizard();
    }
}

void TabController::onNetworkSettingsChanged(const Tavlo::Settings &settings)
{
    d->m_settings = settings;
    d->m_networkSettingsChanged = true;
}

void TabController::onClearCacheClicked()
{
    auto *dialog = qobject_cast<SettingsDialog *>(sender());
    if (!dialog)
        return;
    dialog->setEnabled(false);
    dialog->showClearCacheProgress(true);

    QString errorMessage;
    bool success = true;
    Tavlo::PackageManagerCore *core = d->m_core;
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<bool>::finished, &loop, [&]() {
        success = watcher.result();
        loop.quit();
    });
    watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [core, &errorMessage]() {
        return core->clearLocalCache(&errorMessage);
    }));
    if (!watcher.isFinished())
        loop.exec();
    else
        success = watcher.result();

    dialog->setEnabled(true);
    dialog->showClearCacheProgress(false);

    QMessageBox box(dialog);
    box.setWindowModality(Qt::WindowModal);
    box.setStandardButtons(QMessageBox::Close);
    if (success) {
        box.setIcon(QMessageBox::Information);
        box.setText(tr("Cache cleared successfully!"));
    } else {
        box.setIcon(QMessageBox::Critical);
        box.setText(errorMessage);
    }
    box.exec();
}

void TabController::onAboutApplicationClicked()
{
    AboutApplicationDialog dialog(d->m_core);
    dialog.exec();
}

void TabController::onCurrentIdChanged(int newId)
{
    if (!d->m_gui)
        return;
    if (auto *page = qobject_cast<Tavlo::PackageManagerPage *>(d->m_gui->page(newId)))
        d->m_gui->requestSettingsButtonByInstaller(page->isSettingsButtonWanted());
}
