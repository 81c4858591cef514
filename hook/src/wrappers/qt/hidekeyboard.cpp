#include "hidekeyboard.h"

#include "globalfunctions.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>

namespace Wexel {
namespace QtWrapper {

SharedPtr<Object> hideKeyboard(void **, const Class *)
{
    QInputMethod *method = QGuiApplication::inputMethod();
    if (!method)
        return SharedPtr<Object>();
    method->hide();
    return succeeded();
}

void registerHideKeyboardFunctions()
{
    addGlobalMethod(new GlobalMethod(&hideKeyboard, voidReturn(), QStringLiteral("hideKeyboard"), Signature(), true));
}

} // namespace QtWrapper
} // namespace Wexel
