#ifndef TAVLO_COREPROXYCONFIGURATION_H
#define TAVLO_COREPROXYCONFIGURATION_H

#include "proxyconfiguration.h"

namespace Tavlo {

class PackageManagerCore;

// The proxy settings as the core holds them, read anew for every request.
class CoreProxyConfiguration : public ProxyConfiguration
{
public:
    explicit CoreProxyConfiguration(const PackageManagerCore *core)
        : m_core(core)
    {}

    int proxyType() const override;
    QNetworkProxy httpProxy() const override;
    QNetworkProxy ftpProxy() const override;
    bool isCommandLineInstance() const override;

private:
    const PackageManagerCore *m_core;
};

} // namespace Tavlo

#endif // TAVLO_COREPROXYCONFIGURATION_H
