#ifndef TAVLO_EXTERNALLINKS_H
#define TAVLO_EXTERNALLINKS_H

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QUrl;
QT_END_NAMESPACE

namespace Tavlo {

// Hands a link from repository-supplied text to the desktop when it is an
// http, https or mailto link; any other link is logged and dropped, so a
// text cannot make the desktop run or open local things. True when opened.
bool openExternalLink(const QUrl &url);

} // namespace Tavlo

#endif // TAVLO_EXTERNALLINKS_H
