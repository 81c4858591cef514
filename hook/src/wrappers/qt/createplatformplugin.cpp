#include "createplatformplugin.h"

#include "nullplatformplugin.h"

#include <QtGui/QGuiApplication>

namespace Wexel {
namespace QtWrapper {

PlatformPlugin *createPlatformPlugin()
{
    return new NullPlatformPlugin(QStringLiteral("Native functions are not supported on QPA platform '%1'")
                                      .arg(QGuiApplication::platformName()));
}

} // namespace QtWrapper
} // namespace Wexel
