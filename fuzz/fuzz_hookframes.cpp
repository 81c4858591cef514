// Feeds arbitrary bytes, in pieces of arbitrary sizes, to the cutter of the
// hook's framed runner messages. Every message cut must carry its own length
// word, the messages must be the stream's bytes in order, and nothing may be
// allocated beyond what has arrived.
#include "messageframebuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the piece sizes, as reads of varying length would.
    const unsigned step = 1 + data[0] % 64;
    const char *stream = reinterpret_cast<const char *>(data + 1);
    const int length = int(size - 1);

    Wexel::MessageFrameBuffer frames;
    QByteArray cut;
    int fed = 0;
    while (fed < length) {
        const int piece = std::min<int>(int(step + unsigned(fed) % 7), length - fed);
        char *room = frames.reserve(piece);
        std::memcpy(room, stream + fed, size_t(piece));
        frames.commit(piece);
        fed += piece;
        QByteArray message;
        Wexel::MessageFrameBuffer::Cut result;
        while ((result = frames.cut(&message)) == Wexel::MessageFrameBuffer::Complete) {
            const auto *b = reinterpret_cast<const uchar *>(message.constData());
            const quint32 word = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
            if (message.size() < 4 || word != quint32(message.size()))
                std::abort();
            cut += message;
        }
        if (result == Wexel::MessageFrameBuffer::Invalid)
            break;
        if (cut.size() + frames.size() != fed)
            std::abort();
    }
    if (std::memcmp(cut.constData(), stream, size_t(cut.size())) != 0)
        std::abort();
    return 0;
}
