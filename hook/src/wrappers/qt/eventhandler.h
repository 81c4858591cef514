#ifndef WEXEL_QTWRAPPER_EVENTHANDLER_H
#define WEXEL_QTWRAPPER_EVENTHANDLER_H

#include "object.h"

#include <QtCore/QEvent>
#include <QtCore/QString>

class QObject;

namespace Wexel {
namespace QtWrapper {

// Script event handlers of a delivered event: those of its class's name
// ("QMouseEvent"), then those of a shown top-level widget's synthetic name
// ("DialogOpened"). A name no handler was ever installed for costs one
// lookup and no wrapping.
void triggerEventHandlers(QObject *receiver, QEvent *event);
// Empty for types scripts have no name for.
QString eventTypeToString(const QEvent::Type &type);
QString convertToFakeEvent(QObject *receiver, QEvent *event);
// The object's, its class's and the global handler, in this order.
void handleEvent(SharedPtr<Object> receiver, const QString &eventName);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_EVENTHANDLER_H
