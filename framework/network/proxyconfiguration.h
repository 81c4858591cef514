#ifndef TAVLO_PROXYCONFIGURATION_H
#define TAVLO_PROXYCONFIGURATION_H

#include <QtNetwork/QNetworkProxy>

namespace Tavlo {

// What the proxy factory reads of the package manager core: the proxy
// settings, read anew for every request, and whether the run is headless.
class ProxyConfiguration
{
public:
    virtual ~ProxyConfiguration() = default;

    // 0 no proxy, 1 the system's proxies, anything else user-defined.
    virtual int proxyType() const = 0;
    virtual QNetworkProxy httpProxy() const = 0;
    virtual QNetworkProxy ftpProxy() const = 0;
    virtual bool isCommandLineInstance() const = 0;
};

} // namespace Tavlo

#endif // TAVLO_PROXYCONFIGURATION_H
