#ifndef WEXEL_GLOBALSETTINGS_H
#define WEXEL_GLOBALSETTINGS_H

#include "settings.h"

namespace Wexel {

// Any number may come in; one outside the table names no file.
enum GlobalSettingsType : int {
    GlobalHookSettings
};

// A settings file of the installation, in StandardPath::etcAsQString().
class GlobalSettings : public Settings
{
public:
    explicit GlobalSettings(GlobalSettingsType type);

    // Empty for a type it does not know.
    static QString fileNameOf(GlobalSettingsType type);
};

} // namespace Wexel

#endif // WEXEL_GLOBALSETTINGS_H
