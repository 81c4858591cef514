#ifndef WEXEL_LOG_H
#define WEXEL_LOG_H

#include "istring.h"

#include <cstddef>

class QWidget;

namespace Wexel {

// The logger of an extension environment.
class ExtensionLog
{
public:
    virtual ~ExtensionLog() = default;
    virtual void info(const IString &text) = 0;
    virtual void warning(const IString &text) = 0;
    virtual void error(const IString &text) = 0;
    virtual void systemError(const IString &text) = 0;
};

// What an extension can reach of the host: the last error, a logger, memory
// for GUI objects, host interfaces by name, and clicks and geometry on
// widgets in widget-relative pixels.
class ExtensionEnvironment
{
public:
    virtual ~ExtensionEnvironment() = default;
    virtual void setError(const IString &text) = 0;
    virtual ExtensionLog *log() = 0;
    virtual void *allocateMemory(std::size_t size) = 0;
    virtual void freeMemory(void *memory) = 0;
    virtual void *queryInterface(const char *name) = 0;
    virtual bool click(QWidget *widget, int x, int y, int modifiers, int button) = 0;
    virtual bool doubleclick(QWidget *widget, int x, int y, int modifiers, int button) = 0;
    virtual bool openContextMenu(QWidget *widget, int x, int y, int modifiers) = 0;
    // False, with the outputs untouched, when the widget's class has no geometry.
    virtual bool rect(QWidget *widget, int *x, int *y, int *width, int *height) = 0;
};

using Env = ExtensionEnvironment;
using Logger = ExtensionLog;

// The current environment: the Qt wrapper's, made on first use.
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
