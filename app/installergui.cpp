#include "installergui.h"

#include "componentselectionpage.h"
#include "introductionpage.h"
#include "licenseagreementpage.h"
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
    WizardPages::addPage(this, Core::ReadyForInstallation, QLatin1String("ReadyForInstallationPage"));
    WizardPages::addPage(this, Core::PerformInstallation, QLatin1String("PerformInstallationPage"));
    WizardPages::addPage(this, Core::InstallationFinished, QLatin1String("FinishedPage"));
    WizardPages::publishPages(this);
}

InstallerGui::~InstallerGui() = default;
