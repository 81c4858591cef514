/*
 * Fills the wizard during construction, handing the same core to each standard page and placing it
 * under its PackageManagerCore id. The calls frame those pages: addExtraPages() runs first and
 * publishPages() last.
 */
#include "installergui.h"

#include "componentselectionpage.h"
#include "finishedpage.h"
#include "introductionpage.h"
#include "licenseagreementpage.h"
#include "performinstallationpage.h"
#include "readyforinstallationpage.h"
#include "targetdirectorypage.h"
#include "wizardpages.h"

InstallerGui::InstallerGui(Tavlo::PackageManagerCore *core)
    : Tavlo::PackageManagerGui(core)
{
    using Core = Tavlo::PackageManagerCore;
    WizardPages::addExtraPages(this);
    setPage(Core::Introduction, new Tavlo::IntroductionPage(core));
    setPage(Core::TargetDirectory, new Tavlo::TargetDirectoryPage(core));
    setPage(Core::ComponentSelection, new Tavlo::ComponentSelectionPage(core));
    setPage(Core::LicenseCheck, new Tavlo::LicenseAgreementPage(core));
    setPage(Core::ReadyForInstallation, new Tavlo::ReadyForInstallationPage(core));
    setPage(Core::PerformInstallation, new Tavlo::PerformInstallationPage(core));
    setPage(Core::InstallationFinished, new Tavlo::FinishedPage(core));
    // Follows the last setPage() call, so that the wizard it is given already holds the pages set
    // above.
    WizardPages::publishPages(this);
}

InstallerGui::~InstallerGui() = default;
