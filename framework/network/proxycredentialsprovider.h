#ifndef PROXYCREDENTIALSPROVIDER_H
#define PROXYCREDENTIALSPROVIDER_H

class QNetworkProxy;

namespace LumoUpdater {

class FileDownloaderProxyFactory;

// Who answers a proxy's request for credentials during a download: the
// downloaders live below the core and ask through this.
class ProxyCredentialsProvider
{
public:
    virtual ~ProxyCredentialsProvider() = default;

    // Asks for the proxy's user and password; true when they were given and
    // are kept for the next requests.
    virtual bool askProxyCredentials(const QNetworkProxy &proxy) = 0;
    // A proxy factory that carries the credentials given so far; the caller
    // owns it.
    virtual FileDownloaderProxyFactory *credentialedProxyFactory() const = 0;
};

} // namespace LumoUpdater

#endif // PROXYCREDENTIALSPROVIDER_H
