#ifndef WEXEL_QTWRAPPER_QTWRAPPERREGISTRATION_H
#define WEXEL_QTWRAPPER_QTWRAPPERREGISTRATION_H

#include <QtCore/QStringList>

namespace Wexel {

class LogInterface;

namespace QtWrapper {

class Application;

// The Qt script types, the global functions on Qt objects and the
// delegates of each kind of Qt object. Each runs once per process, on the
// GUI thread, after the inspector exists; a repeated call does nothing.
void initQtTypes();
void initQtFunctions();
void initQtDelegates();

// Every registration of the adapter's start, in its order, once per
// process: the three above with the other families between them.
void registerScriptTypes(Application *adapter, LogInterface *log);

// What the registration has done so far, one "function: row" text per
// row, in order; the rows still to be filled in say so.
QStringList registrationRows();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTWRAPPERREGISTRATION_H
