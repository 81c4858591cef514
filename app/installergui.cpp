#include "installergui.h"

#include "wizardpages.h"

InstallerGui::InstallerGui(Tavlo::PackageManagerCore *core)
    : Tavlo::PackageManagerGui(core)
{
    using Core = Tavlo::PackageManagerCore;
    WizardPages::addExtraPages(this);
    WizardPages::addPage(this, Core::Introduction, QLatin1String("IntroductionPage"));
    WizardPages::addPage(this, Core::TargetDirectory, QLatin1String("TargetDirectoryPage"));
    WizardPages::addPage(this, Core::ComponentSelection, QLatin1String("ComponentSelectionPage"));
    WizardPages::addPage(this, Core::LicenseCheck, QLatin1String("LicenseAgreementPage"));
    WizardPages::addPage(this, Core::ReadyForInstallation, QLatin1String("ReadyForInstallationPage"));
    WizardPages::addPage(this, Core::PerformInstallation, QLatin1String("PerformInstallationPage"));
    WizardPages::addPage(this, Core::InstallationFinished, QLatin1String("FinishedPage"));
    WizardPages::publishPages(this);
}

InstallerGui::~InstallerGui() = default;
