#ifndef WEXEL_USERSETTINGS_H
#define WEXEL_USERSETTINGS_H

#include "settings.h"

namespace Wexel {

// Any number may come in; one outside the table names no file.
enum UserSettingsType : int {
    UserHookSettings
};

// A settings file of the user, below Settings::userSettingsDir().
class UserSettings : public Settings
{
public:
    explicit UserSettings(UserSettingsType type);

    // Empty for a type it does not know.
    static QString fileNameOf(UserSettingsType type);
};

} // namespace Wexel

#endif // WEXEL_USERSETTINGS_H
