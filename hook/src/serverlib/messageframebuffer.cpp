#include "messageframebuffer.h"

#include <cstring>

namespace Wexel {

namespace {
constexpr quint32 PrefixLength = 4;
}

char *MessageFrameBuffer::reserve(int count)
{
    if (m_offset > 0) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_reserved = int(m_buffer.size());
    m_buffer.resize(m_reserved + qMax(count, 0));
    return m_buffer.data() + m_reserved;
}

void MessageFrameBuffer::commit(int written)
{
    m_buffer.resize(m_reserved + qBound(0, written, int(m_buffer.size()) - m_reserved));
}

void MessageFrameBuffer::append(const char *data, int count)
{
    if (count <= 0)
        return;
    std::memcpy(reserve(count), data, size_t(count));
    commit(count);
}

MessageFrameBuffer::Cut MessageFrameBuffer::cut(QByteArray *message)
{
    if (quint32(size()) < PrefixLength)
        return Incomplete;
    const auto *b = reinterpret_cast<const uchar *>(m_buffer.constData() + m_offset);
    const quint32 length = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
    if (length < PrefixLength)
        return Invalid;
    if (quint32(size()) < length)
        return Incomplete;
    *message = m_buffer.mid(m_offset, int(length));
    m_offset += int(length);
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return Complete;
}

} // namespace Wexel
