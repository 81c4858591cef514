#include "qobjectinteractiondelegate.h"

#include "inspector.h"

namespace Wexel {
namespace QtWrapper {

namespace {
bool refuse(const char *action, SharedPtr<Object> object)
{
    Inspector::self()->setError(InteractionDelegate::unsupportedText(QLatin1String(action), object));
    return false;
}
}

QObjectInteractionDelegate::QObjectInteractionDelegate(const QString &className) : InteractionDelegate(className) {}

bool QObjectInteractionDelegate::click(SharedPtr<Object> object)
{
    return refuse("click", object);
}

bool QObjectInteractionDelegate::click(SharedPtr<Object> object, int, int, int, int)
{
    return refuse("click", object);
}

bool QObjectInteractionDelegate::doubleClick(SharedPtr<Object> object)
{
    return refuse("double-click", object);
}

bool QObjectInteractionDelegate::doubleClick(SharedPtr<Object> object, int, int, int, int)
{
    return refuse("double-click", object);
}

bool QObjectInteractionDelegate::clickButton(SharedPtr<Object> object)
{
    return refuse("click", object);
}

FunctionCallResult<void> QObjectInteractionDelegate::setFocus(SharedPtr<Object> object)
{
    return FunctionCallResult<void>::error(unsupportedText(QStringLiteral("set focus"), object));
}

FunctionCallResult<void> QObjectInteractionDelegate::typeText(SharedPtr<Object> object, const QString &)
{
    return FunctionCallResult<void>::error(unsupportedText(QStringLiteral("type"), object));
}

bool QObjectInteractionDelegate::openContextMenu(SharedPtr<Object> object, int, int, int)
{
    return refuse("open context-menu", object);
}

FunctionCallResult<void> QObjectInteractionDelegate::ensureReady(SharedPtr<Object>)
{
    return FunctionCallResult<void>();
}

} // namespace QtWrapper
} // namespace Wexel
