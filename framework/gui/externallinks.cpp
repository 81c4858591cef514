#include "externallinks.h"

#include "globals.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace Tavlo {

bool openExternalLink(const QUrl &url)
{
    static const QStringList allowed = { QStringLiteral("http"), QStringLiteral("https"),
                                         QStringLiteral("mailto") };
    if (!allowed.contains(url.scheme().toLower())) {
        qCWarning(lcInstallerInstallLog).noquote().nospace()
            << "Not opening the link " << url.toDisplayString()
            << ": only http, https and mailto links are opened.";
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace Tavlo
