#ifndef TAVLO_KNOWNCREDENTIALS_H
#define TAVLO_KNOWNCREDENTIALS_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace Tavlo {

// Logins that a server accepted for its Basic authentication during this
// run. Later requests into the same protection space (the same scheme, host
// and port, at or below the folder of the accepted URL) carry them at once,
// as browsers and curl do, instead of each being refused first. Transfers run
// on several threads, so every access is locked.
class KnownCredentials
{
    Q_DISABLE_COPY(KnownCredentials)

public:
    static KnownCredentials &instance();

    // url's server accepted user and password for realm.
    void accept(const QUrl &url, const QString &realm, const QString &user, const QString &password);
    // The Authorization header value for a request of url; empty when no
    // login is known for it.
    QByteArray authorizationFor(const QUrl &url) const;
    void clear();

private:
    KnownCredentials() = default;

    struct Space
    {
        QString origin; // scheme, host and port
        QString folder; // the path up to and including its last slash
        QString realm;
        QByteArray authorization;
    };

    static QString originOf(const QUrl &url);
    static QString folderOf(const QUrl &url);

    mutable QMutex m_mutex;
    QList<Space> m_spaces;
};

} // namespace Tavlo

#endif // TAVLO_KNOWNCREDENTIALS_H
