#ifndef TAVLO_DOWNLOADSUPPORT_P_H
#define TAVLO_DOWNLOADSUPPORT_P_H

#include "downloadfiletask_p.h"
#include "knowncredentials.h"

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

} // namespace Tavlo

#endif // TAVLO_DOWNLOADSUPPORT_P_H
