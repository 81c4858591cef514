#include "binarytransmission.h"

#include "binarystream.h"
#include "hook.h"

namespace Wexel {

BinaryTransmission::BinaryTransmission(BinaryStream *stream, Hook *hook, int appId, int streamId)
    : QObject(hook), m_stream(stream), m_hook(hook), m_appId(appId), m_streamId(streamId)
{
    if (!stream)
        return;
    stream->setParent(this);
    connect(stream, &BinaryStream::nextSegment, this, &BinaryTransmission::nextSegmentReady);
    connect(stream, &BinaryStream::closed, this, &BinaryTransmission::closed);
}

BinaryTransmission::~BinaryTransmission()
{
    if (!m_stream)
        return;
    BinaryStream *stream = m_stream;
    detachStream();
    stream->stop();
    sendClosed(0, QStringLiteral("AUT terminated"));
}

QString BinaryTransmission::configure(const QMap<QString, QVariant> &configuration)
{
    if (!m_stream)
        return QStringLiteral("Transmission stopped");
    return m_stream->configure(configuration);
}

void BinaryTransmission::pause()
{
    if (m_stream)
        m_stream->pause();
}

void BinaryTransmission::resume()
{
    if (m_stream)
        m_stream->resume();
}

void BinaryTransmission::stop()
{
    if (m_stream)
        m_stream->stop();
}

void BinaryTransmission::bytesReceived(uint count)
{
    if (m_stream)
        m_stream->bytesReceived(count);
}

void BinaryTransmission::nextSegmentReady(const QByteArray &bytes)
{
    m_hook->send(m_appId, QStringLiteral("binaryStreamSegment"),
                 {uint(m_hook->appId()), uint(m_streamId), bytes});
}

void BinaryTransmission::closed(uint code, const QString &message)
{
    detachStream();
    sendClosed(code, message);
    m_hook->binaryStreamClosed(m_streamId);
}

void BinaryTransmission::detachStream()
{
    if (m_stream)
        disconnect(m_stream, nullptr, this, nullptr);
    m_stream = nullptr;
}

void BinaryTransmission::sendClosed(uint code, const QString &message)
{
    m_hook->send(m_appId, QStringLiteral("binaryStreamClosed"),
                 {uint(m_hook->appId()), uint(m_streamId), code, message});
}

} // namespace Wexel
