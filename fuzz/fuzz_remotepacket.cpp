// Reads arbitrary bytes as a stream of elevated-rights packets and decodes
// each payload as the reply types whose sizes the client checks. Nothing may
// crash or allocate more than the packet holds.
#include "protocol.h"
#include "replypayload.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QStringList>

#include <cstddef>
#include <cstdint>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer device;
    device.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!device.open(QIODevice::ReadOnly))
        return 0;

    QByteArray command;
    QByteArray payload;
    while (Tavlo::readPacket(&device, &command, &payload) == Tavlo::PacketStatus::Complete) {
        decode<bool>(payload);
        decode<QString>(payload);
        decode<QByteArray>(payload);
        decode<QStringList>(payload);
        decode<long long>(payload);
        decode<std::pair<bool, long long>>(payload);
        decode<std::pair<long long, QByteArray>>(payload);
    }
    return 0;
}
