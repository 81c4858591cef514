#include "passwordinput.h"

#include <QtWidgets/QLineEdit>

namespace Wexel {
namespace QtWrapper {

bool isPasswordInput(const QObject *object)
{
    const auto *edit = qobject_cast<const QLineEdit *>(object);
    return edit && edit->echoMode() != QLineEdit::Normal;
}

QString recordableText(const QObject *object, const QString &text)
{
    if (!isPasswordInput(object))
        return text;
    // Per character, not per UTF-16 unit.
    return QString(text.toUcs4().size(), QLatin1Char('*'));
}

} // namespace QtWrapper
} // namespace Wexel
