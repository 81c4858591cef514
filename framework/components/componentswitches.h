#ifndef COMPONENTSWITCHES_H
#define COMPONENTSWITCHES_H

#include <QtGui/QFont>

namespace Tavlo {

// Process-wide switches set from command-line options before the first run:
// how components are shown and whether their "Default" and
// "ForcedInstallation" values count. The package manager core forwards its
// own static accessors here.
class ComponentSwitches
{
public:
    static bool virtualComponentsVisible();
    static void setVirtualComponentsVisible(bool visible);
    static bool noForceInstallation();
    static void setNoForceInstallation(bool value);
    static bool noDefaultInstallation();
    static void setNoDefaultInstallation(bool value);

    static QFont virtualComponentsFont();
    static void setVirtualComponentsFont(const QFont &font);
    // Drops the font set, which must not outlive the application object.
    static void resetVirtualComponentsFont();
};

} // namespace Tavlo

#endif // COMPONENTSWITCHES_H
