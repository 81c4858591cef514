#ifndef WEXEL_QTWRAPPER_QTSIGNALHANDLER_H
#define WEXEL_QTWRAPPER_QTSIGNALHANDLER_H

#include <QtCore/QString>

class QObject;

namespace Wexel {
namespace QtWrapper {

// Script signal handlers: the name of a script function per signal of an
// object, or per signal of every object matching a multi-property name (a
// lazy handler, object null). A caught signal sends the runner one
// "callBack" per matching handler, the last added first. GUI thread only.
QString normalizeSignature(const QString &signature);
// False when that handler is already there for that source.
bool addSignalHandler(QObject *object, const QString &objectName, const QString &signature,
                      const QString &handler);
// False when there was no such handler; the last one gone unsets the spy.
bool removeSignalHandler(QObject *object, const QString &objectName, const QString &signature,
                         const QString &handler);
// Every handler goes and a running wait ends.
void clearSignalHandlers();
int numSignalHandlers();

// Runs the event loop until the object emits the signal or the time-out
// passes; true when it came. A time-out of 0 or less answers at once.
bool waitForSignal(QObject *object, const QString &signature, int timeoutMs);
void finishWaitForSignal(QObject *sender, const QString &signature);

void triggerSignalHandlers(QObject *sender, const QString &signature, int signalIndex, void **argv);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTSIGNALHANDLER_H
