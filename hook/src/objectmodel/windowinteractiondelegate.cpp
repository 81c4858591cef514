#include "windowinteractiondelegate.h"

namespace Wexel {

namespace {
QString typeOf(SharedPtr<Object> object)
{
    return object ? object->className() : QString();
}
}

FunctionCallResult<void> WindowInteractionDelegate::setFullscreenWindow(SharedPtr<Object> object)
{
    return FunctionCallResult<void>::error(
        QStringLiteral("Setting fullscreen state on objects of type %1 is not supported.").arg(typeOf(object)));
}

FunctionCallResult<void> WindowInteractionDelegate::setForegroundWindow(SharedPtr<Object> object)
{
    return FunctionCallResult<void>::error(
        QStringLiteral("Setting foreground state on objects of type %1 is not supported.").arg(typeOf(object)));
}

FunctionCallResult<void> WindowInteractionDelegate::setFocusedWindow(SharedPtr<Object> object)
{
    return FunctionCallResult<void>::error(
        QStringLiteral("Focusing objects of type %1 is not supported.").arg(typeOf(object)));
}

FunctionCallResult<SharedPtr<Object>> WindowInteractionDelegate::focusedWindow()
{
    return FunctionCallResult<SharedPtr<Object>>::success(SharedPtr<Object>());
}

FunctionCallResult<Rect<>> WindowInteractionDelegate::windowGeometry(SharedPtr<Object> object)
{
    return FunctionCallResult<Rect<>>::error(
        QStringLiteral("Fetching window geometry for objects of type %1 is not supported.").arg(typeOf(object)));
}

} // namespace Wexel
