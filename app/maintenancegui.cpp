#include "maintenancegui.h"

#include "componentselectionpage.h"
#include "introductionpage.h"
#include "licenseagreementpage.h"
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
    WizardPages::addPage(this, Core::ReadyForInstallation, QLatin1String("ReadyForInstallationPage"));
    WizardPages::addPage(this, Core::PerformInstallation, QLatin1String("PerformInstallationPage"));
    WizardPages::addPage(this, Core::InstallationFinished, QLatin1String("FinishedPage"));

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
