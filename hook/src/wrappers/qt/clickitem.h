#ifndef WEXEL_QTWRAPPER_CLICKITEM_H
#define WEXEL_QTWRAPPER_CLICKITEM_H

#include "object.h"

class QString;
class QWidget;

namespace Wexel {

class Class;
class GlobalMethod;

namespace QtWrapper {

// clickItem, doubleClickItem and openItemContextMenu act on an entry of an
// item view, list or combo box named by its text or path. The by-name forms
// act on a scroll area's viewport, the object forms on the widget given.
SharedPtr<Object> clickItemByName(void **args, const Class *);
SharedPtr<Object> clickItemByObject(const ObjectList &args, const Class *);
SharedPtr<Object> clickItemByGUIObject(void **args, const Class *);
SharedPtr<Object> doubleClickItemByName(void **args, const Class *);
SharedPtr<Object> doubleClickItemByObject(void **args, const Class *);
SharedPtr<Object> openItemContextMenuByName(void **args, const Class *);
SharedPtr<Object> openItemContextMenuByObject(void **args, const Class *);

// The void object, or null with the inspector's error.
SharedPtr<Object> clickItemImpl(QWidget *widget, const QString &item, int x, int y, int modifier, int button,
                                bool doubleClick, bool contextMenu);

// The by-name descriptors, made on first use (the recorder names them).
GlobalMethod *clickItemByNameMethod();
GlobalMethod *doubleClickItemByNameMethod();
GlobalMethod *openItemContextMenuByNameMethod();

// The seven overloads, in the order they are picked.
void registerClickItemFunctions();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_CLICKITEM_H
