#ifndef WEXEL_QGUIPRIVATEHEADERS_H
#define WEXEL_QGUIPRIVATEHEADERS_H

#include <QtCore/QtGlobal>

// What the hook reads of Qt GUI's private parts.
namespace QGuiPrivateHeaders {

// Milliseconds on Qt's GUI event clock, the time base of its input events.
quint64 eventTimeElapsed();

} // namespace QGuiPrivateHeaders

#endif // WEXEL_QGUIPRIVATEHEADERS_H
