#ifndef WEXEL_NULLNATIVEINTERFACE_H
#define WEXEL_NULLNATIVEINTERFACE_H

#include "nativeinterface.h"

namespace Wexel {

// The interface of a platform without native input: every operation fails
// with the one reason given, so a caller learns why. Letting go of no
// modifiers is the only thing it can do.
class NullNativeInterface : public NativeInterface
{
public:
    explicit NullNativeInterface(const QString &reason) : m_reason(reason) {}

    QString reason() const { return m_reason; }

    using NativeInterface::desktopScreenshot;
    FunctionCallResult<Screenshot> desktopScreenshot(const NativeRect &rect, int screen) override;
    void recordScreen(unsigned appId, const QMap<QString, QVariant> &configuration,
                      ResponseListener<BinaryStream *> *listener) override;
    FunctionCallResult<QString> getClipboardText() override;
    FunctionCallResult<void> setClipboardText(const QString &text) override;
    FunctionCallResult<NativePoint> pointerPosition() override;
    FunctionCallResult<void> pointerButton(MouseButton::Value button, bool press, int clickCount) override;
    FunctionCallResult<void> pointerButton(MouseButton::Value button, bool press, const NativePoint &point,
                                           int clickCount) override;
    FunctionCallResult<void> pointerMove(const NativePoint &point) override;
    FunctionCallResult<void> pointerWarp(const NativePoint &point) override;
    using NativeInterface::wheelRoll;
    FunctionCallResult<void> wheelRoll(int steps) override;
    FunctionCallResult<void> pointerDragAndDropBegin(const NativePoint &point, MouseButton::Value button,
                                                     int stepFactor) override;
    FunctionCallResult<void> pointerDragAndDropEnd(const NativePoint &point, MouseButton::Value button,
                                                   int nativeModifiers, bool drop) override;
    FunctionCallResult<void> keyCode(unsigned code, unsigned modifiers, NativeKeyCodeSet set, bool press) override;
    FunctionCallResult<void> typeCharacter(QChar character, int flags) override;
    FunctionCallResult<void> keyboardPressRelease(const QString &key, bool press) override;
    bool isValidSpecialKey(const QString &name) override;
    FunctionCallResult<void> pressReleaseModifiers(int nativeModifiers, bool press) override;
    bool isModifierPressed(ModifierKey key) override;
    FunctionCallResult<KeyStroke> charToKeyStroke(QChar character, bool shifted) override;
    FunctionCallResult<void> touch(TouchType type, const NativePoint &point, unsigned id, unsigned flags) override;
    FunctionCallResult<void> sendTextToWindow(const QString &window, const QString &text) override;
    FunctionCallResult<void> sendKeyEventToFocusWindow(const QString &text) override;
    FunctionCallResult<void> sendKeys(const QString &keys, bool press) override;
    NativeInterface *threadSafeCopy() override;

private:
    FunctionCallResult<void> refuse() const { return FunctionCallResult<void>::error(m_reason); }

    const QString m_reason;
};

} // namespace Wexel

#endif // WEXEL_NULLNATIVEINTERFACE_H
