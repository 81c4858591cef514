#include "qprocesswrapper.h"
#include "qprocesswrapper_p.h"

#include "scopedunlock.h"
#include "utils.h"

#include <QtCore/QDir>
#include <QtCore/QMutexLocker>

#include <utility>

namespace Tavlo {

QProcessWrapper::QProcessWrapper(QObject *parent)
    : RemoteObject(QLatin1String(Protocol::QProcess), parent)
{
    qRegisterMetaType<QProcess::ExitStatus>();
    qRegisterMetaType<QProcess::ProcessError>();
    qRegisterMetaType<QProcess::ProcessState>();

    m_timer.start(PollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &QProcessWrapper::processSignals);

    connect(&m_process, &QIODevice::bytesWritten, this, &QProcessWrapper::bytesWritten);
    connect(&m_process, &QIODevice::aboutToClose, this, &QProcessWrapper::aboutToClose);
    connect(&m_process, &QIODevice::readChannelFinished, this,
            &QProcessWrapper::readChannelFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &QProcessWrapper::errorOccurred);
    connect(&m_process, &QProcess::readyReadStandardOutput, this,
            &QProcessWrapper::readyReadStandardOutput);
    connect(&m_process, &QProcess::readyReadStandardError, this,
            &QProcessWrapper::readyReadStandardError);
    connect(&m_process, &QProcess::finished, this, &QProcessWrapper::finished);
    connect(&m_process, &QIODevice::readyRead, this, &QProcessWrapper::readyRead);
    connect(&m_process, &QProcess::started, this, &QProcessWrapper::started);
    connect(&m_process, &QProcess::stateChanged, this, &QProcessWrapper::stateChanged);
}

QProcessWrapper::~QProcessWrapper()
{
    m_timer.stop();
}

// Decided at every call: the server's process while the client is active
// and the server can be reached, else the local one.
bool QProcessWrapper::remote() const
{
    if (isConnectedToServer())
        return true;
    return const_cast<QProcessWrapper *>(this)->connectToServer();
}

// One request and its reply, never interleaved with another call or the poll.
template<typename T, typename... Args>
T QProcessWrapper::call(const char *command, const Args &...args) const
{
    QWriteLocker locker(&m_lock);
    return sendReceivePacket<T>(QLatin1String(command), args...);
}

QString QProcessWrapper::workingDirectory() const
{
    if (remote())
        return call<QString>("QProcess::workingDirectory");
    return m_process.workingDirectory();
}

void QProcessWrapper::setWorkingDirectory(const QString &directory)
{
    if (remote())
        call<QString>("QProcess::setWorkingDirectory", directory);
    else
        m_process.setWorkingDirectory(directory);
}

void QProcessWrapper::setProcessChannelMode(ProcessChannelMode mode)
{
    if (remote())
        call<QString>("QProcess::setProcessChannelMode", qint32(mode));
    else
        m_process.setProcessChannelMode(QProcess::ProcessChannelMode(mode));
}

void QProcessWrapper::setReadChannel(ProcessChannel channel)
{
    if (remote())
        call<QString>("QProcess::setReadChannel", qint32(channel));
    else
        m_process.setReadChannel(QProcess::ProcessChannel(channel));
}

void QProcessWrapper::start(const QString &program, QIODeviceBase::OpenMode mode)
{
    if (remote())
        call<QString>("QProcess::start2", program, qint32(mode.toInt()));
    else
        m_process.start(program, QStringList(), mode);
}

void QProcessWrapper::start(const QString &program, const QStringList &arguments,
                            QIODeviceBase::OpenMode mode)
{
    if (remote())
        call<QString>("QProcess::start3", program, arguments, qint32(mode.toInt()));
    else
        m_process.start(program, arguments, mode);
}

void QProcessWrapper::setEnvironment(const QStringList &environment)
{
    if (remote())
        call<QString>("QProcess::setEnvironment", environment);
    else
        m_process.setEnvironment(environment);
}

QStringList QProcessWrapper::environment() const
{
    if (remote())
        return call<QStringList>("QProcess::environment");
    return m_process.environment();
}

void QProcessWrapper::closeWriteChannel()
{
    if (remote())
        call<QString>("QProcess::closeWriteChannel");
    else
        m_process.closeWriteChannel();
}

void QProcessWrapper::kill()
{
    if (remote())
        call<QString>("QProcess::kill");
    else
        m_process.kill();
}

void QProcessWrapper::terminate()
{
    if (remote())
        call<QString>("QProcess::terminate");
    else
        m_process.terminate();
}

QString QProcessWrapper::errorString() const
{
    if (remote())
        return call<QString>("QProcess::errorString");
    return m_process.errorString();
}

bool QProcessWrapper::waitForStarted(int msecs)
{
    if (remote())
        return call<bool>("QProcess::waitForStarted", qint32(msecs));
    return m_process.waitForStarted(msecs);
}

bool QProcessWrapper::waitForFinished(int msecs)
{
    if (remote())
        return call<bool>("QProcess::waitForFinished", qint32(msecs));
    return m_process.waitForFinished(msecs);
}

qint64 QProcessWrapper::write(const QByteArray &data)
{
    if (remote())
        return call<qint64>("QProcess::write", data);
    return m_process.write(data);
}

QProcess::ProcessState QProcessWrapper::state() const
{
    if (remote())
        return QProcess::ProcessState(call<qint32>("QProcess::state"));
    return m_process.state();
}

QProcessWrapper::ProcessChannel QProcessWrapper::readChannel() const
{
    if (remote())
        return ProcessChannel(call<qint32>("QProcess::readChannel"));
    return ProcessChannel(m_process.readChannel());
}

int QProcessWrapper::exitCode() const
{
    if (remote())
        return call<qint32>("QProcess::exitCode");
    return m_process.exitCode();
}

QProcess::ExitStatus QProcessWrapper::exitStatus() const
{
    if (remote())
        return QProcess::ExitStatus(call<qint32>("QProcess::exitStatus"));
    return m_process.exitStatus();
}

QProcessWrapper::ProcessChannelMode QProcessWrapper::processChannelMode() const
{
    if (remote())
        return ProcessChannelMode(call<qint32>("QProcess::processChannelMode"));
    return ProcessChannelMode(m_process.processChannelMode());
}

QByteArray QProcessWrapper::readAll()
{
    if (remote())
        return call<QByteArray>("QProcess::readAll");
    return m_process.readAll();
}

QByteArray QProcessWrapper::readAllStandardError()
{
    if (remote())
        return call<QByteArray>("QProcess::readAllStandardError");
    return m_process.readAllStandardError();
}

QByteArray QProcessWrapper::readAllStandardOutput()
{
    if (remote())
        return call<QByteArray>("QProcess::readAllStandardOutput");
    return m_process.readAllStandardOutput();
}

bool QProcessWrapper::startDetachedVia(const char *command, const QString &program,
                                       const QStringList &arguments,
                                       const QString &workingDirectory, qint64 *pid)
{
    QProcessWrapper wrapper;
    if (!wrapper.remote()) {
        if (qstrcmp(command, "QProcess::startDetached2") == 0)
            return QProcess::startDetached(program, arguments, workingDirectory, pid);
        return Tavlo::startDetached(program, arguments, workingDirectory, pid);
    }

    // The temporary wrapper serves this one call: no lock is needed.
    const auto result = wrapper.sendReceivePacket<std::pair<bool, qint64>>(
        QLatin1String(command), program, arguments, workingDirectory);
    if (pid)
        *pid = result.second;
    wrapper.processSignals();
    return result.first;
}

bool QProcessWrapper::startDetached(const QString &program, const QStringList &arguments,
                                    const QString &workingDirectory, qint64 *pid)
{
    return startDetachedVia("QProcess::startDetached", program, arguments, workingDirectory, pid);
}

bool QProcessWrapper::startDetached(const QString &program, const QStringList &arguments)
{
    return startDetached(program, arguments, QDir::currentPath());
}

bool QProcessWrapper::startDetached(const QString &program)
{
    return startDetached(program, QStringList());
}

bool QProcessWrapper::startDetached2(const QString &program, const QStringList &arguments,
                                     const QString &workingDirectory, qint64 *pid)
{
    return startDetachedVia("QProcess::startDetached2", program, arguments, workingDirectory, pid);
}

bool QProcessWrapper::startDetached2(const QString &program, const QStringList &arguments)
{
    return startDetached2(program, arguments, QDir::currentPath());
}

bool QProcessWrapper::startDetached2(const QString &program)
{
    return startDetached2(program, QStringList());
}

void QProcessWrapper::cancel()
{
    if (state() == QProcess::Running)
        terminate();
    if (!waitForFinished(m_cancelWaitMs))
        kill();
}

void QProcessWrapper::processSignals()
{
    if (!isConnectedToServer())
        return;
    if (!m_lock.tryLockForRead())
        return; // a call is in progress; the next poll fetches what this one would have

    QVariantList list;
    {
        // Released also when the reply cannot be read.
        const ScopedUnlock unlock(m_lock);
        try {
            list = sendReceivePacket<QVariantList>(QLatin1String(Protocol::GetQProcessSignals));
        } catch (const Error &) {
            return;
        }
    }

    // Each name takes the arguments after it; a reply that ends inside
    // them drops that signal.
    const auto has = [&list](int count) { return list.size() >= count; };
    while (!list.isEmpty()) {
        const QString name = list.takeFirst().toString();
        if (name == QLatin1String("QProcess::bytesWritten")) {
            if (has(1))
                emit bytesWritten(list.takeFirst().toLongLong());
        } else if (name == QLatin1String("QProcess::aboutToClose")) {
            emit aboutToClose();
        } else if (name == QLatin1String("QProcess::readChannelFinished")) {
            emit readChannelFinished();
        } else if (name == QLatin1String("QProcess::errorOccurred")) {
            if (has(1))
                emit errorOccurred(QProcess::ProcessError(list.takeFirst().toInt()));
        } else if (name == QLatin1String("QProcess::readyReadStandardOutput")) {
            emit readyReadStandardOutput();
        } else if (name == QLatin1String("QProcess::readyReadStandardError")) {
            emit readyReadStandardError();
        } else if (name == QLatin1String("QProcess::finished")) {
            if (has(2)) {
                const int code = list.takeFirst().toInt();
                const int status = list.takeFirst().toInt();
                emit finished(code, QProcess::ExitStatus(status));
            } else {
                list.clear();
            }
        } else if (name == QLatin1String("QProcess::readyRead")) {
            emit readyRead();
        } else if (name == QLatin1String("QProcess::started")) {
            emit started();
        } else if (name == QLatin1String("QProcess::stateChanged")) {
            if (has(1))
                emit stateChanged(QProcess::ProcessState(list.takeFirst().toInt()));
        }
    }
}

QProcessSignalReceiver::QProcessSignalReceiver(QProcess *process)
    : QObject(process)
{
    connect(process, &QIODevice::bytesWritten, this, &QProcessSignalReceiver::onBytesWritten);
    connect(process, &QIODevice::aboutToClose, this, &QProcessSignalReceiver::onAboutToClose);
    connect(process, &QIODevice::readChannelFinished, this,
            &QProcessSignalReceiver::onReadChannelFinished);
    connect(process, &QProcess::errorOccurred, this, &QProcessSignalReceiver::onError);
    connect(process, &QProcess::readyReadStandardOutput, this,
            &QProcessSignalReceiver::onReadyReadStandardOutput);
    connect(process, &QProcess::readyReadStandardError, this,
            &QProcessSignalReceiver::onReadyReadStandardError);
    connect(process, &QProcess::finished, this, &QProcessSignalReceiver::onFinished);
    connect(process, &QIODevice::readyRead, this, &QProcessSignalReceiver::onReadyRead);
    connect(process, &QProcess::started, this, &QProcessSignalReceiver::onStarted);
    connect(process, &QProcess::stateChanged, this, &QProcessSignalReceiver::onStateChanged);
}

QVariantList QProcessSignalReceiver::takeSignals()
{
    QMutexLocker locker(&m_lock);
    return std::exchange(m_signals, QVariantList());
}

void QProcessSignalReceiver::record(const QVariantList &signalAndArguments)
{
    QMutexLocker locker(&m_lock);
    m_signals.append(signalAndArguments);
}

void QProcessSignalReceiver::onBytesWritten(qint64 count)
{
    record({ QStringLiteral("QProcess::bytesWritten"), count });
}

void QProcessSignalReceiver::onAboutToClose()
{
    record({ QStringLiteral("QProcess::aboutToClose") });
}

void QProcessSignalReceiver::onReadChannelFinished()
{
    record({ QStringLiteral("QProcess::readChannelFinished") });
}

void QProcessSignalReceiver::onError(QProcess::ProcessError error)
{
    record({ QStringLiteral("QProcess::errorOccurred"), int(error) });
}

void QProcessSignalReceiver::onReadyReadStandardOutput()
{
    record({ QStringLiteral("QProcess::readyReadStandardOutput") });
}

void QProcessSignalReceiver::onReadyReadStandardError()
{
    record({ QStringLiteral("QProcess::readyReadStandardError") });
}

void QProcessSignalReceiver::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    record({ QStringLiteral("QProcess::finished"), exitCode, int(exitStatus) });
}

void QProcessSignalReceiver::onReadyRead()
{
    record({ QStringLiteral("QProcess::readyRead") });
}

void QProcessSignalReceiver::onStarted()
{
    record({ QStringLiteral("QProcess::started") });
}

void QProcessSignalReceiver::onStateChanged(QProcess::ProcessState newState)
{
    record({ QStringLiteral("QProcess::stateChanged"), int(newState) });
}

} // namespace Tavlo
