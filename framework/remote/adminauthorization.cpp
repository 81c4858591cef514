#include "adminauthorization.h"

#include <unistd.h>

namespace Tavlo {

bool AdminAuthorization::hasAdminRights()
{
    return getuid() == 0;
}

} // namespace Tavlo
