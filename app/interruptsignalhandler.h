#ifndef INTERRUPTSIGNALHANDLER_H
#define INTERRUPTSIGNALHANDLER_H

#include <QtCore/QObject>

QT_BEGIN_NAMESPACE
class QSocketNotifier;
QT_END_NAMESPACE

namespace Tavlo {
class PackageManagerCore;
}

// Turns SIGINT, SIGTERM and SIGHUP into the cancel of a running command: the
// signal handler only writes to a pipe, the main thread reads it and
// interrupts the core, which then rolls back what the run did. Later signals
// are ignored while the roll-back runs.
class InterruptSignalHandler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(InterruptSignalHandler)

public:
    explicit InterruptSignalHandler(Tavlo::PackageManagerCore *core, QObject *parent = nullptr);
    ~InterruptSignalHandler() override;

    // False when the pipe or a handler could not be set up.
    bool isActive() const;
    // The number of the first signal received, 0 when none came.
    int receivedSignal() const;

private Q_SLOTS:
    void readSignals();

private:
    Tavlo::PackageManagerCore *m_core;
    QSocketNotifier *m_notifier = nullptr;
    int m_receivedSignal = 0;
    bool m_active = false;
};

#endif // INTERRUPTSIGNALHANDLER_H
