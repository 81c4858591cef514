#ifndef WEXEL_LOG_H
#define WEXEL_LOG_H

#include "istring.h"

namespace Wexel {

// The logger of an extension environment.
class ExtensionLog
{
public:
    virtual ~ExtensionLog() = default;
    virtual void info(const IString &text) = 0;
    virtual void warning(const IString &text) = 0;
    virtual void error(const IString &text) = 0;
};

// What an extension can reach of the hook; so far its logger.
class ExtensionEnvironment
{
public:
    virtual ~ExtensionEnvironment() = default;
    virtual ExtensionLog *log() = 0;
};

// The current environment: the hook's own, made on first use.
ExtensionEnvironment *currentEnv();

// Formatted messages to the current environment's logger. A message keeps
// at most its first MaxText characters.
class Log
{
public:
    static constexpr int MaxText = 1022;

    static void info(const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    static void warning(const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    static void error(const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    static void info(const IString &text);
    static void error(const IString &text);
};

} // namespace Wexel

#endif // WEXEL_LOG_H
