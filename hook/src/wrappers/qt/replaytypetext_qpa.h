#ifndef WEXEL_QTWRAPPER_REPLAYTYPETEXT_QPA_H
#define WEXEL_QTWRAPPER_REPLAYTYPETEXT_QPA_H

#include "functioncallresult.h"

#include <QtCore/QEvent>
#include <QtCore/QString>

class QWindow;

namespace Wexel {
namespace QtWrapper {

// Types the text (plain characters or one "<special key>") into the window
// as platform key input, pressing and releasing the modifier keys each key
// needs and restoring the application's modifiers at the end.
FunctionCallResult<void> replayTypeText(QWindow *window, const QString &text);
void postKeyEvent(QWindow *window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers,
                  const QString &text);
void postSingleModifierKeyEvent(QWindow *window, Qt::Key key, Qt::KeyboardModifier modifier,
                                Qt::KeyboardModifiers &state);
void postModifierKeyEvents(QWindow *window, Qt::KeyboardModifiers from, Qt::KeyboardModifiers to);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_REPLAYTYPETEXT_QPA_H
