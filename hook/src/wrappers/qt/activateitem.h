#ifndef WEXEL_QTWRAPPER_ACTIVATEITEM_H
#define WEXEL_QTWRAPPER_ACTIVATEITEM_H

#include "object.h"

class QWidget;

namespace Wexel {

class Class;
class GlobalMethod;

namespace QtWrapper {

// activateItem chooses an entry of a menu or menu bar, by name, on the
// widget or on the action itself. It only queues the click: success comes
// back before the entry is clicked.
SharedPtr<Object> activateItemByName(void **args, const Class *);
SharedPtr<Object> activateItemByObject(void **args, const Class *);
SharedPtr<Object> activateItemByAction(const ObjectList &args, const Class *);
// Looks the item up in the widget and queues it; the void object, or null
// with the inspector's error.
SharedPtr<Object> activateItemImpl(QWidget *widget, const QString &item);

// The three overloads, by name, on a QWidget and on a QAction.
void registerActivateItemFunctions();
// The QAction overload, for a recorded menu activation; null before
// registration.
const GlobalMethod *activateItemByNameMethod();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_ACTIVATEITEM_H
