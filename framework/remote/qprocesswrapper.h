#ifndef TAVLO_QPROCESSWRAPPER_H
#define TAVLO_QPROCESSWRAPPER_H

#include "remoteobject.h"

#include <QtCore/QProcess>
#include <QtCore/QReadWriteLock>
#include <QtCore/QTimer>

namespace Tavlo {

// A QProcess that runs its program inside the elevated-rights server while
// the client is active, and in this process otherwise. Remote signals are
// fetched by a poll and emitted as the wrapper's own.
class QProcessWrapper : public RemoteObject
{
    Q_OBJECT
    Q_DISABLE_COPY(QProcessWrapper)

public:
    enum ProcessChannel {
        StandardOutput = 0,
        StandardError = 1
    };
    Q_ENUM(ProcessChannel)

    enum ProcessChannelMode {
        SeparateChannels = 0,
        MergedChannels = 1,
        ForwardedChannels = 2,
        ForwardedOutputChannel = 3,
        ForwardedErrorChannel = 4
    };
    Q_ENUM(ProcessChannelMode)

    static constexpr int PollIntervalMs = 250;
    static constexpr int CancelWaitMs = 10000;

    explicit QProcessWrapper(QObject *parent = nullptr);
    ~QProcessWrapper() override;

    QString workingDirectory() const;
    void setWorkingDirectory(const QString &directory);
    void setProcessChannelMode(ProcessChannelMode mode);
    void setReadChannel(ProcessChannel channel);

    void start(const QString &program, QIODeviceBase::OpenMode mode = QIODeviceBase::ReadWrite);
    void start(const QString &program, const QStringList &arguments,
               QIODeviceBase::OpenMode mode = QIODeviceBase::ReadWrite);

    void setEnvironment(const QStringList &environment);
    QStringList environment() const;

    void closeWriteChannel();
    void kill();
    void terminate();
    QString errorString() const;

    bool waitForStarted(int msecs = 30000);
    bool waitForFinished(int msecs = 30000);
    qint64 write(const QByteArray &data);

    QProcess::ProcessState state() const;
    ProcessChannel readChannel() const;
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    ProcessChannelMode processChannelMode() const;

    QByteArray readAll();
    QByteArray readAllStandardError();
    QByteArray readAllStandardOutput();

    static bool startDetached(const QString &program, const QStringList &arguments,
                              const QString &workingDirectory, qint64 *pid = nullptr);
    static bool startDetached(const QString &program, const QStringList &arguments);
    static bool startDetached(const QString &program);

    static bool startDetached2(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory, qint64 *pid = nullptr);
    static bool startDetached2(const QString &program, const QStringList &arguments);
    static bool startDetached2(const QString &program);

    // How long cancel() waits between terminate and kill; tests shorten it.
    int cancelWaitMs() const { return m_cancelWaitMs; }
    void setCancelWaitMs(int msecs) { m_cancelWaitMs = msecs; }

public Q_SLOTS:
    void cancel();

Q_SIGNALS:
    void bytesWritten(qint64 count);
    void aboutToClose();
    void readChannelFinished();
    void errorOccurred(QProcess::ProcessError error);
    void readyReadStandardOutput();
    void readyReadStandardError();
    void finished(int exitCode, QProcess::ExitStatus exitStatus);
    void readyRead();
    void started();
    void stateChanged(QProcess::ProcessState newState);

private Q_SLOTS:
    void processSignals();

private:
    bool remote() const;
    template<typename T, typename... Args>
    T call(const char *command, const Args &...args) const;
    static bool startDetachedVia(const char *command, const QString &program,
                                 const QStringList &arguments, const QString &workingDirectory,
                                 qint64 *pid);

    QTimer m_timer;
    QProcess m_process;
    mutable QReadWriteLock m_lock;
    int m_cancelWaitMs = CancelWaitMs;
};

} // namespace Tavlo

#endif // TAVLO_QPROCESSWRAPPER_H
