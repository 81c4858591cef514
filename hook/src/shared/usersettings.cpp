#include "usersettings.h"

namespace Wexel {

UserSettings::UserSettings(UserSettingsType type)
    : Settings(userSettingsDir(), fileNameOf(type))
{
}

QString UserSettings::fileNameOf(UserSettingsType type)
{
    switch (type) {
    case UserHookSettings: return QStringLiteral("hook.ini");
    }
    return QString();
}

} // namespace Wexel
