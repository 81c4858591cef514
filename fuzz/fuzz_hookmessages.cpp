// Feeds arbitrary frames to a runner endpoint (routing, reassembly, parsing
// and the handler's answers), arbitrary handshake messages to their check, and
// arbitrary bodies through the chunked sender and back. A body must come
// back unchanged, and no frame may crash or allocate beyond what the input
// holds.
#include "asyncipc.h"
#include "chunkedmessagereceiver.h"
#include "chunkedmessagesender.h"
#include "directmessagechannel.h"
#include "ipchandshake.h"
#include "ipcmessage.h"
#include "ipcresponsehandleriface.h"
#include "nullmessagechannel.h"

#include <QtCore/QtEndian>
#include <QtGui/QGuiApplication>

#include <cstdint>
#include <cstdlib>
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

// Errors are expected here; the default handler would log each one.
class Quiet : public IPCResponseHandlerIface
{
public:
    void handleError(const QString &) override {}
};

class Forget : public ResponseListener<ArgumentList>
{
public:
    void response(FunctionCallResult<ArgumentList>) override {}
};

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
    // Frames are cut at two-byte big-endian lengths and reach a live
    // endpoint (peer 2) that has three calls pending at peer 1.
    const auto channels = DirectMessageChannel::channelPair();
    std::unique_ptr<DirectMessageChannel> runner(channels.second);
    Quiet handler;
    IPCClientData own;
    own.id = 2;
    Forget forget;
    {
        AsyncIPC hook(channels.first, own, &handler);
        for (int i = 0; i < 3; ++i)
            hook.asyncCall(QStringLiteral("f"), {}, &forget);
        int at = 0;
        while (at + 2 <= input.size()) {
            const int length = qFromBigEndian<quint16>(input.constData() + at);
            at += 2;
            QByteArray frame = input.mid(at, length);
            at += length;
            runner->enqueueMessage(frame);
        }
    }
    return 0;
}
