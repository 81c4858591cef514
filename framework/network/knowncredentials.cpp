/*
 * Keeps accepted Basic logins per origin, folder and realm and hands them back as ready header
 * values. accept() turns a URL into a space and merges it with the ones already held for that
 * realm, and authorizationFor() picks the space that fits a later URL most closely. Both build
 * their keys with the same helpers, so a change to a key's form applies to storing and lookup
 * alike.
 */
#include "knowncredentials.h"

#include <QtCore/QMutexLocker>

namespace Tavlo {

KnownCredentials &KnownCredentials::instance()
{
    static KnownCredentials credentials;
    return credentials;
}

QString KnownCredentials::originOf(const QUrl &url)
{
    return url.scheme().toLower() + QLatin1String("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

// "/repo/Updates.xml" gives "/repo/". Without a slash lastIndexOf() is -1, so the folder is empty
// and matches every path of the origin.
QString KnownCredentials::folderOf(const QUrl &url)
{
    const QString path = url.path();
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void KnownCredentials::accept(const QUrl &url, const QString &realm, const QString &user,
                              const QString &password)
{
    Space space { originOf(url), folderOf(url), realm,
                  "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64() };
    QMutexLocker locker(&m_mutex);
    // A realm's space is the widest folder it was accepted for; the login
    // accepted last serves all of it.
    const auto sameRealm = [&space](const Space &known) {
        return known.origin == space.origin && known.realm == space.realm;
    };
    // With "/repo/" known, a login accepted for "/repo/sub/" is widened to "/repo/".
    for (const Space &known : std::as_const(m_spaces)) {
        if (sameRealm(known) && space.folder.startsWith(known.folder))
            space.folder = known.folder;
    }
    // Runs after the widening, so that the replaced entry goes too and no two folders of one realm
    // are nested; siblings such as "/a/" and "/b/" stay separate.
    m_spaces.removeIf([&](const Space &known) {
        return sameRealm(known) && known.folder.startsWith(space.folder);
    });
    m_spaces.append(space);
}

QByteArray KnownCredentials::authorizationFor(const QUrl &url) const
{
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return QByteArray();
    const QString origin = originOf(url);
    const QString path = url.path();
    QMutexLocker locker(&m_mutex);
    // Points into m_spaces, so the lock has to last until the header value is copied out.
    const Space *best = nullptr;
    for (const Space &space : m_spaces) {
        if (space.origin == origin && path.startsWith(space.folder)
            && (!best || space.folder.size() > best->folder.size())) {
            best = &space;
        }
    }
    return best ? best->authorization : QByteArray();
}

void KnownCredentials::clear()
{
    QMutexLocker locker(&m_mutex);
    m_spaces.clear();
}

} // namespace Tavlo
