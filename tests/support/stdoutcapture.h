#ifndef TAVLO_TESTSUPPORT_STDOUTCAPTURE_H
#define TAVLO_TESTSUPPORT_STDOUTCAPTURE_H

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryFile>

#include <cstdio>
#include <functional>

#include <unistd.h>

namespace TestSupport {

// What a call writes to standard output while it runs; the listings of the
// headless commands bypass the message handler.
inline QByteArray captureStdout(const std::function<void()> &print)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(file.handle(), STDOUT_FILENO);
    print();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

} // namespace TestSupport

#endif // TAVLO_TESTSUPPORT_STDOUTCAPTURE_H
