// Sizes the decoder of arbitrary bytes taken as an archive: the 7z, xz and
// zstd headers it reads come from outside. Whatever the bytes, the answer
// stays within what the headers can declare.

#include "decodermemory.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        std::abort();
    const quint64 memory = Tavlo::DecoderMemory::of(&buffer);
    // No more than a 7z folder of 64 coders of 4 GiB each, and the buffers.
    if (memory < Tavlo::DecoderMemory::buffers() || memory > (quint64(64) << 33))
        std::abort();
    return 0;
}
