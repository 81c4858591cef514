#ifndef WEXEL_WRAPPERLOG_H
#define WEXEL_WRAPPERLOG_H

#include "loginterface.h"

#include <string>

namespace Wexel {

// Plain text lines to standard output, standard error or a file: the
// prefix, the message and one line feed, each line with one write.
class WrapperLog : public LogInterface
{
public:
    // The longest message written; a longer one is dropped whole.
    static constexpr int MaxMessage = 8191;

    // The target is "<stdout>", "<stderr>", a file path in UTF-8, or empty
    // for a log that writes nothing.
    WrapperLog(const std::string &prefix, const std::string &target, int level);
    ~WrapperLog() override;
    WrapperLog(const WrapperLog &) = delete;
    WrapperLog &operator=(const WrapperLog &) = delete;

    void vlog(int level, const char *format, va_list args) override;

    bool isValid() const { return m_fd != -1; }
    int level() const { return m_level; }
    void openLog(const std::string &target);
    void closeLog();

    // From WEXEL_LOG_WRAPPER_FILE and WEXEL_LOG_WRAPPER_LEVEL.
    static WrapperLog *createWrapperLog(const std::string &prefix);
    // From WEXEL_LOG_PRELOAD_FILE and WEXEL_LOG_PRELOAD_LEVEL.
    static WrapperLog *createPreloadLog(const std::string &prefix);

private:
    void writeToLog(const std::string &line);

    std::string m_prefix;
    int m_fd = -1;
    bool m_standardStream = false;
    int m_level;
};

// A new log whose target and level are the values of the two variables
// (level 0 when unset); the caller owns it.
WrapperLog *createLogFromEnv(const std::string &prefix, const char *fileVariable, const char *levelVariable);

void sleepFor(int milliseconds);

} // namespace Wexel

#endif // WEXEL_WRAPPERLOG_H
