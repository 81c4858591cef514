#include "packagemanagerpagefactory.h"

#include "packagemanagerpage.h"

namespace Tavlo {

PackageManagerPageFactory &PackageManagerPageFactory::instance()
{
    static PackageManagerPageFactory factory;
    return factory;
}

} // namespace Tavlo
