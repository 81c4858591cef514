#ifndef WEXEL_QTWRAPPER_NULLPLATFORMPLUGIN_H
#define WEXEL_QTWRAPPER_NULLPLATFORMPLUGIN_H

#include "nativeinterface.h"
#include "platformplugin.h"

#include <QtCore/QScopedPointer>

namespace Wexel {
namespace QtWrapper {

// Native input and grabs on a windowing platform the hook has no native
// layer for: every call answers that the platform lacks them.
class NullNativeInterface : public NativeInterface
{
public:
    explicit NullNativeInterface(const QString &platform);

    QString errorText() const;

    using NativeInterface::desktopScreenshot;
    FunctionCallResult<Screenshot> desktopScreenshot(const NativeRect &rect, int screen) override;
    FunctionCallResult<void> pointerButton(MouseButton::Value button, bool press, const NativePoint &point,
                                           int clickCount) override;
    FunctionCallResult<void> pointerMove(const NativePoint &point) override;
    FunctionCallResult<void> pointerPress(MouseButton::Value button, bool pressed, const NativePoint &point,
                                          int nativeModifiers, int clickCount) override;
    FunctionCallResult<void> wheelRoll(int steps) override;
    FunctionCallResult<void> keyCode(unsigned code, unsigned modifiers, NativeKeyCodeSet set,
                                     bool press) override;
    FunctionCallResult<void> keyboardPressRelease(const QString &key, bool press) override;
    FunctionCallResult<void> pressReleaseModifiers(int nativeModifiers, bool press) override;
    FunctionCallResult<void> touch(TouchType type, const NativePoint &point, unsigned id,
                                   unsigned flags) override;

private:
    FunctionCallResult<void> unsupported() const;

    QString m_platform;
};

class NullPlatformPlugin : public PlatformPlugin
{
public:
    explicit NullPlatformPlugin(const QString &platform);

    QString name() const override { return m_platform; }
    NativeInterface *nativeInterface() const override { return m_native.data(); }

private:
    QString m_platform;
    QScopedPointer<NullNativeInterface> m_native;
};

// The plug-in of the running Qt platform; the caller owns it. No platform
// has a native layer in this program yet, so it is the null one.
PlatformPlugin *createPlatformPlugin();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_NULLPLATFORMPLUGIN_H
