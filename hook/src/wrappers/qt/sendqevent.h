#ifndef WEXEL_QTWRAPPER_SENDQEVENT_H
#define WEXEL_QTWRAPPER_SENDQEVENT_H

#include <QtCore/QtGlobal>

class QEvent;
class QInputEvent;
class QObject;

namespace Wexel {
namespace QtWrapper {

// The platform's current event time for the receiver: the X server's on
// xcb, else Qt's event clock; 0 without an application.
quint64 inputEventTime(QObject *receiver);

// Stamps the event with the current event time and posts it as a
// spontaneous event; the event is handed over.
void postInputEvent(QObject *receiver, QInputEvent *event);
// The same, delivered before returning; the event stays the caller's.
void sendInputEvent(QObject *receiver, QInputEvent *event);
// Delivers the event through the application's notify, marked as the
// window system marks its own; nothing without an application.
void sendSpontaneousEvent(QObject *receiver, QEvent *event);
// Posts the event, handed over, so that it arrives spontaneous and in
// posting order; with WEXEL_EVENT_HACK "1" it is sent at once instead.
void postSpontaneousEvent(QObject *receiver, QEvent *event);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_SENDQEVENT_H
