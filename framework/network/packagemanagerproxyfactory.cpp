/*
 * Answers each proxy query from the current settings and adds the login stored for the proxy's
 * host and port. Logins enter through setProxyCredentials(), either directly or after
 * askProxyCredentials() got a user name from the console or the dialog. queryProxy() never
 * prompts, so a new login takes effect with the next query. The settings object is only pointed to
 * and must outlive the factory and its clones.
 */
#include "packagemanagerproxyfactory.h"

#include "consolecredentialsprompt.h"
#include "credentialsprompt.h"
#include "globals.h"
#include "proxyconfiguration.h"

#include <algorithm>

namespace Tavlo {

class PackageManagerProxyFactoryPrivate
{
public:
    // -1 when nothing is stored for the proxy.
    qsizetype indexOf(const QNetworkProxy &proxy) const
    {
        const auto it = std::find_if(credentials.cbegin(), credentials.cend(),
                                     FindProxyCredential(proxy.hostName(), proxy.port()));
        return it == credentials.cend() ? -1 : it - credentials.cbegin();
    }
    void attachCredentials(QNetworkProxy *proxy) const
    {
        const qsizetype index = indexOf(*proxy);
        if (index >= 0) {
            proxy->setUser(credentials.at(index).user);
            proxy->setPassword(credentials.at(index).password);
        }
    }

    QList<ProxyCredential> credentials;
    const ProxyConfiguration *core = nullptr;
};

PackageManagerProxyFactory::PackageManagerProxyFactory(const ProxyConfiguration *core)
    : d_ptr(new PackageManagerProxyFactoryPrivate)
{
    d_ptr->core = core;
}

PackageManagerProxyFactory::~PackageManagerProxyFactory() = default;

// The clone starts with a copy of the logins known now; logins added later to either factory don't
// reach the other.
PackageManagerProxyFactory *PackageManagerProxyFactory::clone() const
{
    auto factory = new PackageManagerProxyFactory(d_func()->core);
    factory->d_func()->credentials = d_func()->credentials;
    return factory;
}

QList<QNetworkProxy> PackageManagerProxyFactory::queryProxy(const QNetworkProxyQuery &query)
{
    Q_D(const PackageManagerProxyFactory);
    // A null core counts as type 0, which returns early, so the user-defined branch below can use
    // d->core without a check.
    const int type = d->core ? d->core->proxyType() : 0;

    if (type == 1) {
        QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(query);
        for (QNetworkProxy &proxy : proxies)
            d->attachCredentials(&proxy);
        return proxies;
    }
    if (type == 0)
        return { QNetworkProxy(QNetworkProxy::NoProxy) };

    if (query.queryType() != QNetworkProxyQuery::UrlRequest)
        return { QNetworkProxy(QNetworkProxy::DefaultProxy) };

    const QString scheme = query.url().scheme();
    // Stays default-constructed for other schemes, which Qt treats as its DefaultProxy type.
    QNetworkProxy proxy;
    if (scheme == QLatin1String("ftp"))
        proxy = d->core->ftpProxy();
    else if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        proxy = d->core->httpProxy();
    d->attachCredentials(&proxy);
    return { proxy };
}

// Overwrites an existing entry in place, because indexOf() returns the first match and an appended
// duplicate would leave the old login in use.
void PackageManagerProxyFactory::setProxyCredentials(const QNetworkProxy &proxy,
                                                     const QString &user, const QString &password)
{
    Q_D(PackageManagerProxyFactory);
    const qsizetype index = d->indexOf(proxy);
    if (index >= 0) {
        d->credentials[index].user = user;
        d->credentials[index].password = password;
        return;
    }
    d->credentials.append({ proxy.hostName(), user, password, proxy.port() });
}

// Success is judged by the user name alone: an empty one stores nothing and returns false, while
// an empty password is accepted. With neither a command line run nor a dialog, both strings stay
// empty and the answer is false too.
bool PackageManagerProxyFactory::askProxyCredentials(const QNetworkProxy &proxy)
{
    Q_D(PackageManagerProxyFactory);
    QString user;
    QString password;
    if (d->core && d->core->isCommandLineInstance()) {
        qCDebug(lcInstallerInstallLog).noquote().nospace() << "The proxy " << proxy.hostName()
            << ':' << proxy.port() << " requires a username and password";
        ConsoleCredentialsPrompt prompt;
        prompt.askProxyCredentials(proxy, &user, &password);
    } else if (CredentialsPrompt *dialog = CredentialsPrompt::dialogPrompt()) {
        // A refused dialog may have filled in part of the strings; clearing them makes the check
        // below see a refusal.
        if (!dialog->askProxyCredentials(proxy, &user, &password)) {
            user.clear();
            password.clear();
        }
    }

    if (user.isEmpty())
        return false;

    qCDebug(lcInstallerInstallLog, "Retrying with new credentials ...");
    setProxyCredentials(proxy, user, password);
    return true;
}

QList<ProxyCredential> PackageManagerProxyFactory::proxyCredentials() const
{
    return d_func()->credentials;
}

} // namespace Tavlo
