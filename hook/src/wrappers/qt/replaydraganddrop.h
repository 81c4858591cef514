#ifndef WEXEL_QTWRAPPER_REPLAYDRAGANDDROP_H
#define WEXEL_QTWRAPPER_REPLAYDRAGANDDROP_H

// Drag and drop between windows: the objects are checked, then the call is
// refused, since no native replay serves windows here.

#include "inputconstants.h"
#include "object.h"

#include <QtCore/QPoint>

namespace Wexel {
namespace QtWrapper {

// The centre in the object's own coordinates once it is there and on
// screen; false after the error has been set.
bool fetchObjectCenter(SharedPtr<Object> object, QPoint *centre);

SharedPtr<Object> replayDragAndDropImpl(SharedPtr<Object> source, const QPoint &sourcePosition,
                                        SharedPtr<Object> target, const QPoint &targetPosition,
                                        Modifier::Value modifier, MouseButton::Value button);

SharedPtr<Object> replayDragAndDrop(SharedPtr<Object> source, int sx, int sy, SharedPtr<Object> target, int tx,
                                    int ty, int action);
SharedPtr<Object> replayDragAndDrop(SharedPtr<Object> source, int sx, int sy, SharedPtr<Object> target, int tx,
                                    int ty);
SharedPtr<Object> replayDragAndDrop(SharedPtr<Object> source, SharedPtr<Object> target, int action);
SharedPtr<Object> replayDragAndDrop(SharedPtr<Object> source, SharedPtr<Object> target);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_REPLAYDRAGANDDROP_H
