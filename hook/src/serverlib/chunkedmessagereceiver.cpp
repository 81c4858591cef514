/*
 * Turns the stored frames of one message back into a body, and that body into a function name and
 * arguments or a reply. parseCall() and parseReply() both go through parse(), which opens the
 * device, reads the body to its end and only then lets a QDataStream decode it. Reads work through
 * m_chunks from the front, copying or inflating, and use the frames up, so a receiver serves one
 * message. A failure is kept in m_error and makes later reads return -1.
 */
#include "chunkedmessagereceiver.h"

#include "chunkedmessagesender.h"
#include "variantscan.h"

#include <QtCore/QDataStream>

#include <cstring>

namespace Wexel {

using namespace IPCMessage;

ChunkedMessageReceiver::ChunkedMessageReceiver(QObject *parent)
    : QIODevice(parent)
{
}

ChunkedMessageReceiver::~ChunkedMessageReceiver()
{
    // By this point m_inflating is true only if inflateInit() succeeded, so a plain message has
    // nothing to free.
    if (m_inflating)
        inflateEnd(&m_zlib);
}

void ChunkedMessageReceiver::addChunk(const QByteArray &frame)
{
    // Frames must come in body order and all be added before parsing, because the last one in the
    // list is taken as the end of the compressed stream.
    m_chunks.append(frame);
}

void ChunkedMessageReceiver::setInput(const QByteArray &chunk)
{
    // zlib keeps a bare pointer into the frame, so the frame has to stay in m_chunks until
    // avail_in reaches 0. The const_cast only suits the type of next_in; inflate() doesn't write
    // to its input.
    m_zlib.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData() + HeaderSize));
    m_zlib.avail_in = uInt(chunk.size() - HeaderSize);
}

bool ChunkedMessageReceiver::open(OpenMode mode)
{
    if (mode != ReadOnly) {
        m_error = QStringLiteral("Stream is read-only");
        return false;
    }
    Header header;
    // The first frame alone decides the format. With no frame, or an unreadable header, the flags
    // stay 0 and the body is read as plain.
    if (!m_chunks.isEmpty() && readHeader(m_chunks.first(), &header))
        m_flags = header.flags;
    if (m_flags & CompressedFlag) {
        m_inflating = true;
        // zlib wants next_in and avail_in set before inflateInit().
        if (!m_chunks.isEmpty())
            setInput(m_chunks.first());
        const int result = inflateInit(&m_zlib);
        if (result != Z_OK) {
            m_error = ChunkedMessageSender::zlibError(result, m_zlib.msg, "inflate init");
            m_inflating = false;
            return false;
        }
    }
    return QIODevice::open(mode);
}

qint64 ChunkedMessageReceiver::readData(char *data, qint64 maximum)
{
    if (!m_error.isEmpty())
        return -1;
    return m_inflating ? readInflated(data, maximum) : readPlain(data, maximum);
}

qint64 ChunkedMessageReceiver::readPlain(char *data, qint64 maximum)
{
    qint64 copied = 0;
    while (copied < maximum && !m_chunks.isEmpty()) {
        const QByteArray &chunk = m_chunks.first();
        // With 10 bytes wanted and 4 left in this frame, the first pass copies 4 and drops the
        // frame, and the second takes up to 6 from behind the next header. A frame with no body
        // gives a part of 0 and is dropped without ending the read.
        const qint64 part = qMin<qint64>(maximum - copied, chunk.size() - m_position);
        if (part > 0) {
            std::memcpy(data + copied, chunk.constData() + m_position, size_t(part));
            copied += part;
            m_position += int(part);
        }
        if (m_position >= chunk.size()) {
            m_chunks.removeFirst();
            m_position = HeaderSize;
        }
    }
    return copied;
}

qint64 ChunkedMessageReceiver::readInflated(char *data, qint64 maximum)
{
    // QIODevice reads in pieces far below 4 GiB; keep avail_out in range anyway.
    const uInt room = uInt(qMin<qint64>(maximum, 1 << 30));
    m_zlib.next_out = reinterpret_cast<Bytef *>(data);
    m_zlib.avail_out = room;
    for (;;) {
        if (m_zlib.avail_out == 0)
            return room;
        // New input is loaded only when the current input is used up, and the loop passes over
        // frames with no body. The last frame stays in the list, so its input remains valid.
        while (m_zlib.avail_in == 0 && m_chunks.size() > 1) {
            m_chunks.removeFirst();
            setInput(m_chunks.first());
        }
        // Z_FINISH on the last frame makes inflate() report Z_BUF_ERROR rather than Z_OK when it
        // can't reach the stream's end, which keeps this loop from spinning on a cut-off message.
        const int result = inflate(&m_zlib, m_chunks.size() <= 1 ? Z_FINISH : Z_NO_FLUSH);
        const qint64 produced = room - m_zlib.avail_out;
        if (result == Z_OK)
            continue;
        if (result == Z_STREAM_END)
            return produced;
        if (result == Z_BUF_ERROR) {
            // Bytes already inflated are handed out first; if the stream is cut off, the next read
            // produces nothing and reports it. With input left over, the output buffer was merely
            // full.
            if (m_zlib.avail_in == 0 && m_chunks.size() <= 1) {
                if (produced > 0)
                    return produced;
                m_error = QStringLiteral("Zlib stream premature end");
                return -1;
            }
            return produced;
        }
        m_error = ChunkedMessageSender::zlibError(result, m_zlib.msg, "inflate");
        return -1;
    }
}

// QIODevice::readAll() grows its array a read at a time, which copies a
// large message over and over; doubling keeps it linear while the array
// still grows only as bytes actually arrive.
QByteArray ChunkedMessageReceiver::readBody()
{
    QByteArray body;
    qint64 used = 0;
    qint64 room = 16384;
    for (;;) {
        // A 40000-byte body takes the array through 16384, 32768 and 65536 bytes before truncate()
        // cuts it to 40000. The loop ends alike on end of data and on failure, so the caller has
        // to look at m_error.
        body.resize(room);
        const qint64 got = read(body.data() + used, room - used);
        if (got <= 0)
            break;
        used += got;
        if (used == room)
            room *= 2;
    }
    body.truncate(used);
    return body;
}

ArgumentList ChunkedMessageReceiver::readArguments(QDataStream &stream)
{
    ArgumentList arguments;
    quint32 count = 0;
    stream >> count;
    // A failed read does not stop the stream: the scan only vouched for
    // the bytes up to the first fault, so nothing after it may be read.
    if (stream.status() != QDataStream::Ok)
        return arguments;
    for (quint32 i = 0; i < count && m_error.isEmpty(); ++i) {
        QVariant value;
        stream >> value;
        if (stream.status() != QDataStream::Ok)
            break;
        arguments.append(value);
    }
    // A stream fault leaves the values read so far in the result, while a receiver failure empties
    // it.
    if (!m_error.isEmpty())
        return ArgumentList();
    return arguments;
}

QString ChunkedMessageReceiver::parseFailure(const QDataStream &stream, const char *kind) const
{
    QString reason;
    // The receiver's own error goes first because it names the cause, where a stream reading from
    // this device sees only missing data. ReadPastEnd with kind "Call" gives "Call parsing failed:
    // Message too short".
    if (!m_error.isEmpty())
        reason = m_error;
    else if (stream.status() == QDataStream::ReadPastEnd)
        reason = QStringLiteral("Message too short");
    else if (stream.status() == QDataStream::ReadCorruptData)
        reason = QStringLiteral("Message corrupt");
    else if (stream.status() != QDataStream::Ok)
        reason = QString::number(int(stream.status()));
    if (reason.isEmpty())
        return reason;
    return QStringLiteral("%1 parsing failed: %2").arg(QLatin1String(kind), reason);
}

QString ChunkedMessageReceiver::parseCall(const char *kind, QString *function,
                                          ArgumentList *arguments)
{
    return parse(kind, [&](QDataStream &stream, const QByteArray &body) {
        // Only Refused stops here. After other scan results the stream's status decides, so
        // function and arguments may be partly filled when an error text comes back.
        if (VariantScan(body).call() == VariantScan::Refused)
            return false;
        stream >> *function;
        if (stream.status() == QDataStream::Ok)
            *arguments = readArguments(stream);
        return true;
    });
}

QString ChunkedMessageReceiver::parseReply(QString *errorText, ArgumentList *values)
{
    return parse("Reply", [&](QDataStream &stream, const QByteArray &body) {
        // parse() has opened the receiver by now, so m_flags is set. An error reply fills
        // errorText and leaves values untouched.
        if (m_flags & ErrorFlag) {
            stream >> *errorText;
        } else {
            if (VariantScan(body).arguments() == VariantScan::Refused)
                return false;
            *values = readArguments(stream);
        }
        return true;
    });
}

QString ChunkedMessageReceiver::parse(const char *kind,
                                      const std::function<bool(QDataStream &, const QByteArray &)> &read)
{
    const auto failed = [kind](const QString &reason) {
        return QStringLiteral("%1 parsing failed: %2").arg(QLatin1String(kind), reason);
    };
    if (!open(ReadOnly))
        return failed(m_error);
    // The body is taken whole first, so that its counts can be checked
    // against what actually arrived before the stream reserves anything.
    const QByteArray body = readBody();
    if (!m_error.isEmpty())
        return failed(m_error);
    QDataStream stream(body);
    stream.setVersion(StreamVersion);
    // A refused scan leaves no trace in the stream's status, so it needs its own text here.
    if (!read(stream, body))
        return failed(QStringLiteral("Message corrupt"));
    return parseFailure(stream, kind);
}

} // namespace Wexel
