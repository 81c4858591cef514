#ifndef WEXEL_QTWRAPPER_TOUCHSUPPORT_H
#define WEXEL_QTWRAPPER_TOUCHSUPPORT_H

// tapObject and gesture on widgets, model indexes and objects by name. The
// window forms of the same names are the window registrars'.

#include "globalclass.h"
#include "touchbuilder.h"

class QWidget;

namespace Wexel {
namespace QtWrapper {

// The widget descriptors the touch recorder records its calls with; null
// before initTouchFunctions().
extern GlobalMethod *tapObjectMethod;
extern GlobalMethod *tapObjectMethodWithXY;
extern GlobalMethod *tapObjectMethodWithModifiers;
extern GlobalMethod *gestureMethod;

SharedPtr<Object> touchTapByObject(const ObjectList &args, const Class *);
SharedPtr<Object> touchGestureByObject(const ObjectList &args, const Class *);
// Replays the builder's last gesture on the widget's window, its points
// taken from the event widget's coordinates.
SharedPtr<Object> widgetGesture(QWidget *widget, TouchBuilder *builder);

// Every tapObject and gesture form, once.
void initTouchFunctions();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_TOUCHSUPPORT_H
