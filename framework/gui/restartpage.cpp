#include "restartpage.h"

namespace Tavlo {

RestartPage::RestartPage(PackageManagerCore *core)
    : PackageManagerPage(core)
{
    setObjectName(QLatin1String("RestartPage"));
}

} // namespace Tavlo
