#include "crashhandler.h"

#include "hook.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QString>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace Wexel {

namespace {

int s_flags = 0;
int s_reportPipe[2] = {-1, -1};
int s_donePipe[2] = {-1, -1};
pthread_t s_guiThread;
std::once_flag s_readerStarted;

struct Frames
{
    int guiThread;
    int count;
    void *frames[CrashReport::MaxFrames];
};
static_assert(sizeof(Frames) <= PIPE_BUF, "one atomic write");

void signalDone()
{
    const char byte = 1;
    while (::write(s_donePipe[1], &byte, 1) < 0 && errno == EINTR) {
    }
}

bool readFully(int fd, void *data, size_t size)
{
    auto *bytes = static_cast<char *>(data);
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

void deliver(const std::string &text, bool guiThread)
{
    const QString report = QString::fromLatin1(text.data(), qsizetype(text.size()));
    QCoreApplication *app = QCoreApplication::instance();
    if (guiThread || !app) {
        Hook::crashNotify(report);
        signalDone();
        return;
    }
    QMetaObject::invokeMethod(app, [report] {
        Hook::crashNotify(report);
        signalDone();
    }, Qt::QueuedConnection);
}

void readReports()
{
    for (;;) {
        Frames frames;
        if (!readFully(s_reportPipe[0], &frames, sizeof frames))
            return;
        const int count = qBound(0, frames.count, CrashReport::MaxFrames);
        char **symbols = backtrace_symbols(frames.frames, count);
        const std::string text = formatBacktrace(symbols, symbols ? count : 0);
        std::free(symbols);
        deliver(text, frames.guiThread != 0);
    }
}

void startReader()
{
    if (::pipe2(s_reportPipe, O_CLOEXEC) != 0 || ::pipe2(s_donePipe, O_CLOEXEC) != 0)
        return;
    ::fcntl(s_donePipe[0], F_SETFL, O_NONBLOCK);
    // backtrace() loads its unwinder on first use, which is not safe in a
    // signal handler.
    void *frame[1];
    backtrace(frame, 1);
    // It lives as long as the process, blocked in read() between crashes.
    std::thread(readReports).detach();
}

long long nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

} // namespace

void setCrashHandler(void (*handler)(int), int flags)
{
    std::call_once(s_readerStarted, startReader);
    s_guiThread = pthread_self();
    s_flags = flags;
    std::signal(SIGSEGV, handler);
    std::signal(SIGILL, handler);
    if (flags & 1)
        std::signal(SIGABRT, handler);
    std::signal(SIGFPE, handler);
}

void unsetCrashHandler()
{
    std::signal(SIGSEGV, SIG_DFL);
    std::signal(SIGILL, SIG_DFL);
    std::signal(SIGFPE, SIG_DFL);
    if (s_flags & 1)
        std::signal(SIGABRT, SIG_DFL);
    std::signal(SIGBUS, SIG_DFL);
}

std::string readBacktrace()
{
    void *frames[CrashReport::MaxFrames];
    const int count = backtrace(frames, CrashReport::MaxFrames);
    char **symbols = backtrace_symbols(frames, count);
    std::string text = formatBacktrace(symbols, symbols ? count : 0);
    std::free(symbols);
    return text;
}

std::string formatBacktrace(char **symbols, int count)
{
    std::string text = "Backtrace:\n";
    size_t bufferLength = 1024;
    char *buffer = static_cast<char *>(std::malloc(bufferLength));
    count = qMin(count, int(CrashReport::MaxFrames));
    for (int i = 0; i < count; ++i) {
        std::string symbol = symbols[i] ? symbols[i] : "";
        const size_t open = symbol.find('(');
        const size_t close = open == std::string::npos ? open : symbol.find(')', open);
        if (close != std::string::npos) {
            size_t end = symbol.rfind('+', close);
            if (end == std::string::npos || end < open)
                end = close;
            const std::string mangled = symbol.substr(open + 1, end - open - 1);
            int status = -1;
            size_t length = bufferLength;
            char *demangled = abi::__cxa_demangle(mangled.c_str(), buffer, &length, &status);
            if (demangled) {
                // The demangler may have enlarged the buffer.
                buffer = demangled;
                bufferLength = std::max(bufferLength, length);
            }
            if (status == 0 && demangled) {
                symbol = symbol.substr(0, open) + " (" + demangled + ")" + symbol.substr(close + 1);
            }
        }
        text += '(' + std::to_string(i) + ") " + symbol + '\n';
    }
    std::free(buffer);
    text.pop_back();
    return text;
}

namespace CrashReport {

void reportFromSignalHandler()
{
    if (s_reportPipe[1] < 0)
        return;
    Frames frames;
    std::memset(&frames, 0, sizeof frames);
    frames.guiThread = pthread_equal(pthread_self(), s_guiThread) ? 1 : 0;
    frames.count = backtrace(frames.frames, MaxFrames);
    char stale;
    while (::read(s_donePipe[0], &stale, 1) > 0) {
    }
    if (::write(s_reportPipe[1], &frames, sizeof frames) != ssize_t(sizeof frames))
        return;
    const long long deadline = nowMs() + ReportTimeoutMs;
    for (;;) {
        const long long left = deadline - nowMs();
        if (left <= 0)
            return;
        pollfd done = {s_donePipe[0], POLLIN, 0};
        const int ready = ::poll(&done, 1, int(left));
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return;
    }
}

} // namespace CrashReport

} // namespace Wexel
