#include "loginterface.h"

namespace Wexel {

LogInterface::~LogInterface() = default;

void LogInterface::log(int level, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vlog(level, format, args);
    va_end(args);
}

} // namespace Wexel
