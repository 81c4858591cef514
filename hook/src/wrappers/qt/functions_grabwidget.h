#ifndef WEXEL_QTWRAPPER_FUNCTIONS_GRABWIDGET_H
#define WEXEL_QTWRAPPER_FUNCTIONS_GRABWIDGET_H

#include "object.h"
#include "objectlist.h"

namespace Wexel {

class Class;

namespace QtWrapper {

// grabWidget's script forms: a widget, with grab options, an extension GUI
// object, an action, a model index and graphics items, all deprecated.
void registerGrabWidgetFunctions();

SharedPtr<Object> grabWidget(void **args, const Class *returnType);
SharedPtr<Object> grabWidgetWithOptions(void **args, const Class *returnType);
SharedPtr<Object> grabWidgetByGUIObject(void **args, const Class *returnType);
// Objects that only know their rectangle on the screen.
SharedPtr<Object> grabWidgetUsingGeometryDelegate(const ObjectList &args, const Class *returnType);
// An item from its view's viewport; the focus stays.
SharedPtr<Object> grabModelIndex(const ObjectList &args, const Class *returnType);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_FUNCTIONS_GRABWIDGET_H
