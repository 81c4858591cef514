#ifndef INTERRUPTSIGNALHANDLER_H
#define INTERRUPTSIGNALHANDLER_H

#include <QtCore/QObject>

QT_BEGIN_NAMESPACE
class QSocketNotifier;
QT_END_NAMESPACE

namespace Tavlo {
class PackageManagerCore;
}

// Turns SIGINT, SIGTERM and SIGHUP into the cancel of a running command or
// wizard. catchSignals() installs the signal handler once, for the rest of
// the process; it only writes to a pipe, where a signal waits until an
// instance of this class reads it on the main thread. The first signal is
// passed on as received(); the front end decides what it stops and tells
// through one of the reactions below, which later signals only name again.
class InterruptSignalHandler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(InterruptSignalHandler)

public:
    // From here to the end of the process the signals no longer end it.
    static bool catchSignals();
    // Back to the default action, for a process that runs no command.
    static void releaseSignals();

    explicit InterruptSignalHandler(QObject *parent = nullptr);
    ~InterruptSignalHandler() override;

    // False when the signals could not be caught.
    bool isActive() const;
    // The number of the first signal received, 0 when none came.
    int receivedSignal() const;

    // Reactions to the first signal. A run that can still go back is
    // interrupted and rolls back; one past that point finishes.
    void stopCore(Tavlo::PackageManagerCore *core);
    void closeWindow();

    // Reads what waits in the pipe now, outside the event loop.
    void readPending();

Q_SIGNALS:
    void received(int signalNumber);

private Q_SLOTS:
    void readSignals();

private:
    enum class Reaction { None, RollingBack, Finishing, Closing };
    void setReaction(Reaction reaction);

    QSocketNotifier *m_notifier = nullptr;
    int m_receivedSignal = 0;
    Reaction m_reaction = Reaction::None;
};

#endif // INTERRUPTSIGNALHANDLER_H
