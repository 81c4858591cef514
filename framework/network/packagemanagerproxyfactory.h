#ifndef TAVLO_PACKAGEMANAGERPROXYFACTORY_H
#define TAVLO_PACKAGEMANAGERPROXYFACTORY_H

#include "filedownloaderproxyfactory.h"

#include <QtCore/QList>
#include <QtCore/QScopedPointer>
#include <QtCore/QString>

namespace Tavlo {

class ProxyConfiguration;

// A user name and password typed for one proxy; kept in memory only.
struct ProxyCredential
{
    QString host;
    QString user;
    QString password;
    int port = 0;
};

// Matches the credential of one proxy host (exact, case-sensitive) and port.
class FindProxyCredential
{
public:
    FindProxyCredential(const QString &host, int port)
        : m_host(host)
        , m_port(port)
    {}
    bool operator()(const ProxyCredential &credential) const
    {
        return credential.host == m_host && credential.port == m_port;
    }

private:
    QString m_host;
    int m_port;
};

class PackageManagerProxyFactoryPrivate;

// Chooses the proxy of every request from the installer settings and
// remembers the credentials the user typed for a proxy.
class PackageManagerProxyFactory : public LumoUpdater::FileDownloaderProxyFactory
{
    Q_DISABLE_COPY(PackageManagerProxyFactory)

public:
    explicit PackageManagerProxyFactory(const ProxyConfiguration *core);
    ~PackageManagerProxyFactory() override;

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query = QNetworkProxyQuery()) override;
    PackageManagerProxyFactory *clone() const override;

    void setProxyCredentials(const QNetworkProxy &proxy, const QString &user,
                             const QString &password);
    bool askProxyCredentials(const QNetworkProxy &proxy);

    QList<ProxyCredential> proxyCredentials() const;

private:
    QScopedPointer<PackageManagerProxyFactoryPrivate> d_ptr;
    Q_DECLARE_PRIVATE(PackageManagerProxyFactory)
};

} // namespace Tavlo

#endif // TAVLO_PACKAGEMANAGERPROXYFACTORY_H
