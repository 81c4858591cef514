#include "launcher.h"

namespace Wexel {

Launcher::~Launcher() = default;

} // namespace Wexel
