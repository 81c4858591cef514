#include "maintenancegui.h"

#include "componentselectionpage.h"
#include "finishedpage.h"
#include "introductionpage.h"
#include "licenseagreementpage.h"
#include "performinstallationpage.h"
#include "readyforinstallationpage.h"
#include "restartpage.h"
#include "wizardpages.h"

MaintenanceGui::MaintenanceGui(Tavlo::PackageManagerCore *core)
    : Tavlo::PackageManagerGui(core)
{
    using Core = Tavlo::PackageManagerCore;
    WizardPages::addExtraPages(this);
    connect(core, &Core::installerBinaryMarkerChanged, this, &MaintenanceGui::updateRestartPage);

    setPage(Core::Introduction, new Tavlo::IntroductionPage(core));
    setPage(Core::ComponentSelection, new Tavlo::ComponentSelectionPage(core));
    setPage(Core::LicenseCheck, new Tavlo::LicenseAgreementPage(core));
    setPage(Core::ReadyForInstallation, new Tavlo::ReadyForInstallationPage(core));
    setPage(Core::PerformInstallation, new Tavlo::PerformInstallationPage(core));
    setPage(Core::InstallationFinished, new Tavlo::FinishedPage(core));

    auto *restartPage = new Tavlo::RestartPage(core);
    connect(restartPage, &Tavlo::RestartPage::restart, this, &PackageManagerGui::gotRestarted);
    setPage(RestartPageId, restartPage);
    if (core->isUninstaller())
        wizardPageVisibilityChangeRequested(false, RestartPageId);

    WizardPages::publishPages(this);
}

MaintenanceGui::~MaintenanceGui() = default;

void MaintenanceGui::updateRestartPage()
{
    wizardPageVisibilityChangeRequested(!packageManagerCore()->isUninstaller(), RestartPageId);
}
