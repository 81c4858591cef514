#ifndef WEXEL_QTWRAPPER_OPENCONTEXTMENU_H
#define WEXEL_QTWRAPPER_OPENCONTEXTMENU_H

// openContextMenu at (x, y) of an object with a modifier: an extension's
// GUI object opens it itself or is right-clicked; every other object goes
// through its class's interaction delegate.

#include "globalclass.h"

namespace Wexel {
namespace QtWrapper {

SharedPtr<Object> openContextMenu(SharedPtr<Object> object, int x, int y, int modifier);

SharedPtr<Object> openContextMenuByName(void **args, const Class *);
SharedPtr<Object> openContextMenuByObject(const ObjectList &args, const Class *);

GlobalMethod *openContextMenuByNameMethod();
GlobalMethod *createOpenContextMenuByObjectMethod(const QString &className);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_OPENCONTEXTMENU_H
