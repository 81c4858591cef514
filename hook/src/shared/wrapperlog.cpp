#include "wrapperlog.h"

#include "environment.h"
#include "stringconversion.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace Wexel {

WrapperLog::WrapperLog(const std::string &prefix, const std::string &target, int level)
    : m_prefix(prefix.empty() ? prefix : prefix + ": "), m_level(level)
{
    openLog(target);
}

WrapperLog::~WrapperLog()
{
    closeLog();
}

void WrapperLog::openLog(const std::string &target)
{
    closeLog();
    m_standardStream = false;
    m_fd = -1;
    if (target.empty())
        return;
    if (target == "<stdout>" || target == "<stderr>") {
        m_fd = target == "<stdout>" ? STDOUT_FILENO : STDERR_FILENO;
        m_standardStream = true;
        return;
    }
    const std::string path = utf8ToLocal8Bit(target);
    if (!path.empty())
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_SYNC | O_CLOEXEC, 0644);
}

void WrapperLog::closeLog()
{
    if (m_fd == -1 || m_standardStream)
        return;
    ::close(m_fd);
    m_fd = -1;
}

// The message is formatted into a buffer with room for the line feed that
// may follow it, so even the longest message stays inside.
void WrapperLog::vlog(int level, const char *format, va_list args)
{
    if (level > m_level || !format || !isValid())
        return;
    std::vector<char> message(MaxMessage + 2, '\0');
    const int length = std::vsnprintf(message.data(), MaxMessage + 1, format, args);
    if (length <= 0 || length > MaxMessage)
        return;
    std::string line = m_prefix;
    line.append(message.data(), size_t(length));
    if (line.back() != '\n')
        line.push_back('\n');
    writeToLog(line);
}

void WrapperLog::writeToLog(const std::string &line)
{
    while (::write(m_fd, line.data(), line.size()) < 0 && errno == EINTR) {
    }
}

WrapperLog *WrapperLog::createWrapperLog(const std::string &prefix)
{
    return createLogFromEnv(prefix, "WEXEL_LOG_WRAPPER_FILE", "WEXEL_LOG_WRAPPER_LEVEL");
}

WrapperLog *WrapperLog::createPreloadLog(const std::string &prefix)
{
    return createLogFromEnv(prefix, "WEXEL_LOG_PRELOAD_FILE", "WEXEL_LOG_PRELOAD_LEVEL");
}

WrapperLog *createLogFromEnv(const std::string &prefix, const char *fileVariable, const char *levelVariable)
{
    const std::string target = Environment::getVariable(fileVariable);
    const int level = std::atoi(Environment::getVariable(levelVariable).c_str());
    return new WrapperLog(prefix, target, level);
}

void sleepFor(int milliseconds)
{
    ::usleep(useconds_t(milliseconds) * 1000);
}

} // namespace Wexel
