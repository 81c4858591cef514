#include "interruptsignalhandler.h"

#include "globals.h"
#include "packagemanagercore.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int scSignals[] = { SIGINT, SIGTERM, SIGHUP };

// The pipe's ends; the handler may only use async-signal-safe calls.
int sPipe[2] = { -1, -1 };

extern "C" void writeSignalToPipe(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a signal that the main thread will read.
    [[maybe_unused]] const ssize_t written = ::write(sPipe[1], &byte, 1);
    errno = savedErrno;
}

bool setFlags(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags != -1 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != -1
        && ::fcntl(fd, F_SETFD, FD_CLOEXEC) != -1;
}

} // namespace

InterruptSignalHandler::InterruptSignalHandler(Tavlo::PackageManagerCore *core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
    if (sPipe[0] != -1)
        return; // one handler per process
    if (::pipe(sPipe) != 0) {
        sPipe[0] = sPipe[1] = -1;
        return;
    }
    if (!setFlags(sPipe[0]) || !setFlags(sPipe[1])) {
        ::close(sPipe[0]);
        ::close(sPipe[1]);
        sPipe[0] = sPipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(sPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InterruptSignalHandler::readSignals);

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = writeSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_active = true;
    for (int signalNumber : scSignals) {
        if (::sigaction(signalNumber, &action, nullptr) != 0)
            m_active = false;
    }
}

InterruptSignalHandler::~InterruptSignalHandler()
{
    if (m_notifier == nullptr)
        return;
    // The command has ended and its result stands: a signal while the
    // process exits must not turn that into a kill.
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : scSignals)
        ::sigaction(signalNumber, &action, nullptr);
    delete m_notifier;
    ::close(sPipe[0]);
    ::close(sPipe[1]);
    sPipe[0] = sPipe[1] = -1;
}

bool InterruptSignalHandler::isActive() const
{
    return m_active;
}

int InterruptSignalHandler::receivedSignal() const
{
    return m_receivedSignal;
}

void InterruptSignalHandler::readSignals()
{
    unsigned char byte = 0;
    while (::read(sPipe[0], &byte, 1) == 1) {
        if (m_receivedSignal != 0) {
            qCWarning(Tavlo::lcInstallerInstallLog).noquote()
                << QString::fromLatin1("Received signal %1 while rolling back; the roll-back "
                                       "continues, wait until it has finished.").arg(int(byte));
            continue;
        }
        m_receivedSignal = byte;
        qCWarning(Tavlo::lcInstallerInstallLog).noquote()
            << QString::fromLatin1("Received signal %1, canceling and rolling back.").arg(int(byte));
        m_core->interrupt();
    }
}
