#include "platformplugin.h"

namespace Wexel {

PlatformPlugin::~PlatformPlugin() = default;

} // namespace Wexel
