#ifndef TAVLO_QPROCESSWRAPPER_P_H
#define TAVLO_QPROCESSWRAPPER_P_H

#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QVariantList>

namespace Tavlo {

// Server side: records every signal of one process, its name followed by
// its arguments, until the client's poll takes them.
class QProcessSignalReceiver : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(QProcessSignalReceiver)

public:
    explicit QProcessSignalReceiver(QProcess *process);

    // Returns the recorded signals, oldest first, and forgets them.
    QVariantList takeSignals();

private Q_SLOTS:
    void onBytesWritten(qint64 count);
    void onAboutToClose();
    void onReadChannelFinished();
    void onError(QProcess::ProcessError error);
    void onReadyReadStandardOutput();
    void onReadyReadStandardError();
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onReadyRead();
    void onStarted();
    void onStateChanged(QProcess::ProcessState newState);

private:
    void record(const QVariantList &signalAndArguments);

    QMutex m_lock;
    QVariantList m_signals;
};

} // namespace Tavlo

#endif // TAVLO_QPROCESSWRAPPER_P_H
