// Feeds arbitrary frames to the routing, reassembly and parsing of the
// hook's runner messages, arbitrary handshake messages to their check, and
// arbitrary bodies through the chunked sender and back. A body must come
// back unchanged, and no frame may crash or allocate beyond what the input
// holds.
#include "chunkedmessagereceiver.h"
#include "chunkedmessagesender.h"
#include "ipchandshake.h"
#include "ipcmessage.h"
#include "nullmessagechannel.h"

#include <QtCore/QtEndian>
#include <QtGui/QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

using namespace Wexel;
using namespace Wexel::IPCMessage;

namespace {

class Collector : public NullMessageChannel
{
public:
    bool enqueueMessage(QByteArray message) override
    {
        frames.append(message);
        return true;
    }
    QList<QByteArray> frames;
};

void parse(ChunkedMessageReceiver *receiver, quint32 type)
{
    QString text;
    ArgumentList values;
    if (type == ReplyMessage)
        receiver->parseReply(&text, &values);
    else
        receiver->parseCall(type == CallMessage ? "Call" : "Send", &text, &values);
}

void roundTrip(const QByteArray &body)
{
    Collector channel;
    Header header;
    header.destination = 2;
    header.type = SendMessage;
    header.source = 1;
    ChunkedMessageSender sender(&channel, header);
    sender.open(QIODevice::WriteOnly);
    if (sender.write(body) != body.size())
        abort();
    sender.close();
    if (!sender.error().isEmpty())
        abort();
    ChunkedMessageReceiver receiver;
    for (const QByteArray &frame : channel.frames)
        receiver.addChunk(frame);
    receiver.open(QIODevice::ReadOnly);
    if (receiver.readAll() != body)
        abort();
}

} // namespace

// Values of GUI types (pixmaps, fonts) need the application object the hook
// always runs in.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_hookmessages";
    static char *argv[] = { name, nullptr };
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] & 1) {
        roundTrip(input);
        return 0;
    }
    if (data[0] & 2) {
        IPCHandshake::processHandshake(input);
        return 0;
    }
    // Frames are cut at two-byte big-endian lengths.
    std::map<std::pair<quint32, qint32>, std::unique_ptr<ChunkedMessageReceiver>> pending;
    int at = 0;
    while (at + 2 <= input.size()) {
        const int length = qFromBigEndian<quint16>(input.constData() + at);
        at += 2;
        const QByteArray frame = input.mid(at, length);
        at += length;
        Header header;
        if (route(frame, 2, &header) != Reassemble)
            continue;
        const quint32 peer = header.type == ReplyMessage ? header.destination : header.source;
        auto &receiver = pending[{ peer, header.callId }];
        if (!receiver)
            receiver = std::make_unique<ChunkedMessageReceiver>();
        receiver->addChunk(frame);
        if (!(header.flags & MoreChunksFlag)) {
            parse(receiver.get(), header.type);
            pending.erase({ peer, header.callId });
        }
    }
    return 0;
}
