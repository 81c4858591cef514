#include "replaycommand.h"

namespace Wexel {
namespace QtWrapper {

unsigned ReplayCommand::s_defaultDelay = 20;

ReplayCommand::~ReplayCommand() = default;

unsigned ReplayCommand::defaultDelay()
{
    return s_defaultDelay;
}

void ReplayCommand::setDefaultDelay(unsigned milliseconds)
{
    s_defaultDelay = milliseconds;
}

} // namespace QtWrapper
} // namespace Wexel
