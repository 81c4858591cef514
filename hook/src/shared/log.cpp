#include "log.h"

#include "qtlogger.h"

#include <cstdarg>
#include <cstdio>

namespace Wexel {

namespace {
// Until the Qt wrapper brings its full environment: only the logger.
class MinimalEnvironment : public ExtensionEnvironment
{
public:
    ExtensionLog *log() override { return &m_log; }

private:
    QtLogger m_log;
};

IString formatted(const char *format, va_list args)
{
    char buffer[Log::MaxText + 2] = {};
    std::vsnprintf(buffer, Log::MaxText + 1, format, args);
    return IString(ILatin1String(buffer));
}
}

ExtensionEnvironment *currentEnv()
{
    static MinimalEnvironment *environment = new MinimalEnvironment;
    return environment;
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
