#include "replaytypetext_qpa.h"

#include "keyeventinfo.h"
#include "qguiprivateheaders.h"

#include <QtGui/QGuiApplication>

namespace Wexel {
namespace QtWrapper {

void postKeyEvent(QWindow *window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers,
                  const QString &text)
{
    QGuiPrivateHeaders::handleKeyEvent(window, type, key, modifiers, text, false, 1);
}

void postSingleModifierKeyEvent(QWindow *window, Qt::Key key, Qt::KeyboardModifier modifier,
                                Qt::KeyboardModifiers &state)
{
    if (state.testFlag(modifier)) {
        state &= ~modifier;
        postKeyEvent(window, QEvent::KeyRelease, key, state, QString());
    } else {
        state |= modifier;
        postKeyEvent(window, QEvent::KeyPress, key, state, QString());
    }
}

void postModifierKeyEvents(QWindow *window, Qt::KeyboardModifiers from, Qt::KeyboardModifiers to)
{
    static const struct
    {
        Qt::Key key;
        Qt::KeyboardModifier modifier;
    } modifierKeys[] = {{Qt::Key_Shift, Qt::ShiftModifier},
                        {Qt::Key_Control, Qt::ControlModifier},
                        {Qt::Key_Alt, Qt::AltModifier},
                        {Qt::Key_Meta, Qt::MetaModifier}};
    Qt::KeyboardModifiers state = from;
    for (const auto &entry : modifierKeys) {
        if (from.testFlag(entry.modifier) != to.testFlag(entry.modifier))
            postSingleModifierKeyEvent(window, entry.key, entry.modifier, state);
    }
}

FunctionCallResult<void> replayTypeText(QWindow *window, const QString &text)
{
    std::vector<KeyEventInfo> events;
    const FunctionCallResult<void> parsed = textToKeyEventInfo(text, events);
    if (parsed.isError())
        return parsed;
    const Qt::KeyboardModifiers initial = QGuiApplication::keyboardModifiers();
    Qt::KeyboardModifiers current = initial;
    for (const KeyEventInfo &event : events) {
        postModifierKeyEvents(window, current, event.modifiers);
        postKeyEvent(window, QEvent::KeyPress, event.key, event.modifiers, event.text);
        postKeyEvent(window, QEvent::KeyRelease, event.key, event.modifiers, event.text);
        current = event.modifiers;
    }
    postModifierKeyEvents(window, current, initial);
    return FunctionCallResult<void>::success();
}

} // namespace QtWrapper
} // namespace Wexel
