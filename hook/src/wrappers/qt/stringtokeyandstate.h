#ifndef WEXEL_QTWRAPPER_STRINGTOKEYANDSTATE_H
#define WEXEL_QTWRAPPER_STRINGTOKEYANDSTATE_H

#include <QtCore/QString>

namespace Wexel {
namespace QtWrapper {

// A key text such as "Return", "Shift" or "Ctrl+Shift+F5" (Control, Command
// and Cmd read as Ctrl) as one Qt key code and its modifier state; false
// when the text names no single key.
bool stringToKeyAndState(const QString &text, int *key, int *state);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_STRINGTOKEYANDSTATE_H
