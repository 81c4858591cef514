#include "qguiprivateheaders.h"

#include <QtGui/qpa/qwindowsysteminterface_p.h>

static_assert(QT_VERSION == QT_VERSION_CHECK(6, 4, 2), "the GUI event clock is read as Qt 6.4.2 keeps it");

namespace QGuiPrivateHeaders {

quint64 eventTimeElapsed()
{
    return quint64(QWindowSystemInterfacePrivate::eventTime.elapsed());
}

} // namespace QGuiPrivateHeaders
