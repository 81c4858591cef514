#ifndef TAVLO_REMOTESERVERCONNECTION_H
#define TAVLO_REMOTESERVERCONNECTION_H

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <memory>

QT_BEGIN_NAMESPACE
class QDataStream;
class QIODevice;
class QFSFileEngine;
class QProcess;
QT_END_NAMESPACE

namespace Tavlo {

class AbstractArchiveSignalReceiver;
class LibArchiveArchive;
class PermissionSettings;
class QProcessSignalReceiver;
class RemoteServerReply;

// Serves one accepted socket on a thread of its own: the key first, then one
// reply per request, until the peer goes, the key is wrong or "Shutdown".
class RemoteServerConnection : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY(RemoteServerConnection)

public:
    // What the connection does after a request.
    enum class Outcome {
        Continue,
        Close,
        Shutdown
    };

    RemoteServerConnection(qintptr socketDescriptor, const QString &authorizationKey,
                           QObject *parent = nullptr);
    ~RemoteServerConnection() override;

    // Starts the connection's thread, which serves the socket until it closes.
    void startServing();

    // Handles one request, answering on the device; run() calls it for
    // every packet.
    Outcome handlePacket(QIODevice *socket, const QByteArray &command, const QByteArray &payload);
    bool isAuthorized() const { return m_authorized; }

Q_SIGNALS:
    void shutdownRequested();

protected:
    void run() override;

private:
    bool isKey(const QString &key) const;
    void create(const QString &type, const QByteArray &payload);
    void handleQSettings(RemoteServerReply &reply, const QString &command, QDataStream &data,
                         PermissionSettings *settings);
    void handleQProcess(RemoteServerReply &reply, const QString &command, QDataStream &data,
                        const QByteArray &payload);
    void handleArchive(RemoteServerReply &reply, const QString &command, QDataStream &data,
                       const QByteArray &payload, QIODevice *socket);
    void extractFromDescriptor(RemoteServerReply &reply, QDataStream &data, QIODevice *socket);
    void handleQFSFileEngine(RemoteServerReply &reply, const QString &command, QDataStream &data,
                             const QByteArray &payload);
    // Made by "Create" on the connection's thread, and released there.
    void createProcess();
    void createArchive();
    void releaseObjects();

    const qintptr m_socketDescriptor;
    const QString m_authorizationKey;
    bool m_authorized = false;
    std::unique_ptr<PermissionSettings> m_settings;
    // The receivers are children of what they record.
    std::unique_ptr<QProcess> m_process;
    QProcessSignalReceiver *m_processSignals = nullptr;
    std::unique_ptr<LibArchiveArchive> m_archive;
    AbstractArchiveSignalReceiver *m_archiveSignals = nullptr;
    std::unique_ptr<QFSFileEngine> m_fileEngine;
};

} // namespace Tavlo

#endif // TAVLO_REMOTESERVERCONNECTION_H
