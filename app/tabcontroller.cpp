#include "tabcontroller.h"

#include "aboutapplicationdialog.h"
#include "globals.h"
#include "introductionpage.h"
#include "packagemanagercore.h"
#include "packagemanagergui.h"
#include "packagemanagerpage.h"

#include <QtCore/QTimer>

class TabController::Private
{
public:
    ~Private() { delete m_gui; }

    bool m_init = false;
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
    if (auto *intro = qobject_cast<Tavlo::IntroductionPage *>(
            d->m_gui->page(Tavlo::PackageManagerCore::Introduction))) {
        intro->setMessage(QString());
        intro->setErrorMessage(QString());
        intro->resetFetchedState();
    }
    d->m_gui->restart();
    d->m_gui->setVisible(!d->m_gui->isSilent());
    onCurrentIdChanged(d->m_gui->currentId());
    return 0;
}

void TabController::restartWizard()
{
    d->m_core->writeMaintenanceTool();
    d->m_core->reset();
    // From the event loop, after the signal that asked for it is handled.
    QTimer::singleShot(0, this, &TabController::init);
}

void TabController::onSettingsButtonClicked()
{
    // The settings dialog opens here once it exists.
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
