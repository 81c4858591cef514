// Reads arbitrary bytes as a stream of elevated-rights packets. Each payload
// is decoded as the reply types whose sizes the client checks, and each
// packet is handed to the dispatch of an authorized server connection that
// holds settings and a file engine on scratch files. Nothing may crash or
// allocate more than the packet holds.
#include "protocol.h"
#include "remoteserverconnection.h"
#include "replypayload.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

// Decodes as the client does: only payloads whose claimed sizes fit.
template<typename T>
void decode(const QByteArray &payload)
{
    if (!Tavlo::ReplyPayload::fits<T>(payload))
        return;
    QDataStream stream(payload);
    T value {};
    stream >> value;
}

const char Key[] = "fuzz-key";

template<typename... T>
QByteArray encode(const T &...values)
{
    return Tavlo::encodePayload(values...);
}

// One connection for the whole run, its settings on a file in a scratch
// folder: the inputs never choose a path of their own.
class Dispatch
{
public:
    Dispatch()
        : m_connection(0, QLatin1String(Key))
    {
        // Unbalanced groups and arrays make QSettings warn on every input.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        const QString file = m_dir.filePath(QStringLiteral("fuzz.ini"));
        authorize();
        handle(Tavlo::Protocol::Create,
               encode(QStringLiteral("QSettings"), QVariant(QString()), QVariant(QString()),
                      QVariant(0), QVariant(int(QSettings::IniFormat)), QVariant(file)));
        handle(Tavlo::Protocol::Create, encode(QStringLiteral("QAbstractFileEngine")));
        handle("QAbstractFileEngine::setFileName",
               encode(m_dir.filePath(QStringLiteral("fuzz.bin"))));
    }

    // The file-engine commands that would name another path, or change the
    // scratch file's size or rights.
    static bool touchesOtherFiles(const QByteArray &command)
    {
        static const QList<QByteArray> commands {
            "setFileName", "copy", "rename", "renameOverwrite", "link", "mkdir", "rmdir",
            "remove", "setSize", "setPermissions", "syncToDisk"
        };
        const QByteArray prefix("QAbstractFileEngine::");
        return command.startsWith(prefix) && commands.contains(command.mid(prefix.size()));
    }

    void feed(const QByteArray &command, const QByteArray &payload)
    {
        // "Create" alone could name a file; the scratch settings stay.
        // "sync" reads nothing and only writes that file, slowly.
        // A detached start would run whatever program an input names.
        if (command == Tavlo::Protocol::Create || command == "QSettings::sync"
            || command.startsWith("QProcess::startDetached") || touchesOtherFiles(command)) {
            return;
        }
        authorize();
        handle(command, payload);
    }

    // Each input starts from empty settings, outside any group or array:
    // an input opened at most one group or array a packet.
    void reset(int packets)
    {
        authorize();
        for (int i = 0; i < packets; ++i) {
            handle("QSettings::endArray", QByteArray());
            handle("QSettings::endGroup", QByteArray());
        }
        handle("QSettings::clear", QByteArray());
    }

private:
    // A wrong key or "Shutdown" ends the authorization; the next packet
    // shows the key again.
    void authorize()
    {
        if (!m_connection.isAuthorized())
            handle(Tavlo::Protocol::Authorize, encode(QString::fromLatin1(Key)));
    }

    void handle(const QByteArray &command, const QByteArray &payload)
    {
        QBuffer replies;
        replies.open(QIODevice::WriteOnly);
        m_connection.handlePacket(&replies, command, payload);
    }

    QTemporaryDir m_dir;
    Tavlo::RemoteServerConnection m_connection;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Dispatch dispatch;

    QBuffer device;
    device.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!device.open(QIODevice::ReadOnly))
        return 0;

    QByteArray command;
    QByteArray payload;
    int packets = 0;
    while (Tavlo::readPacket(&device, &command, &payload) == Tavlo::PacketStatus::Complete) {
        ++packets;
        decode<bool>(payload);
        decode<QString>(payload);
        decode<QByteArray>(payload);
        decode<QStringList>(payload);
        decode<long long>(payload);
        decode<QVariant>(payload);
        decode<std::pair<bool, long long>>(payload);
        decode<std::pair<long long, QByteArray>>(payload);
        dispatch.feed(command, payload);
    }
    dispatch.reset(packets);
    return 0;
}
