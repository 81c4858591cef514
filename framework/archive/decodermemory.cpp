#include "decodermemory.h"

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QtEndian>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <optional>

namespace Tavlo {

namespace {

const quint64 KiB = 1024;
const quint64 MiB = 1024 * KiB;
// libarchive's read blocks and the extraction's write buffers.
const quint64 Buffers = 2 * MiB;
// Seven-zip's largest preset dictionary.
const quint64 FallbackWindow = 64 * MiB;
// A 7z header's coders come before its file names: this much of a header
// holds them for all but archives of thousands of solid blocks.
const qint64 HeaderPrefix = 256 * KiB;
// A compressed header larger than this, or one that needs a larger decoder,
// is not decoded just to size the decoders.
const qint64 MaxPackedHeader = 1 * MiB;
// Seven-zip's largest preset dictionary and its tables.
const quint64 MaxHeaderWindow = 64 * MiB + 1 * MiB;
// Limits far above any real archive's, against hostile counts.
const quint64 MaxFolders = 1 << 16;
const quint64 MaxCoders = 64;
// An xz index larger than this is not read just to size the decoders.
const qint64 MaxXzIndex = 1024 * KiB;

const char SevenZipSignature[] = { '7', 'z', char(0xBC), char(0xAF), 0x27, 0x1C };
const char XzSignature[] = { char(0xFD), '7', 'z', 'X', 'Z', 0 };
const char ZstdSignature[] = { 0x28, char(0xB5), 0x2F, char(0xFD) };

const QByteArray LzmaId = QByteArray::fromHex("030101");
const QByteArray Lzma2Id = QByteArray::fromHex("21");

// Reads bounded values from untrusted bytes; every read fails once one has.
class Cursor
{
public:
    explicit Cursor(const QByteArray &data) : m_data(data) {}

    bool ok() const { return m_ok; }
    qint64 remaining() const { return m_ok ? m_data.size() - m_pos : 0; }

    quint8 byte()
    {
        if (remaining() < 1)
            return fail();
        return quint8(m_data.at(m_pos++));
    }
    QByteArray bytes(quint64 count)
    {
        if (quint64(remaining()) < count) {
            fail();
            return {};
        }
        const QByteArray part = m_data.mid(m_pos, qsizetype(count));
        m_pos += qsizetype(count);
        return part;
    }
    void skip(quint64 count) { bytes(count); }
    // 7z's NUMBER: the leading one bits of the first byte count the bytes
    // that follow, least significant first.
    quint64 number()
    {
        const quint8 first = byte();
        quint64 value = 0;
        quint8 mask = 0x80;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0)
                return value | (quint64(first & (mask - 1)) << (8 * i));
            value |= quint64(byte()) << (8 * i);
            mask >>= 1;
        }
        return value;
    }
    // A NUMBER that counts items of at least one byte each.
    quint64 count(quint64 most)
    {
        const quint64 value = number();
        if (value > most || value > quint64(remaining()))
            return fail();
        return value;
    }
    // xz's variable-length integer: seven bits a byte, least significant first.
    quint64 varint()
    {
        quint64 value = 0;
        for (int i = 0; i < 9; ++i) {
            const quint8 next = byte();
            value |= quint64(next & 0x7F) << (7 * i);
            if ((next & 0x80) == 0)
                return value;
        }
        return fail();
    }
    quint8 fail()
    {
        m_ok = false;
        return 0;
    }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

struct Coder
{
    QByteArray id;
    QByteArray properties;
    quint64 outputs = 1;
    // The size of the coder's one output, when the header tells it.
    std::optional<quint64> unpackSize;
};

struct StreamsInfo
{
    quint64 packPosition = 0;
    QList<quint64> packSizes;
    QList<QList<Coder>> folders;
    QList<quint64> unpackSizes;
};

quint64 lzma2Dictionary(quint8 bits)
{
    if (bits >= 40)
        return 0xFFFFFFFFu;
    return quint64(2 | (bits & 1)) << (bits / 2 + 11);
}

// An LZ decoder writes its output through its dictionary and never touches
// more of it than it writes: the pages beyond stay unused.
quint64 windowUsed(quint64 dictionary, const Coder &coder)
{
    return coder.unpackSize ? std::min(dictionary, *coder.unpackSize) : dictionary;
}

// The window and tables of one coder; nothing for an unknown one.
std::optional<quint64> coderMemory(const Coder &coder)
{
    const QByteArray &id = coder.id;
    const QByteArray &props = coder.properties;
    if (id == LzmaId) {
        if (props.size() < 5 || quint8(props.at(0)) >= 9 * 5 * 5)
            return std::nullopt;
        const int literalBits = quint8(props.at(0)) % 9 + quint8(props.at(0)) / 9 % 5;
        return windowUsed(qFromLittleEndian<quint32>(props.constData() + 1), coder)
            + (quint64(0x300) << literalBits) * 2 + 32 * KiB;
    }
    if (id == Lzma2Id) {
        if (props.size() < 1 || quint8(props.at(0)) > 40)
            return std::nullopt;
        return windowUsed(lzma2Dictionary(quint8(props.at(0))), coder) + 64 * KiB;
    }
    if (id == QByteArray::fromHex("030401")) { // PPMd: its model's size
        if (props.size() < 5)
            return std::nullopt;
        return qFromLittleEndian<quint32>(props.constData() + 1);
    }
    if (id == QByteArray::fromHex("040202")) // BZip2 at its largest blocks
        return 4 * MiB;
    if (id == QByteArray::fromHex("040108") || id == QByteArray::fromHex("040109"))
        return 128 * KiB; // Deflate, Deflate64
    // Copy, Delta and the branch filters need no window.
    if (id == QByteArray::fromHex("00") || id == QByteArray::fromHex("03")
        || (id.size() == 4 && id.startsWith(QByteArray::fromHex("0303")))) {
        return 0;
    }
    return std::nullopt;
}

quint64 foldersMemory(const QList<QList<Coder>> &folders)
{
    quint64 largest = 0;
    for (const QList<Coder> &coders : folders) {
        quint64 sum = 0;
        for (const Coder &coder : coders)
            sum += coderMemory(coder).value_or(FallbackWindow);
        largest = std::max(largest, sum);
    }
    return largest;
}

void skipDigests(Cursor &cursor, quint64 count)
{
    quint64 defined = count;
    if (cursor.byte() == 0) {
        defined = 0;
        const QByteArray bits = cursor.bytes((count + 7) / 8);
        for (quint64 i = 0; i < count && cursor.ok(); ++i)
            defined += (quint8(bits.at(qsizetype(i / 8))) >> (7 - i % 8)) & 1;
    }
    cursor.skip(defined * 4);
}

QList<Coder> readFolder(Cursor &cursor)
{
    QList<Coder> coders;
    const quint64 count = cursor.count(MaxCoders);
    quint64 inStreams = 0;
    quint64 outStreams = 0;
    for (quint64 i = 0; i < count && cursor.ok(); ++i) {
        const quint8 flags = cursor.byte();
        if (flags & 0x80) { // alternative methods: never written
            cursor.fail();
            break;
        }
        Coder coder;
        coder.id = cursor.bytes(flags & 0x0F);
        quint64 in = 1;
        quint64 out = 1;
        if (flags & 0x10) {
            in = cursor.count(MaxCoders);
            out = cursor.count(MaxCoders);
        }
        if (flags & 0x20)
            coder.properties = cursor.bytes(cursor.count(quint64(cursor.remaining())));
        coder.outputs = out;
        inStreams += in;
        outStreams += out;
        coders.append(coder);
    }
    if (outStreams == 0 || inStreams + 1 < outStreams) {
        cursor.fail();
        return {};
    }
    const quint64 bindPairs = outStreams - 1;
    for (quint64 i = 0; i < bindPairs * 2 && cursor.ok(); ++i)
        cursor.number();
    const quint64 packed = inStreams - bindPairs;
    for (quint64 i = 0; packed > 1 && i < packed && cursor.ok(); ++i)
        cursor.number();
    return coders;
}

// Up to the coders' unpacked sizes; the sizes of single files that follow
// are not needed.
void readStreamsInfo(Cursor &cursor, StreamsInfo *info)
{
    for (;;) {
        const quint8 id = cursor.byte();
        if (!cursor.ok() || id == 0x00 || id == 0x08) // end, SubStreamsInfo
            return;
        if (id == 0x06) { // PackInfo
            info->packPosition = cursor.number();
            const quint64 count = cursor.count(MaxFolders);
            for (quint8 part = cursor.byte(); cursor.ok() && part != 0x00; part = cursor.byte()) {
                if (part == 0x09) {
                    for (quint64 i = 0; i < count && cursor.ok(); ++i)
                        info->packSizes.append(cursor.number());
                } else if (part == 0x0A) {
                    skipDigests(cursor, count);
                } else {
                    cursor.fail();
                }
            }
        } else if (id == 0x07) { // UnpackInfo
            if (cursor.byte() != 0x0B) {
                cursor.fail();
                return;
            }
            const quint64 count = cursor.count(MaxFolders);
            if (cursor.byte() != 0x00) { // folders kept elsewhere
                cursor.fail();
                return;
            }
            for (quint64 i = 0; i < count && cursor.ok(); ++i)
                info->folders.append(readFolder(cursor));
            if (cursor.byte() != 0x0C) {
                cursor.fail();
                return;
            }
            // One size for each output of each coder, in the coders' order.
            for (QList<Coder> &coders : info->folders) {
                for (Coder &coder : coders) {
                    for (quint64 i = 0; i < coder.outputs && cursor.ok(); ++i) {
                        const quint64 size = cursor.number();
                        info->unpackSizes.append(size);
                        if (coder.outputs == 1 && cursor.ok())
                            coder.unpackSize = size;
                    }
                }
            }
            for (quint8 part = cursor.byte(); cursor.ok() && part != 0x00; part = cursor.byte()) {
                if (part == 0x0A)
                    skipDigests(cursor, count);
                else
                    cursor.fail();
            }
        } else {
            cursor.fail();
        }
    }
}

// The coders of a plain header (kHeader), before its files.
std::optional<QList<QList<Coder>>> headerFolders(const QByteArray &header)
{
    Cursor cursor(header);
    if (cursor.byte() != 0x01)
        return std::nullopt;
    QList<QList<Coder>> folders;
    for (quint8 id = cursor.byte(); cursor.ok(); id = cursor.byte()) {
        if (id == 0x02) { // ArchiveProperties
            for (quint8 type = cursor.byte(); cursor.ok() && type != 0; type = cursor.byte())
                cursor.skip(cursor.count(quint64(cursor.remaining())));
        } else if (id == 0x03 || id == 0x04) { // Additional and main streams
            StreamsInfo info;
            readStreamsInfo(cursor, &info);
            folders += info.folders;
            // The files' sizes and names that follow are not needed.
            if (id == 0x04 && cursor.ok())
                return folders;
        } else if (id == 0x05 || id == 0x00) { // FilesInfo, end
            return folders;
        } else {
            break;
        }
    }
    return std::nullopt;
}

void appendLittleEndian(QByteArray *data, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    data->append(bytes, 4);
}

quint32 crcOf(const QByteArray &data, qsizetype from)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData() + from),
                         uInt(data.size() - from)));
}

void appendCrc(QByteArray *data, qsizetype from)
{
    appendLittleEndian(data, crcOf(*data, from));
}

void appendVarint(QByteArray *data, quint64 value)
{
    while (value >= 0x80) {
        data->append(char(0x80 | (value & 0x7F)));
        value >>= 7;
    }
    data->append(char(value));
}

// A raw LZMA2 stream as one block of an xz stream without a check, which
// libarchive decodes.
QByteArray xzStreamOf(quint8 dictionary, const QByteArray &packed, quint64 unpackedSize)
{
    QByteArray stream(XzSignature, sizeof XzSignature);
    stream.append(2, '\0');
    appendCrc(&stream, 6);
    const qsizetype blockStart = stream.size();
    stream.append(QByteArray::fromHex("02002101"));
    stream.append(char(dictionary));
    stream.append(3, '\0');
    appendCrc(&stream, blockStart);
    const quint64 unpadded = 12 + quint64(packed.size());
    stream.append(packed);
    stream.append(int((4 - packed.size() % 4) % 4), '\0');
    const qsizetype indexStart = stream.size();
    stream.append('\0');
    appendVarint(&stream, 1);
    appendVarint(&stream, unpadded);
    appendVarint(&stream, unpackedSize);
    stream.append(int((4 - (stream.size() - indexStart) % 4) % 4), '\0');
    appendCrc(&stream, indexStart);
    // The footer: the CRC of what follows it, the index's size in words
    // less one, the flags again.
    QByteArray tail;
    appendLittleEndian(&tail, quint32((stream.size() - indexStart) / 4 - 1));
    tail.append(2, '\0');
    appendLittleEndian(&stream, crcOf(tail, 0));
    stream.append(tail);
    stream.append("YZ", 2);
    return stream;
}

// The first bytes of a compressed header, decoded through libarchive.
QByteArray decodeHeader(const Coder &coder, const QByteArray &packed, quint64 unpackedSize)
{
    QByteArray stream;
    int filter = 0;
    if (coder.id == LzmaId) {
        // The .lzma form: properties, unpacked size, data.
        stream = coder.properties.left(5);
        char size[8];
        qToLittleEndian(unpackedSize, size);
        stream.append(size, 8);
        stream.append(packed);
        filter = ARCHIVE_FILTER_LZMA;
    } else {
        stream = xzStreamOf(quint8(coder.properties.at(0)), packed, unpackedSize);
        filter = ARCHIVE_FILTER_XZ;
    }
    archive *reader = archive_read_new();
    QByteArray header;
    archive_entry *entry = nullptr;
    if (archive_read_append_filter(reader, filter) == ARCHIVE_OK
        && archive_read_support_format_raw(reader) == ARCHIVE_OK
        && archive_read_open_memory(reader, stream.constData(), size_t(stream.size())) == ARCHIVE_OK
        && archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        char block[16 * 1024];
        while (header.size() < HeaderPrefix) {
            const la_ssize_t read = archive_read_data(reader, block, sizeof block);
            if (read <= 0)
                break;
            header.append(block, qsizetype(read));
        }
    }
    archive_read_free(reader);
    return header;
}

std::optional<quint64> sevenZipMemory(QIODevice *device, const QByteArray &start)
{
    if (start.size() < 32)
        return std::nullopt;
    const quint64 nextOffset = qFromLittleEndian<quint64>(start.constData() + 12);
    const quint64 nextSize = qFromLittleEndian<quint64>(start.constData() + 20);
    const quint64 archiveSize = quint64(device->size());
    if (nextOffset > archiveSize || nextSize > archiveSize - nextOffset || nextSize == 0)
        return std::nullopt;
    if (!device->seek(qint64(32 + nextOffset)))
        return std::nullopt;
    QByteArray header = device->read(qint64(std::min<quint64>(nextSize, HeaderPrefix)));
    if (header.startsWith(char(0x17))) { // the header is itself packed
        Cursor cursor(header);
        cursor.byte();
        StreamsInfo info;
        readStreamsInfo(cursor, &info);
        if (!cursor.ok() || info.folders.size() != 1 || info.folders.first().size() != 1
            || info.packSizes.isEmpty() || info.unpackSizes.isEmpty()) {
            return std::nullopt;
        }
        Coder coder = info.folders.first().first();
        // The decoder of the header allocates all the window it declares.
        coder.unpackSize.reset();
        const std::optional<quint64> window = coderMemory(coder);
        const quint64 packedSize = info.packSizes.first();
        if ((coder.id != LzmaId && coder.id != Lzma2Id) || !window || *window > MaxHeaderWindow
            || packedSize > quint64(MaxPackedHeader) || info.packPosition > archiveSize
            || packedSize > archiveSize - info.packPosition
            || !device->seek(qint64(32 + info.packPosition))) {
            return std::nullopt;
        }
        const QByteArray packed = device->read(qint64(packedSize));
        if (packed.size() != qsizetype(packedSize))
            return std::nullopt;
        header = decodeHeader(coder, packed, info.unpackSizes.first());
    }
    const std::optional<QList<QList<Coder>>> folders = headerFolders(header);
    if (!folders)
        return std::nullopt;
    return foldersMemory(*folders);
}

// The largest block's uncompressed size, from the index of a file that is
// exactly one xz stream; nothing when the file is anything else.
std::optional<quint64> xzLargestBlock(QIODevice *device)
{
    const qint64 fileSize = device->size();
    if (fileSize < 32 || !device->seek(fileSize - 12))
        return std::nullopt;
    // The footer: its CRC, the index's size in words less one, the flags,
    // the magic.
    const QByteArray footer = device->read(12);
    if (footer.size() != 12 || !footer.endsWith("YZ")
        || qFromLittleEndian<quint32>(footer.constData()) != crcOf(footer.left(10), 4)) {
        return std::nullopt;
    }
    const qint64 indexSize = (qint64(qFromLittleEndian<quint32>(footer.constData() + 4)) + 1) * 4;
    if (indexSize > MaxXzIndex || indexSize > fileSize - 24 || !device->seek(fileSize - 12 - indexSize))
        return std::nullopt;
    const QByteArray index = device->read(indexSize);
    if (index.size() != indexSize
        || qFromLittleEndian<quint32>(index.constData() + indexSize - 4)
            != crcOf(index.left(indexSize - 4), 0)) {
        return std::nullopt;
    }
    Cursor cursor(index);
    if (cursor.byte() != 0x00)
        return std::nullopt;
    // Each record takes two bytes at least.
    const quint64 records = cursor.varint();
    if (!cursor.ok() || records > quint64(indexSize) / 2)
        return std::nullopt;
    quint64 blocks = 0;
    quint64 largest = 0;
    for (quint64 i = 0; i < records && cursor.ok(); ++i) {
        const quint64 unpadded = cursor.varint();
        const quint64 uncompressed = cursor.varint();
        if (unpadded > quint64(fileSize))
            return std::nullopt;
        blocks += (unpadded + 3) & ~quint64(3);
        if (blocks > quint64(fileSize))
            return std::nullopt;
        largest = std::max(largest, uncompressed);
    }
    // The header, the blocks, the index and the footer make the whole file:
    // no other stream whose blocks the index does not count.
    if (!cursor.ok() || 12 + blocks + quint64(indexSize) + 12 != quint64(fileSize))
        return std::nullopt;
    return largest;
}

std::optional<quint64> xzMemory(QIODevice *device, const QByteArray &start)
{
    Coder block;
    block.unpackSize = xzLargestBlock(device);
    // The stream header, then the first block's header with its filters.
    Cursor cursor(start);
    cursor.skip(12);
    const quint8 size = cursor.byte();
    if (!cursor.ok() || size == 0) // an empty stream's index
        return cursor.ok() ? std::optional<quint64>(0) : std::nullopt;
    const quint8 flags = cursor.byte();
    if (flags & 0x40)
        cursor.varint();
    if (flags & 0x80)
        cursor.varint();
    quint64 memory = 0;
    for (int i = 0; i <= (flags & 3) && cursor.ok(); ++i) {
        const quint64 id = cursor.varint();
        const QByteArray props = cursor.bytes(cursor.varint());
        if (id == 0x21 && props.size() == 1 && quint8(props.at(0)) <= 40)
            memory += windowUsed(lzma2Dictionary(quint8(props.at(0))), block) + 64 * KiB;
        else if (id > 0x21)
            return std::nullopt;
    }
    return cursor.ok() ? std::optional<quint64>(memory) : std::nullopt;
}

std::optional<quint64> zstdMemory(const QByteArray &start)
{
    Cursor cursor(start);
    cursor.skip(4);
    const quint8 descriptor = cursor.byte();
    const bool singleSegment = descriptor & 0x20;
    quint64 window = 0;
    if (!singleSegment) {
        const quint8 bits = cursor.byte();
        const quint64 base = quint64(1) << (10 + (bits >> 3));
        window = base + base / 8 * (bits & 7);
    }
    static const int dictionaryIdSizes[] = { 0, 1, 2, 4 };
    cursor.skip(dictionaryIdSizes[descriptor & 3]);
    if (singleSegment) {
        // The frame's content size is its window.
        static const int contentSizes[] = { 1, 2, 4, 8 };
        const QByteArray size = cursor.bytes(contentSizes[descriptor >> 6]);
        for (qsizetype i = size.size() - 1; i >= 0; --i)
            window = (window << 8) | quint8(size.at(i));
        if (size.size() == 2)
            window += 256;
    }
    // Decoders refuse windows above 2 GiB.
    if (!cursor.ok() || window > (quint64(1) << 31))
        return std::nullopt;
    return window + 256 * KiB;
}

} // namespace

quint64 DecoderMemory::of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fallback();
    return of(&file);
}

quint64 DecoderMemory::of(QIODevice *device)
{
    if (!device || !device->isReadable() || device->isSequential() || !device->seek(0))
        return fallback();
    const QByteArray start = device->read(1024);
    std::optional<quint64> memory;
    if (start.startsWith(QByteArray::fromRawData(SevenZipSignature, sizeof SevenZipSignature))) {
        memory = sevenZipMemory(device, start);
    } else if (start.startsWith(QByteArray::fromRawData(XzSignature, sizeof XzSignature))) {
        memory = xzMemory(device, start);
    } else if (start.startsWith(QByteArray::fromRawData(ZstdSignature, sizeof ZstdSignature))) {
        memory = zstdMemory(start);
    } else if (start.startsWith("\x1f\x8b")) {
        memory = 64 * KiB;
    } else if (start.size() >= 4 && start.startsWith("BZh") && start.at(3) >= '1'
               && start.at(3) <= '9') {
        memory = quint64(start.at(3) - '0') * 400 * KiB + 100 * KiB;
    } else if (start.mid(257, 5) == "ustar") {
        memory = 0;
    } else if (start.startsWith("PK\x03\x04") && start.size() >= 10) {
        // Stored and deflated entries need no window worth counting.
        const quint16 method = qFromLittleEndian<quint16>(start.constData() + 8);
        if (method == 0 || method == 8)
            memory = 128 * KiB;
    }
    return memory ? *memory + Buffers : fallback();
}

quint64 DecoderMemory::fallback()
{
    return FallbackWindow + Buffers;
}

quint64 DecoderMemory::buffers()
{
    return Buffers;
}

} // namespace Tavlo
