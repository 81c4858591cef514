#include "remoteserverconnection.h"

#include "abstractarchivesignalreceiver.h"
#include "globals.h"
#include "libarchivearchive.h"
#include "permissionsettings.h"
#include "protocol.h"
#include "qprocesswrapper_p.h"
#include "remoteserverreply.h"
#include "replypayload.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QProcess>
#include <QtCore/private/qeventdispatcher_unix_p.h>
#include <QtCore/private/qfsfileengine_p.h>
#include <QtNetwork/QLocalSocket>

namespace Tavlo {

namespace {

// Between packets the connection waits in slices, handling its thread's
// events after each, so that its objects' signals keep arriving.
constexpr int ReadSliceMs = 250;

} // namespace

RemoteServerConnection::RemoteServerConnection(qintptr socketDescriptor,
                                               const QString &authorizationKey, QObject *parent)
    : QThread(parent)
    , m_socketDescriptor(socketDescriptor)
    , m_authorizationKey(authorizationKey)
{
    setObjectName(QString::fromLatin1("RemoteServerConnection(%1)").arg(socketDescriptor));
}

void RemoteServerConnection::startServing()
{
    // A plain dispatcher of its own: the default one makes a context for
    // every connection and wakes its loop twice for every reply written.
    // Set only here, as the ending thread deletes it: one that never ran
    // would keep it.
    setEventDispatcher(new QEventDispatcherUNIX);
    start();
}

RemoteServerConnection::~RemoteServerConnection()
{
    releaseObjects();
}

void RemoteServerConnection::releaseObjects()
{
    // A program that still runs is killed with its process object; an
    // archive's worker stops with the archive.
    m_archiveSignals = nullptr;
    m_archive.reset();
    m_fileEngine.reset();
    m_processSignals = nullptr;
    m_process.reset();
}

void RemoteServerConnection::run()
{
    QLocalSocket socket;
    if (!socket.setSocketDescriptor(m_socketDescriptor, QLocalSocket::ConnectedState,
                                    QIODevice::ReadWrite)) {
        return;
    }
    enlargeSocketBuffers(m_socketDescriptor);

    while (socket.state() == QLocalSocket::ConnectedState) {
        QByteArray command;
        QByteArray payload;
        // Until the key is shown, only a packet of the size of "Authorize"
        // is read at all.
        const PacketStatus status = readPacket(&socket, &command, &payload,
            m_authorized ? Protocol::MaxPacketLength : Protocol::MaxUnauthorizedPacketLength);
        if (status == PacketStatus::Invalid)
            break;
        if (status == PacketStatus::Incomplete) {
            socket.waitForReadyRead(ReadSliceMs);
            QCoreApplication::processEvents();
            continue;
        }

        const Outcome outcome = handlePacket(&socket, command, payload);
        if (outcome == Outcome::Continue)
            continue;
        socket.close();
        if (outcome == Outcome::Shutdown)
            emit shutdownRequested();
        break;
    }
    // Writes the settings out and opens their file to group and others.
    m_settings.reset();
    releaseObjects();
}

RemoteServerConnection::Outcome RemoteServerConnection::handlePacket(QIODevice *socket,
    const QByteArray &commandBytes, const QByteArray &payload)
{
    const QString command = QString::fromLatin1(commandBytes);
    QDataStream data(payload);
    RemoteServerReply reply(socket);

    if (command == QLatin1String(Protocol::Authorize)) {
        QString key;
        if (ReplyPayload::fitsAll<QString>(data))
            data >> key;
        m_authorized = isKey(key);
        reply.send(m_authorized);
        return m_authorized ? Outcome::Continue : Outcome::Close;
    }
    if (!m_authorized) {
        reply.withhold();
        qCDebug(lcServer) << "Authorization failed.";
        return Outcome::Close;
    }

    if (command == QLatin1String(Protocol::Shutdown)) {
        m_authorized = false;
        reply.send(true);
        return Outcome::Shutdown;
    }
    if (command.isEmpty())
        return Outcome::Continue;
    if (command == QLatin1String(Protocol::Create)) {
        QString type;
        if (ReplyPayload::fits<QString>(payload))
            data >> type;
        create(type, payload);
        return Outcome::Continue;
    }
    // Without a process or an archive the default reply answers.
    if (command == QLatin1String(Protocol::GetQProcessSignals)) {
        if (m_processSignals)
            reply.send(m_processSignals->takeSignals());
        return Outcome::Continue;
    }
    if (command == QLatin1String(Protocol::GetAbstractArchiveSignals)) {
        if (m_archiveSignals)
            reply.send(m_archiveSignals->takeSignals());
        return Outcome::Continue;
    }

    if (command.startsWith(QLatin1String(Protocol::QProcess))) {
        handleQProcess(reply, command, data, payload);
        return Outcome::Continue;
    }
    if (command.startsWith(QLatin1String(Protocol::QSettings))) {
        handleQSettings(reply, command, data, m_settings.get());
        return Outcome::Continue;
    }
    if (command.startsWith(QLatin1String(Protocol::AbstractArchive))) {
        handleArchive(reply, command, data, payload, socket);
        return Outcome::Continue;
    }
    if (command.startsWith(QLatin1String(Protocol::QAbstractFileEngine))) {
        handleQFSFileEngine(reply, command, data, payload);
        return Outcome::Continue;
    }
    qCDebug(lcServer) << "Unknown command:" << command;
    return Outcome::Continue;
}

bool RemoteServerConnection::isKey(const QString &key) const
{
    // The time taken tells nothing about how much of the key was right.
    const QString &expected = m_authorizationKey;
    uint difference = uint(expected.size() != key.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const char16_t presented = i < key.size() ? key.at(i).unicode() : u'\0';
        difference |= uint(expected.at(i).unicode() ^ presented);
    }
    return difference == 0 && !expected.isEmpty();
}

void RemoteServerConnection::create(const QString &type, const QByteArray &payload)
{
    if (type == QLatin1String(Protocol::QProcess)) {
        createProcess();
        return;
    }
    if (type == QLatin1String(Protocol::AbstractArchive)) {
        createArchive();
        return;
    }
    if (type == QLatin1String(Protocol::QAbstractFileEngine)) {
        m_fileEngine.reset(new QFSFileEngine);
        return;
    }
    if (type != QLatin1String(Protocol::QSettings)) {
        qCDebug(lcServer) << "Unknown type for Create command:" << type;
        return;
    }
    if (!ReplyPayload::fitsAll<QString, QVariant, QVariant, QVariant, QVariant, QVariant>(payload)) {
        qCDebug(lcServer) << "Malformed arguments for Create command:" << type;
        return;
    }

    QDataStream data(payload);
    QString name;
    QVariant application, organization, scope, format, fileName;
    data >> name >> application >> organization >> scope >> format >> fileName;

    const int formatValue = format.toInt();
    if (formatValue < QSettings::NativeFormat || formatValue > QSettings::CustomFormat16) {
        qCDebug(lcServer) << "Unknown settings format for Create command:" << formatValue;
        return;
    }
    const auto settingsFormat = QSettings::Format(formatValue);
    const QSettings::Scope settingsScope = scope.toInt() == QSettings::SystemScope
        ? QSettings::SystemScope : QSettings::UserScope;

    std::unique_ptr<PermissionSettings> settings;
    if (!fileName.toString().isEmpty()) {
        settings.reset(new PermissionSettings(fileName.toString(), settingsFormat));
    } else {
        settings.reset(new PermissionSettings(settingsFormat, settingsScope,
                                              organization.toString(), application.toString()));
    }
    // The new object first; the previous one writes itself out as it goes.
    m_settings = std::move(settings);
}

void RemoteServerConnection::createProcess()
{
    // The previous program, its receiver and its unread signals go with it.
    m_processSignals = nullptr;
    m_process.reset(new QProcess);
    m_processSignals = new QProcessSignalReceiver(m_process.get());
}

void RemoteServerConnection::createArchive()
{
    m_archiveSignals = nullptr;
    m_archive.reset(new LibArchiveArchive);
    m_archiveSignals = new AbstractArchiveSignalReceiver(m_archive.get());
}

} // namespace Tavlo
