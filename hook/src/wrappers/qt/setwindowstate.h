#ifndef WEXEL_QTWRAPPER_SETWINDOWSTATE_H
#define WEXEL_QTWRAPPER_SETWINDOWSTATE_H

#include "globalclass.h"
#include "windowstate.h"

class QWidget;

namespace Wexel {
namespace QtWrapper {

// setWindowState(object, state) on widgets: Normal, Maximize, Minimize or
// Fullscreen; None and any other value are refused.
SharedPtr<Object> setWindowStateImpl(QWidget *widget, WindowState::Value state);
SharedPtr<Object> setWindowStateByObject(void **args, const Class *);
SharedPtr<Object> setWindowStateByName(void **args, const Class *);
GlobalMethod *setWindowStateByNameMethod();
void registerSetWindowStateFunctions();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_SETWINDOWSTATE_H
