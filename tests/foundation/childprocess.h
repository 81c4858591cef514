/*
 * Gives tests a second process of their own executable, and for terminal behaviour a
 * pseudo-terminal whose master end the test holds. PtyChild starts the child in its constructor,
 * collects what it prints in one growing buffer, and kills it in the destructor if it still runs.
 */
#ifndef TAVLO_TESTS_CHILDPROCESS_H
#define TAVLO_TESTS_CHILDPROCESS_H

// Runs this test binary again in a helper mode, either with its standard
// streams on pipes or with standard input and output on a pseudo-terminal.

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace TestChild {

// Returns without waiting for the child to start; the caller owns the process and has to delete
// it.
inline QProcess *start(const QStringList &helperArgs, const QProcessEnvironment &env
                       = QProcessEnvironment::systemEnvironment())
{
    auto *process = new QProcess;
    process->setProcessEnvironment(env);
    process->start(QCoreApplication::applicationFilePath(), helperArgs);
    return process;
}

class PtyChild
{
public:
    explicit PtyChild(const QStringList &helperArgs)
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
        const char *slaveName = ptsname(m_master);
        if (!slaveName)
            return;
        // Copied because ptsname() returns a static buffer, and captured by value for use in the
        // child.
        const QByteArray slave(slaveName);
        // Runs in the child between fork and exec, after QProcess has set up its pipes, so dup2()
        // replaces them. setsid() comes first: a session without a terminal can take the one
        // opened next as its controlling terminal.
        m_process.setChildProcessModifier([slave]() {
            setsid();
            const int fd = ::open(slave.constData(), O_RDWR);
            if (fd < 0)
                _exit(127);
            ::dup2(fd, STDIN_FILENO);
            ::dup2(fd, STDOUT_FILENO);
            if (fd > STDERR_FILENO)
                ::close(fd);
        });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), helperArgs);
    }
    ~PtyChild()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
        if (m_master >= 0)
            ::close(m_master);
    }

    // Both tests count: if grantpt() fails, the master is open but no child was started.
    bool isValid() const { return m_master >= 0 && m_process.state() != QProcess::NotRunning; }

    // Reads what the terminal shows until the text appears or the child ends.
    bool readUntil(const QByteArray &text, int timeoutMs = 10000)
    {
        // Output of earlier calls stays in the buffer, so text that was already read matches at
        // once.
        QDeadlineTimer deadline(timeoutMs);
        while (!m_output.contains(text)) {
            if (!readSome(deadline))
                return m_output.contains(text);
        }
        return true;
    }

    QByteArray readAll(int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (readSome(deadline)) { }
        return m_output;
    }

    bool echoIsOn() const
    {
        termios attributes;
        return tcgetattr(m_master, &attributes) == 0 && (attributes.c_lflag & ECHO);
    }

    // Waits until the child has switched the terminal's echo as wanted.
    bool waitForEcho(bool on, int timeoutMs = 10000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (echoIsOn() != on) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(5);
        }
        return true;
    }

    void write(const QByteArray &data) { (void)::write(m_master, data.constData(), size_t(data.size())); }

    QByteArray output() const { return m_output; }
    QProcess &process() { return m_process; }

private:
    bool readSome(const QDeadlineTimer &deadline)
    {
        pollfd pfd { m_master, POLLIN, 0 };
        // Clamped because poll() takes a negative timeout as no limit. With 0 it still picks up
        // output that is already waiting.
        const int timeout = int(qMax<qint64>(0, deadline.remainingTime()));
        if (::poll(&pfd, 1, timeout) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return false; // EIO once the child has closed the terminal
        m_output.append(buffer, int(n));
        return true;
    }

    int m_master = -1;
    QProcess m_process;
    QByteArray m_output;
};

} // namespace TestChild

#endif // TAVLO_TESTS_CHILDPROCESS_H
