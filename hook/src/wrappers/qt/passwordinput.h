#ifndef WEXEL_QTWRAPPER_PASSWORDINPUT_H
#define WEXEL_QTWRAPPER_PASSWORDINPUT_H

#include <QtCore/QString>

class QObject;

namespace Wexel {
namespace QtWrapper {

// A line edit that does not show what is typed (Password,
// PasswordEchoOnEdit, NoEcho): its text never leaves the hook in the clear.
bool isPasswordInput(const QObject *object);
// The text as it may be recorded for the object: one "*" per character
// for a password input, else unchanged.
QString recordableText(const QObject *object, const QString &text);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_PASSWORDINPUT_H
