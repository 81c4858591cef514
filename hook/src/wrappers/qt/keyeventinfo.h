#ifndef WEXEL_QTWRAPPER_KEYEVENTINFO_H
#define WEXEL_QTWRAPPER_KEYEVENTINFO_H

#include "functioncallresult.h"

#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/Qt>

#include <vector>

namespace Wexel {
namespace QtWrapper {

// One key stroke to replay: the key, the modifiers it carries and the text
// it produces (possibly none).
struct KeyEventInfo
{
    KeyEventInfo(Qt::Key k, Qt::KeyboardModifiers m, const QString &t) : key(k), modifiers(m), text(t) {}

    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// A text is either one special key in angle brackets ("<Ctrl+A>") or
// plain characters.
FunctionCallResult<void> textToKeyEventInfo(const QString &text, std::vector<KeyEventInfo> &out);
FunctionCallResult<void> plainTextToKeyEventInfo(const QString &text, std::vector<KeyEventInfo> &out);
// Rewrites the platform's words for Ctrl and strips a keypad prefix.
QPair<QString, Qt::KeyboardModifiers> normalizeSpecialKeyText(const QString &text);
FunctionCallResult<void> specialKeyTextToKeyEventInfo(const QString &name, Qt::KeyboardModifiers modifiers,
                                                      std::vector<KeyEventInfo> &out);
// "Ctrl", "Shift", "Alt" or "Meta" alone.
bool singleModifierKeyToKeyEventInfo(const QString &name, std::vector<KeyEventInfo> &out);
void tryHandleNumPad(QString &name, Qt::KeyboardModifiers &modifiers);
Qt::Key keyFromSequence(int combined);
Qt::KeyboardModifiers modifiersFromSequence(int combined);
// The modifier a modifier key itself holds down; none for other keys.
Qt::KeyboardModifiers modifierOfKey(int key);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_KEYEVENTINFO_H
