#ifndef WIZARDPAGES_H
#define WIZARDPAGES_H

#include <QtCore/QList>
#include <QtCore/QString>

namespace Tavlo {
class PackageManagerGui;
}

// What the installer and the maintenance wizards build alike.
namespace WizardPages {

// The extra page ids the product's features registered for this run.
QList<int> &registeredPages();

// The page factory's page for every registered id, in list order.
void addExtraPages(Tavlo::PackageManagerGui *gui);
// Every page of the wizard, by ascending id, on both script engines.
void publishPages(Tavlo::PackageManagerGui *gui);

} // namespace WizardPages

#endif // WIZARDPAGES_H
