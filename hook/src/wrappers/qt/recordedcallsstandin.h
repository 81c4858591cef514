#ifndef WEXEL_QTWRAPPER_RECORDEDCALLSSTANDIN_H
#define WEXEL_QTWRAPPER_RECORDEDCALLSSTANDIN_H

// STAND-IN until the drag, context-menu, tab and drag-and-drop functions
// and the item-view items come: the by-name descriptors the recorder writes
// its calls against (name and signature only; they are never added to the
// global class, so calling one fails), and the item lookups of item views.
// Drop this file when the real ones land and include their headers in
// widgetrecordercalls.cpp and widgetrecordernames.cpp instead.

#include "globalclass.h"
#include "object.h"
#include "viewitem.h"

class QAbstractItemView;

namespace Wexel {
namespace QtWrapper {

GlobalMethod *dragAndDropNCNCAMethod();
GlobalMethod *mouseDragByNameMethod();
GlobalMethod *dragItemByByNameMethod();
GlobalMethod *openContextMenuByNameMethod();
GlobalMethod *clickTabByNameMethod();

// The item of a view's script object at a viewport point; always null here.
SharedPtr<Object> createQAbstractItemViewItem(SharedPtr<Object> view, int x, int y);
// The index's display text under the viewport point, kind 4, without the
// occurrence and escape rules of the real item names.
ViewItem getAbstractViewItemName(int x, int y, const QAbstractItemView *view);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_RECORDEDCALLSSTANDIN_H
