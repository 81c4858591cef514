#ifndef WEXEL_QTWRAPPER_RECORDEDCALLSSTANDIN_H
#define WEXEL_QTWRAPPER_RECORDEDCALLSSTANDIN_H

// STAND-IN until the drag, context-menu, tab and drag-and-drop functions
// come: the by-name descriptors the recorder writes its calls against (name
// and signature only; they are never added to the global class, so calling
// one fails). Drop this file when the real ones land and include clicktab.h,
// drag.h, mousedrag.h and opencontextmenu.h in widgetrecordercalls.cpp.

#include "globalclass.h"

namespace Wexel {
namespace QtWrapper {

GlobalMethod *dragAndDropNCNCAMethod();
GlobalMethod *mouseDragByNameMethod();
GlobalMethod *dragItemByByNameMethod();
GlobalMethod *openContextMenuByNameMethod();
GlobalMethod *clickTabByNameMethod();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_RECORDEDCALLSSTANDIN_H
