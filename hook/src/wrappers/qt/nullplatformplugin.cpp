#include "nullplatformplugin.h"

#include <QtGui/QGuiApplication>

namespace Wexel {
namespace QtWrapper {

NullNativeInterface::NullNativeInterface(const QString &platform)
    : m_platform(platform)
{
}

QString NullNativeInterface::errorText() const
{
    return QStringLiteral("Native functions are not supported on QPA platform '%1'").arg(m_platform);
}

FunctionCallResult<void> NullNativeInterface::unsupported() const
{
    return FunctionCallResult<void>::error(errorText());
}

FunctionCallResult<Screenshot> NullNativeInterface::desktopScreenshot(const NativeRect &, int)
{
    return FunctionCallResult<Screenshot>::error(errorText());
}

FunctionCallResult<void> NullNativeInterface::pointerButton(MouseButton::Value, bool, const NativePoint &, int)
{
    return unsupported();
}

FunctionCallResult<void> NullNativeInterface::pointerMove(const NativePoint &)
{
    return unsupported();
}

FunctionCallResult<void> NullNativeInterface::pointerPress(MouseButton::Value, bool, const NativePoint &, int, int)
{
    return unsupported();
}

FunctionCallResult<void> NullNativeInterface::wheelRoll(int)
{
    return unsupported();
}

FunctionCallResult<void> NullNativeInterface::keyCode(unsigned, unsigned, NativeKeyCodeSet, bool)
{
    return unsupported();
}

FunctionCallResult<void> NullNativeInterface::keyboardPressRelease(const QString &, bool)
{
    return unsupported();
}

FunctionCallResult<void> NullNativeInterface::pressReleaseModifiers(int, bool)
{
    return unsupported();
}

FunctionCallResult<void> NullNativeInterface::touch(TouchType, const NativePoint &, unsigned, unsigned)
{
    return unsupported();
}

NullPlatformPlugin::NullPlatformPlugin(const QString &platform)
    : m_platform(platform), m_native(new NullNativeInterface(platform))
{
}

PlatformPlugin *createPlatformPlugin()
{
    return new NullPlatformPlugin(QGuiApplication::platformName());
}

} // namespace QtWrapper
} // namespace Wexel
