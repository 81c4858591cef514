#ifndef WEXEL_QTWRAPPER_QPANATIVEINTERFACE_H
#define WEXEL_QTWRAPPER_QPANATIVEINTERFACE_H

#include "nativeinterface.h"

#include <QtCore/QSharedPointer>
#include <QtCore/Qt>

namespace Wexel {
namespace QtWrapper {

// Input on framebuffer-type platforms, fed into Qt's window-system queue as
// the platform would feed it; the clipboard and the desktop are Qt's. What
// the platform cannot do fails with a fixed text. Copies for other threads
// share the buttons held down by injected presses.
class QPANativeInterface : public NativeInterface
{
public:
    class Private;

    QPANativeInterface();
    explicit QPANativeInterface(QSharedPointer<Private> d);
    ~QPANativeInterface() override;

    // Injected input carries no modifiers.
    Qt::KeyboardModifiers modifiersState() const;
    FunctionCallResult<void> sendQtKey(bool press, int key, Qt::KeyboardModifiers modifiers,
                                       unsigned nativeScanCode, unsigned nativeVirtualKey, const QString &text);

    QStringList getCapabilities() const override;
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
    // One notch of 120 per step.
    FunctionCallResult<void> wheelRoll(int steps) override;
    // Presses, then circles around the press point so that a drag starts,
    // once by one pixel unless the factor is 1, then by the factor.
    FunctionCallResult<void> pointerDragAndDropBegin(const NativePoint &point, MouseButton::Value button,
                                                     int stepFactor) override;
    // drop: glides to the point in twenty moves and releases there;
    // otherwise releases where the pointer is.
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

    // The buttons injected presses hold down, across all copies.
    Qt::MouseButtons heldButtons() const;

private:
    QSharedPointer<Private> d;
};

// Waits the milliseconds while the calling thread's events keep flowing.
void processQtEvents(int milliseconds);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QPANATIVEINTERFACE_H
