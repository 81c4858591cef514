#include "globalsettings.h"

#include "standardpath.h"

namespace Wexel {

GlobalSettings::GlobalSettings(GlobalSettingsType type)
    : Settings(StandardPath::etcAsQString(), fileNameOf(type))
{
}

QString GlobalSettings::fileNameOf(GlobalSettingsType type)
{
    switch (type) {
    case GlobalHookSettings: return QStringLiteral("hook.ini");
    }
    return QString();
}

} // namespace Wexel
