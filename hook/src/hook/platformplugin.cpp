#include "platformplugin.h"

namespace Wexel {

PlatformPlugin::~PlatformPlugin() = default;

FunctionCallResult<WindowManager *> PlatformPlugin::windowManager() const
{
    return FunctionCallResult<WindowManager *>::success(nullptr);
}

std::map<QByteArray, PlatformPluginFactory> &PlatformPlugin::factories()
{
    static std::map<QByteArray, PlatformPluginFactory> registry;
    return registry;
}

FunctionCallResult<PlatformPlugin *> PlatformPlugin::load(const QByteArray &name, void *arguments)
{
    const auto &registry = factories();
    const auto found = registry.find(name);
    if (found == registry.end() || !found->second) {
        return FunctionCallResult<PlatformPlugin *>::error(
            QStringLiteral("Platform plugin '%1' was not linked into the executable").arg(QString::fromUtf8(name)));
    }
    return found->second(arguments);
}

FunctionCallResult<PlatformPlugin *> tryCreateWaylandPlatformPlugin(void *display)
{
    WaylandPluginArguments arguments;
    arguments.useDisplay = true;
    arguments.display = display;
    return PlatformPlugin::load(QByteArrayLiteral("wayland"), &arguments);
}

} // namespace Wexel
