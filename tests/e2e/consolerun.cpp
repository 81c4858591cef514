/*
 * Drives a program through a pseudo terminal and records what it prints and what the terminal
 * echoes. run() hands the terminal's far side to the child as standard input, then polls: it
 * gathers output, counts the prompts in it and types one answer for each new one. The count is
 * taken over the whole output, so prompts seen and answers given can be compared directly.
 */
#include "consolerun.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The controlling side of a pseudo terminal; the child opens the other side.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        // O_NOCTTY keeps this terminal from becoming the controlling terminal of the test process.
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        // Returning here leaves m_slave empty, so isValid() is false; the destructor still closes
        // an opened descriptor.
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        m_slave = QString::fromLocal8Bit(ptsname(m_master));
        // readEcho() reads until nothing is left; on a blocking descriptor its last read would
        // hang.
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_master >= 0 && !m_slave.isEmpty(); }
    QString slaveName() const { return m_slave; }
    void type(const QByteArray &text) { (void)::write(m_master, text.constData(), size_t(text.size())); }
    QByteArray readEcho()
    {
        QByteArray all;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            all.append(buffer, qsizetype(got));
        }
        return all;
    }

private:
    int m_master = -1;
    QString m_slave;
};

} // namespace

int ConsoleRun::promptCount() const
{
    int count = 0;
    for (const QString &prompt : prompts)
        count += int(output.count(prompt));
    return count;
}

bool ConsoleRun::run(int timeoutMs)
{
    PseudoTerminal terminal;
    if (!terminal.isValid()) {
        failure = QStringLiteral("no pseudo terminal: %1").arg(qt_error_string(errno));
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(terminal.slaveName());
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        failure = process.errorString();
        return false;
    }
    QByteArray bytes;
    int answered = 0;
    QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(100);
        bytes += process.readAll();
        // Decoded afresh from all bytes, so that a character split between two reads comes out
        // whole.
        output = QString::fromLocal8Bit(bytes);
        echoed += terminal.readEcho();
        // A prompt beyond the answers gets the end of input, so that no run
        // waits for typing that never comes.
        if (promptCount() > answered) {
            // Past the end, value() gives a null string and so Ctrl-D; an empty but non-null
            // answer types a bare newline.
            const QString answer = answers.value(answered++);
            terminal.type(answer.isNull() ? QByteArray("\x04") : answer.toUtf8() + '\n');
        }
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        failure = QStringLiteral("no end within %1 ms").arg(timeoutMs);
    }
    // Output that arrived between the last pass and the exit is still to be read.
    bytes += process.readAll();
    output = QString::fromLocal8Bit(bytes);
    echoed += terminal.readEcho();
    // A crashed or killed program has no exit code of its own and is recorded as -1.
    exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return failure.isEmpty();
}
