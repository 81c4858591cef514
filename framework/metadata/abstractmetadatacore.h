#ifndef ABSTRACTMETADATACORE_H
#define ABSTRACTMETADATACORE_H

#include "abstractpackagemanager.h"
#include "archiveowner.h"
#include "proxycredentialsprovider.h"

#include <QtCore/QString>

namespace Tavlo {

class PackageManagerProxyFactory;

// What the metadata job, the archive download and the repository test ask
// of the package manager core beyond what the operations ask: its mode, its
// proxies and its components' archives. The core implements it, so that the
// metadata stands below the core; the names and signatures are the core's
// own.
class AbstractMetadataCore : public AbstractPackageManager,
                             public LumoUpdater::ProxyCredentialsProvider
{
public:
    virtual bool isInstaller() const = 0;
    virtual bool isCommandLineInstance() const = 0;

    virtual PackageManagerProxyFactory *proxyFactory() const = 0;
    virtual void setProxyFactory(PackageManagerProxyFactory *factory) = 0;

    virtual void writeMaintenanceConfigFiles() = 0;

    ArchiveOwner *componentByName(const QString &identifier) const override = 0;

    static QString checkableName(const QString &name);
};

} // namespace Tavlo

#endif // ABSTRACTMETADATACORE_H
