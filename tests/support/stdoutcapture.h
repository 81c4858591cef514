#ifndef TAVLO_TESTSUPPORT_STDOUTCAPTURE_H
#define TAVLO_TESTSUPPORT_STDOUTCAPTURE_H

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryFile>

#include <cstdio>
#include <functional>

#include <unistd.h>

namespace TestSupport {

// What a call writes to one of the standard streams while it runs.
inline QByteArray captureStream(std::FILE *stream, int fd, const std::function<void()> &print)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    std::fflush(stream);
    const int saved = ::dup(fd);
    ::dup2(file.handle(), fd);
    print();
    std::fflush(stream);
    ::dup2(saved, fd);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

// The listings of the headless commands bypass the message handler.
inline QByteArray captureStdout(const std::function<void()> &print)
{
    return captureStream(stdout, STDOUT_FILENO, print);
}

// The hook's object model reports some faults on standard error only.
inline QByteArray captureStderr(const std::function<void()> &print)
{
    return captureStream(stderr, STDERR_FILENO, print);
}

} // namespace TestSupport

#endif // TAVLO_TESTSUPPORT_STDOUTCAPTURE_H
