#include "passwordinput.h"

#include "qtwutil.h"

#include <QtWidgets/QLineEdit>

namespace Wexel {
namespace QtWrapper {

bool isPasswordInput(const QObject *object)
{
    // A view's keys are typed into its scene's focused widget.
    const auto *edit = qobject_cast<const QLineEdit *>(typingTarget(const_cast<QObject *>(object)));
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
