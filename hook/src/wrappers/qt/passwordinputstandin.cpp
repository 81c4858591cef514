#include "passwordinputstandin.h"

#include <QtWidgets/QLineEdit>

namespace Wexel {
namespace QtWrapper {

bool isPasswordInput(const QObject *object)
{
    const auto *edit = qobject_cast<const QLineEdit *>(object);
    return edit && edit->echoMode() != QLineEdit::Normal;
}

} // namespace QtWrapper
} // namespace Wexel
