#ifndef TAVLO_PACKAGEMANAGERPAGEFACTORY_H
#define TAVLO_PACKAGEMANAGERPAGEFACTORY_H

#include "genericfactory.h"

namespace Tavlo {

class PackageManagerCore;
class PackageManagerPage;

// Creates the application's extra wizard pages by page id; a second
// registration under an id replaces the first.
class PackageManagerPageFactory
    : public GenericFactory<PackageManagerPage, int, PackageManagerCore *>
{
public:
    static PackageManagerPageFactory &instance();

private:
    PackageManagerPageFactory() = default;
};

} // namespace Tavlo

#endif // TAVLO_PACKAGEMANAGERPAGEFACTORY_H
