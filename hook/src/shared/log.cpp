#include "log.h"

#include <cstdarg>
#include <cstdio>

namespace Wexel {

namespace {
IString formatted(const char *format, va_list args)
{
    char buffer[Log::MaxText + 2] = {};
    std::vsnprintf(buffer, Log::MaxText + 1, format, args);
    return IString(ILatin1String(buffer));
}
}

void Log::info(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const IString text = formatted(format, args);
    va_end(args);
    currentEnv()->log()->info(text);
}

void Log::warning(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const IString text = formatted(format, args);
    va_end(args);
    currentEnv()->log()->warning(text);
}

void Log::error(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const IString text = formatted(format, args);
    va_end(args);
    currentEnv()->log()->error(text);
}

void Log::info(const IString &text)
{
    currentEnv()->log()->info(text);
}

void Log::error(const IString &text)
{
    currentEnv()->log()->error(text);
}

} // namespace Wexel
