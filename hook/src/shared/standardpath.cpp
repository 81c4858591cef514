#include "standardpath.h"

#include "environment.h"

namespace Wexel {

std::string StandardPath::prefix()
{
    return Environment::getVariable("WEXEL_PREFIX");
}

std::string StandardPath::etc()
{
    return prefix() + "/etc";
}

QString StandardPath::etcAsQString()
{
    return QString::fromStdString(etc());
}

} // namespace Wexel
