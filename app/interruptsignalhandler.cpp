/*
 * Turns SIGINT, SIGTERM and SIGHUP into a Qt signal by way of a pipe: the handler writes the
 * signal number as one byte, and readSignals() takes it out in ordinary code, called by a socket
 * notifier or through readPending(). The first byte emits received(), whose receiver can choose a
 * reaction with stopCore() or closeWindow(); later bytes are only logged according to it. The pipe
 * and the caught state are shared by all instances, and catchSignals() must come before an
 * instance is constructed for its notifier to exist.
 */
#include "interruptsignalhandler.h"

#include "globals.h"
#include "packagemanagercore.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QSocketNotifier>

#include <cerrno>
#include <iterator>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int scSignals[] = { SIGINT, SIGTERM, SIGHUP };

// The pipe's ends, open until the process ends; the handler may only use
// async-signal-safe calls.
int sPipe[2] = { -1, -1 };
bool sCaught = false;
// What the process was started with, for releaseSignals().
struct sigaction sStarted[std::size(scSignals)];

extern "C" void writeSignalToPipe(int signalNumber)
{
    // write() may change errno, and the interrupted code may be about to read it.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds signals that the main thread will read.
    [[maybe_unused]] const ssize_t written = ::write(sPipe[1], &byte, 1);
    errno = savedErrno;
}

// Non-blocking writes keep the handler from hanging on a full pipe, and non-blocking reads end the
// loop in readSignals() once it is empty. Close-on-exec keeps both ends out of programs started
// later.
bool setFlags(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags != -1 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != -1
        && ::fcntl(fd, F_SETFD, FD_CLOEXEC) != -1;
}

void log(const QString &text)
{
    qCWarning(Tavlo::lcInstallerInstallLog).noquote() << text;
}

} // namespace

bool InterruptSignalHandler::catchSignals()
{
    // A second call installs nothing, so sStarted keeps the dispositions from before the first
    // call and not this handler.
    if (sPipe[0] != -1)
        return sCaught;
    if (::pipe(sPipe) != 0) {
        sPipe[0] = sPipe[1] = -1;
        return false;
    }
    if (!setFlags(sPipe[0]) || !setFlags(sPipe[1])) {
        ::close(sPipe[0]);
        ::close(sPipe[1]);
        sPipe[0] = sPipe[1] = -1;
        return false;
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = writeSignalToPipe;
    sigemptyset(&action.sa_mask);
    // Lets system calls that can be restarted go on after the handler instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sCaught = true;
    for (size_t i = 0; i < std::size(scSignals); ++i) {
        if (::sigaction(scSignals[i], &action, &sStarted[i]) != 0)
            sCaught = false;
    }
    return sCaught;
}

void InterruptSignalHandler::releaseSignals()
{
    if (!sCaught)
        return;
    for (size_t i = 0; i < std::size(scSignals); ++i)
        ::sigaction(scSignals[i], &sStarted[i], nullptr);
    sCaught = false;
}

InterruptSignalHandler::InterruptSignalHandler(QObject *parent)
    : QObject(parent)
{
    if (sPipe[0] == -1)
        return;
    m_notifier = new QSocketNotifier(sPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InterruptSignalHandler::readSignals);
}

// The signals stay caught: one that comes while the process exits waits in
// the pipe and never turns a result into a kill.
InterruptSignalHandler::~InterruptSignalHandler() = default;

bool InterruptSignalHandler::isActive() const
{
    return sCaught && m_notifier != nullptr;
}

int InterruptSignalHandler::receivedSignal() const
{
    return m_receivedSignal;
}

void InterruptSignalHandler::stopCore(Tavlo::PackageManagerCore *core)
{
    // Past the commit point the core is not interrupted; only the reaction is set, which picks the
    // log lines.
    if (core->isRunCommitted()) {
        setReaction(Reaction::Finishing);
        return;
    }
    setReaction(Reaction::RollingBack);
    core->interrupt();
}

void InterruptSignalHandler::closeWindow()
{
    setReaction(Reaction::Closing);
}

void InterruptSignalHandler::setReaction(Reaction reaction)
{
    m_reaction = reaction;
    switch (reaction) {
    case Reaction::RollingBack:
        log(QString::fromLatin1("Received signal %1, canceling and rolling back.").arg(m_receivedSignal));
        break;
    case Reaction::Finishing:
        log(QString::fromLatin1("Received signal %1, finishing; the run can no longer be canceled.")
                .arg(m_receivedSignal));
        break;
    case Reaction::Closing:
        log(QString::fromLatin1("Received signal %1, closing the installer.").arg(m_receivedSignal));
        break;
    case Reaction::None:
        break;
    }
}

void InterruptSignalHandler::readPending()
{
    readSignals();
}

void InterruptSignalHandler::readSignals()
{
    if (sPipe[0] == -1)
        return;
    unsigned char byte = 0;
    while (::read(sPipe[0], &byte, 1) == 1) {
        // Zero means no signal yet, as no real signal has that number. A directly connected
        // receiver sets m_reaction before emit returns. With two SIGINT (2) waiting and a receiver
        // that calls stopCore() before the commit point, the first interrupts the core and the
        // second is logged as coming during the roll-back.
        if (m_receivedSignal == 0) {
            m_receivedSignal = byte;
            emit received(m_receivedSignal);
            continue;
        }
        switch (m_reaction) {
        case Reaction::RollingBack:
            log(QString::fromLatin1("Received signal %1 while rolling back; the roll-back "
                                    "continues, wait until it has finished.").arg(int(byte)));
            break;
        case Reaction::Finishing:
            log(QString::fromLatin1("Received signal %1 while finishing; the run can no longer "
                                    "be canceled.").arg(int(byte)));
            break;
        case Reaction::Closing:
        case Reaction::None:
            log(QString::fromLatin1("Received signal %1 while closing.").arg(int(byte)));
            break;
        }
    }
}
