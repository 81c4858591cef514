#include "platformplugin.h"

namespace Wexel {

PlatformPlugin::~PlatformPlugin() = default;

FunctionCallResult<WindowManager *> PlatformPlugin::windowManager() const
{
    return FunctionCallResult<WindowManager *>::success(nullptr);
}

} // namespace Wexel
