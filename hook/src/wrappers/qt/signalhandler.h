#ifndef WEXEL_QTWRAPPER_SIGNALHANDLER_H
#define WEXEL_QTWRAPPER_SIGNALHANDLER_H

#include "object.h"

#include <QtCore/QString>

class QObject;

namespace Wexel {

class Class;

namespace QtWrapper {

// installSignalHandler, installLazySignalHandler, uninstallSignalHandler,
// uninstallLazySignalHandler and waitForSignal on the global class, once.
void registerSignalHandlerFunctions();

// Whether the object's class emits the signal; otherwise the inspector's
// error names the object (objectName, or its real name when empty), the
// signal as given and the overloads of that name.
bool validateSignature(QObject *object, const QString &objectName, const QString &signature);

SharedPtr<Object> installSignalHandlerByName(void **args, const Class *);
SharedPtr<Object> installSignalHandlerByObject(void **args, const Class *);
SharedPtr<Object> installLazySignalHandler(void **args, const Class *);
SharedPtr<Object> uninstallSignalHandlerByName(void **args, const Class *);
SharedPtr<Object> uninstallSignalHandlerByObject(void **args, const Class *);
SharedPtr<Object> uninstallLazySignalHandler(void **args, const Class *);
SharedPtr<Object> waitForSignal(const ObjectList &args, const Class *);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_SIGNALHANDLER_H
