#ifndef TAVLO_TESTSUPPORT_STDOUTCAPTURE_H
#define TAVLO_TESTSUPPORT_STDOUTCAPTURE_H

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryFile>

#include <cstdio>
#include <functional>

#include <unistd.h>

namespace TestSupport {

// What a call writes to a standard stream (by descriptor) while it runs.
inline QByteArray captureOutput(FILE *stream, int descriptor, const std::function<void()> &print)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    std::fflush(stream);
    const int saved = ::dup(descriptor);
    ::dup2(file.handle(), descriptor);
    print();
    std::fflush(stream);
    ::dup2(saved, descriptor);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

// What a call writes to standard output while it runs; the listings of the
// headless commands bypass the message handler.
inline QByteArray captureStdout(const std::function<void()> &print)
{
    return captureOutput(stdout, STDOUT_FILENO, print);
}

// Diagnostics that reach no caller go to standard error.
inline QByteArray captureStderr(const std::function<void()> &print)
{
    return captureOutput(stderr, STDERR_FILENO, print);
}

} // namespace TestSupport

#endif // TAVLO_TESTSUPPORT_STDOUTCAPTURE_H
