/*
 * Frames and sends one message as it is written, starting plain and switching to zlib once the
 * staging buffer is full. writeData() collects bytes in m_staging; each time it fills,
 * deflateInput() compresses it into m_chunk, and sendChunk() passes full chunks to the channel.
 * close() must be called to send what remains, because the destructor only frees zlib's state.
 * After the first error no more frames are sent and further writes return -1.
 */
#include "chunkedmessagesender.h"

#include "asyncmessagechannel.h"

#include <cstring>

namespace Wexel {

using namespace IPCMessage;

namespace {
const int ChunkBody = ChunkSize - HeaderSize;
}

ChunkedMessageSender::ChunkedMessageSender(AsyncMessageChannel *channel, const Header &header,
                                           QObject *parent)
    : QIODevice(parent)
    , m_channel(channel)
    , m_header(header)
    , m_staging(ChunkSize, '\0')
{
}

ChunkedMessageSender::~ChunkedMessageSender()
{
    if (m_compressing)
        deflateEnd(&m_zlib);
}

bool ChunkedMessageSender::open(OpenMode mode)
{
    if (mode != WriteOnly)
        return false;
    return QIODevice::open(mode);
}

QString ChunkedMessageSender::zlibError(int code, const char *message, const char *step)
{
    return QStringLiteral("Zlib %1 error: %2")
        .arg(QLatin1String(step), message ? QString::fromLatin1(message) : QString::number(code));
}

void ChunkedMessageSender::fillHeader(char *chunk, quint32 flags) const
{
    Header header = m_header;
    // m_header keeps its base flags, so an ErrorFlag given at construction appears on each frame,
    // while the added flags apply to this one.
    header.flags |= flags;
    writeHeader(chunk, header);
}

void ChunkedMessageSender::fail(const QString &error)
{
    // The first error is the cause and is kept: a write after a failed send doesn't replace its
    // text with "Stream is closed".
    if (m_error.isEmpty())
        m_error = error;
}

bool ChunkedMessageSender::sendChunk(const QByteArray &chunk)
{
    // m_channel turns null once the channel is destroyed, which counts as a failed send.
    if (!m_channel || !m_channel->enqueueMessage(chunk)) {
        fail(QStringLiteral("Failed enqueing message chunk"));
        return false;
    }
    return true;
}

bool ChunkedMessageSender::deflateInput(const char *input, int length)
{
    m_zlib.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input));
    m_zlib.avail_in = uInt(length);
    while (m_zlib.avail_in > 0) {
        // A full chunk waits here until more input has to be compressed. The zlib stream isn't
        // finished at that point, so a further frame is due after MoreChunksFlag.
        if (m_zlib.avail_out == 0) {
            fillHeader(m_chunk.data(), MoreChunksFlag | CompressedFlag);
            if (!sendChunk(m_chunk))
                return false;
            // The channel may still share the sent bytes, in which case data() detaches to a new
            // buffer; writing on through the old pointer would overwrite the queued frame.
            m_zlib.next_out = reinterpret_cast<Bytef *>(m_chunk.data() + HeaderSize);
            m_zlib.avail_out = ChunkBody;
        }
        const int result = deflate(&m_zlib, Z_NO_FLUSH);
        if (result != Z_OK) {
            fail(zlibError(result, m_zlib.msg, "deflate"));
            return false;
        }
    }
    return true;
}

qint64 ChunkedMessageSender::writeData(const char *data, qint64 length)
{
    if (!isOpen() || !m_error.isEmpty()) {
        fail(QStringLiteral("Stream is closed"));
        return -1;
    }
    qint64 taken = 0;
    while (taken < length) {
        const int room = ChunkSize - m_fill;
        const int part = int(qMin<qint64>(room, length - taken));
        std::memcpy(m_staging.data() + m_fill, data + taken, size_t(part));
        m_fill += part;
        taken += part;
        // Staging that isn't full means all of data was taken. Filling it exactly already starts
        // compression, so a plain body has at most ChunkBody - 1 bytes.
        if (m_fill < ChunkSize)
            break;
        int offset = 0;
        if (!m_compressing) {
            const int result = deflateInit(&m_zlib, Z_DEFAULT_COMPRESSION);
            if (result != Z_OK) {
                fail(zlibError(result, m_zlib.msg, "initialization"));
                return -1;
            }
            m_compressing = true;
            m_chunk = QByteArray(ChunkSize, '\0');
            m_zlib.next_out = reinterpret_cast<Bytef *>(m_chunk.data() + HeaderSize);
            m_zlib.avail_out = ChunkBody;
            // Only the first pass has a header gap at the front of m_staging; from then on the
            // whole buffer is input.
            offset = HeaderSize;
        }
        m_fill = 0;
        if (!deflateInput(m_staging.constData() + offset, ChunkSize - offset))
            return -1;
    }
    return length;
}

void ChunkedMessageSender::close()
{
    if (!isOpen())
        return;
    // Nothing was compressed, so m_staging is already laid out as a frame and lacks only its
    // header. An empty body goes out as a bare header.
    if (m_error.isEmpty() && !m_compressing) {
        fillHeader(m_staging.data(), 0);
        sendChunk(m_staging.left(m_fill));
    } else if (m_error.isEmpty()) {
        m_zlib.next_in = reinterpret_cast<Bytef *>(m_staging.data());
        m_zlib.avail_in = uInt(m_fill);
        for (;;) {
            if (m_zlib.avail_out == 0) {
                fillHeader(m_chunk.data(), MoreChunksFlag | CompressedFlag);
                if (!sendChunk(m_chunk))
                    break;
                m_zlib.next_out = reinterpret_cast<Bytef *>(m_chunk.data() + HeaderSize);
                m_zlib.avail_out = ChunkBody;
            }
            const int result = deflate(&m_zlib, Z_FINISH);
            if (result == Z_OK)
                continue;
            if (result == Z_STREAM_END) {
                fillHeader(m_chunk.data(), CompressedFlag);
                // avail_out is the unused tail: with 100 bytes free, the last frame is ChunkSize -
                // 100 bytes long, header included.
                sendChunk(m_chunk.left(ChunkSize - int(m_zlib.avail_out)));
            } else {
                fail(zlibError(result, m_zlib.msg, "compression end"));
            }
            break;
        }
    }
    QIODevice::close();
}

} // namespace Wexel
