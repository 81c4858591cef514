#ifndef TAVLO_TESTS_SERVERPROCESS_H
#define TAVLO_TESTS_SERVERPROCESS_H

// The real elevated-rights server, the built installer in its server mode,
// and a raw client that speaks packets to it.

#include "processalive.h"
#include "protocol.h"

#include <QtCore/QDataStream>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtNetwork/QLocalSocket>

#include <optional>

#include <signal.h>
#include <sys/stat.h>

namespace ServerTest {

inline QString installer() { return QStringLiteral(TAVLO_INSTALLER); }

template<typename... T>
QByteArray encode(const T &...values)
{
    return Tavlo::encodePayload(values...);
}

// The process ids whose command line names the socket path.
inline QList<qint64> serverPids(const QString &socketPath)
{
    QList<qint64> pids;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile cmdline(proc.filePath(entry + QLatin1String("/cmdline")));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray arguments = cmdline.readAll();
        if (arguments.contains("--start-server") && arguments.contains(socketPath.toLocal8Bit()))
            pids.append(pid);
    }
    return pids;
}

inline bool isAlive(qint64 pid)
{
    return TestSupport::isProcessAlive(pid);
}

inline bool waitForEnd(qint64 pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (isAlive(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Waits until something accepts connections on the path.
inline bool waitForListening(const QString &socketPath, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// A debug server in a child process that the test owns; its messages are
// kept.
class DebugServer
{
public:
    // The option's value for a server on the path with the key.
    static QString option(const QString &socketPath, const QString &key)
    {
        return QStringLiteral("DEBUG,%1,%2").arg(socketPath, key);
    }

    // Started with the option's value; it is to listen on socketPath.
    DebugServer(const QString &socketPath, const QString &option,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
        : m_socketPath(socketPath)
    {
        QProcessEnvironment env = environment;
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tavlo.server.debug=true"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // The permissions the server gives a settings file show against a
        // strict mask.
        m_process.setChildProcessModifier([] { ::umask(077); });
        m_process.start(installer(), { QStringLiteral("--start-server"), option });
    }
    ~DebugServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    bool waitForListening()
    {
        if (!m_process.waitForStarted(10000))
            return false;
        // A server that refused its socket has ended; its message says why.
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (ServerTest::waitForListening(m_socketPath, 250))
                return true;
            if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(0))
                return false;
        }
        return false;
    }
    QProcess &process() { return m_process; }
    // Everything the server has logged so far.
    QString messages()
    {
        m_messages += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_messages;
    }

private:
    QString m_socketPath;
    QProcess m_process;
    QString m_messages;
};

// Speaks raw packets to a server.
class RawClient
{
public:
    bool connectTo(const QString &socketPath)
    {
        m_socket.connectToServer(socketPath);
        return m_socket.waitForConnected(5000);
    }
    void send(const QByteArray &command, const QByteArray &payload = QByteArray())
    {
        Tavlo::sendPacket(&m_socket, command, payload);
        m_socket.flush();
    }
    // The payload of the next reply; none when the server closed instead.
    std::optional<QByteArray> reply(int timeoutMs = 10000)
    {
        QByteArray command;
        QByteArray payload;
        QDeadlineTimer deadline(timeoutMs);
        while (!Tavlo::receivePacket(&m_socket, &command, &payload)) {
            if (deadline.hasExpired() || m_socket.state() != QLocalSocket::ConnectedState
                || !m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
                if (Tavlo::receivePacket(&m_socket, &command, &payload))
                    break;
                return std::nullopt;
            }
        }
        if (command != Tavlo::Protocol::Reply)
            return std::nullopt;
        return payload;
    }
    std::optional<QByteArray> request(const QByteArray &command,
                                      const QByteArray &payload = QByteArray())
    {
        send(command, payload);
        return reply();
    }
    bool authorize(const QString &key)
    {
        return request(Tavlo::Protocol::Authorize, encode(key)) == encode(true);
    }
    // True when nothing more arrives within the time.
    bool staysSilent(int ms = 150)
    {
        return !m_socket.waitForReadyRead(ms) && m_socket.bytesAvailable() == 0;
    }
    QLocalSocket &socket() { return m_socket; }

private:
    QLocalSocket m_socket;
};

inline QByteArray defaultReply() { return encode(QString::fromLatin1(Tavlo::Protocol::DefaultReply)); }

} // namespace ServerTest

#endif // TAVLO_TESTS_SERVERPROCESS_H
