#include "nullnativeinterface.h"

namespace Wexel {

FunctionCallResult<Screenshot> NullNativeInterface::desktopScreenshot(const NativeRect &, int)
{
    return FunctionCallResult<Screenshot>::error(m_reason);
}

void NullNativeInterface::recordScreen(unsigned, const QMap<QString, QVariant> &,
                                       ResponseListener<BinaryStream *> *listener)
{
    listener->error(m_reason);
}

FunctionCallResult<QString> NullNativeInterface::getClipboardText()
{
    return FunctionCallResult<QString>::error(m_reason);
}

FunctionCallResult<void> NullNativeInterface::setClipboardText(const QString &)
{
    return refuse();
}

FunctionCallResult<NativePoint> NullNativeInterface::pointerPosition()
{
    return FunctionCallResult<NativePoint>::error(m_reason);
}

FunctionCallResult<void> NullNativeInterface::pointerButton(MouseButton::Value, bool, int)
{
    return refuse();
}

FunctionCallResult<void> NullNativeInterface::pointerButton(MouseButton::Value, bool, const NativePoint &, int)
{
    return refuse();
}

FunctionCallResult<void> NullNativeInterface::pointerMove(const NativePoint &)
{
    return refuse();
}

FunctionCallResult<void> NullNativeInterface::pointerWarp(const NativePoint &)
{
    return refuse();
}

FunctionCallResult<void> NullNativeInterface::wheelRoll(int)
{
    return refuse();
}

FunctionCallResult<void> NullNativeInterface::pointerDragAndDropBegin(const NativePoint &, MouseButton::Value, int)
{
    return refuse();
}

FunctionCallResult<void> NullNativeInterface::pointerDragAndDropEnd(const NativePoint &, MouseButton::Value, int,
                                                                    bool)
{
    return refuse();
}

FunctionCallResult<void> NullNativeInterface::keyCode(unsigned, unsigned, NativeKeyCodeSet, bool)
{
    return refuse();
}

FunctionCallResult<void> NullNativeInterface::typeCharacter(QChar, int)
{
    return refuse();
}

FunctionCallResult<void> NullNativeInterface::keyboardPressRelease(const QString &, bool)
{
    return refuse();
}

bool NullNativeInterface::isValidSpecialKey(const QString &)
{
    return false;
}

FunctionCallResult<void> NullNativeInterface::pressReleaseModifiers(int nativeModifiers, bool)
{
    return nativeModifiers == 0 ? FunctionCallResult<void>::success() : refuse();
}

bool NullNativeInterface::isModifierPressed(ModifierKey)
{
    return false;
}

FunctionCallResult<NativeInterface::KeyStroke> NullNativeInterface::charToKeyStroke(QChar, bool)
{
    return FunctionCallResult<KeyStroke>::error(m_reason);
}

FunctionCallResult<void> NullNativeInterface::touch(TouchType, const NativePoint &, unsigned, unsigned)
{
    return refuse();
}

FunctionCallResult<void> NullNativeInterface::sendTextToWindow(const QString &, const QString &)
{
    return refuse();
}

FunctionCallResult<void> NullNativeInterface::sendKeyEventToFocusWindow(const QString &)
{
    return refuse();
}

FunctionCallResult<void> NullNativeInterface::sendKeys(const QString &, bool)
{
    return refuse();
}

NativeInterface *NullNativeInterface::threadSafeCopy()
{
    return new NullNativeInterface(m_reason);
}

} // namespace Wexel
