#ifndef TAVLO_DOWNLOADSUPPORT_P_H
#define TAVLO_DOWNLOADSUPPORT_P_H

#include "downloadfiletask_p.h"
#include "knowncredentials.h"

#include <QtCore/QDateTime>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

// What the task's files share about requests and the items' bounds.

namespace Tavlo {

// URLs go into messages and logs without their password.
inline QString displayUrl(const QUrl &url)
{
    return url.toString(QUrl::RemovePassword);
}

inline QString displaySource(const QString &source)
{
    return displayUrl(QUrl(source, QUrl::TolerantMode));
}

inline QNetworkRequest requestFor(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Redirects are followed by hand, each through here: a login goes only
    // where it was accepted.
    const QByteArray authorization = KnownCredentials::instance().authorizationFor(url);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    return request;
}

inline quint64 maximumSizeFor(const FileTaskItem &item)
{
    const QString path = QUrl(item.source(), QUrl::TolerantMode).path();
    if (path.endsWith(QLatin1String(".sha1"), Qt::CaseInsensitive))
        return Downloader::MaxChecksumFileSize;
    bool ok = false;
    const quint64 declared = item.value(MaximumSizeRole).toULongLong(&ok);
    if (ok && declared > 0)
        return declared;
    if (path.endsWith(QLatin1String("Updates.xml"), Qt::CaseInsensitive))
        return Downloader::MaxUpdatesXmlSize;
    return 0;
}

// The server is too busy for this request (503) or for this client (429).
inline bool isRefusal(const QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status == 503 || status == 429;
}

// How long the server asks a refused client to wait: Retry-After in seconds
// or as an HTTP date; 0 without one.
inline qint64 retryAfterMs(const QNetworkReply *reply)
{
    const QByteArray value = reply->rawHeader("Retry-After").trimmed();
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const qint64 seconds = value.toLongLong(&ok);
    if (ok)
        return qBound<qint64>(0, seconds, qint64(1) << 31) * 1000;
    // An HTTP date names its zone GMT, which the parser reads as an offset.
    QString date = QString::fromLatin1(value);
    if (date.endsWith(QLatin1String(" GMT")))
        date = date.chopped(3) + QLatin1String("+0000");
    const QDateTime at = QDateTime::fromString(date, Qt::RFC2822Date);
    return at.isValid() ? qMax<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(at)) : 0;
}

} // namespace Tavlo

#endif // TAVLO_DOWNLOADSUPPORT_P_H
