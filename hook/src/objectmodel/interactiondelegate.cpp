#include "interactiondelegate.h"

#include "inspector.h"

namespace Wexel {

namespace {
FunctionCallResult<void> refuse(const QString &action, SharedPtr<Object> object)
{
    return FunctionCallResult<void>::error(InteractionDelegate::unsupportedText(action, object));
}
}

QString InteractionDelegate::unsupportedText(const QString &action, SharedPtr<Object> object)
{
    if (!object)
        return QStringLiteral("Cannot %1 on invalid object").arg(action);
    if (object->isNull())
        return QStringLiteral("Cannot %1 on null-object of type %2").arg(action, object->className());
    return QStringLiteral("Cannot %1 on an object of type %2").arg(action, object->className());
}

FunctionCallResult<void> InteractionDelegate::mousePress(SharedPtr<Object> object, int, int, int, int, bool press)
{
    return refuse(press ? QStringLiteral("mousePress") : QStringLiteral("mouseRelease"), object);
}

bool InteractionDelegate::doubleClick(SharedPtr<Object>) { return false; }
bool InteractionDelegate::doubleClick(SharedPtr<Object>, int, int, int, int) { return false; }
bool InteractionDelegate::clickButton(SharedPtr<Object>) { return false; }

FunctionCallResult<void> InteractionDelegate::setFocus(SharedPtr<Object> object)
{
    return refuse(QStringLiteral("set focus"), object);
}

FunctionCallResult<void> InteractionDelegate::typeText(SharedPtr<Object> object, const QString &)
{
    return refuse(QStringLiteral("type"), object);
}

bool InteractionDelegate::ensureVisible(SharedPtr<Object>, int, int) { return true; }

SharedPtr<Object> InteractionDelegate::dragItemBy(SharedPtr<Object> object, int, int, int, int, int, int)
{
    Inspector::self()->setError(unsupportedText(QStringLiteral("dragItemBy"), object));
    return SharedPtr<Object>();
}

FunctionCallResult<void> InteractionDelegate::wheel(SharedPtr<Object> object, int, int, int, int, int)
{
    return refuse(QStringLiteral("wheel"), object);
}

FunctionCallResult<void> InteractionDelegate::longMouseClick(SharedPtr<Object> object, int, int, int, int)
{
    return refuse(QStringLiteral("click mouse"), object);
}

FunctionCallResult<void> InteractionDelegate::longMouseDrag(SharedPtr<Object> object, int, int, int, int, int, int)
{
    return refuse(QStringLiteral("drag mouse"), object);
}

FunctionCallResult<void> InteractionDelegate::tapObject(SharedPtr<Object> object, int, int, int, int)
{
    return refuse(QStringLiteral("tap"), object);
}

FunctionCallResult<void> InteractionDelegate::touchAndDrag(SharedPtr<Object> object, int, int, int, int, int, int)
{
    return refuse(QStringLiteral("touch"), object);
}

FunctionCallResult<void> InteractionDelegate::doubleTap(SharedPtr<Object> object, int, int, int)
{
    return refuse(QStringLiteral("double-tap"), object);
}

FunctionCallResult<void> InteractionDelegate::touchPressOrRelease(SharedPtr<Object> object, int, int, int,
                                                                  bool press)
{
    return refuse(press ? QStringLiteral("touchPress") : QStringLiteral("touchRelease"), object);
}

} // namespace Wexel
