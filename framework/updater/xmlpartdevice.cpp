/*
 * Serves a head, a file range and a tail as one continuous sequential stream. A single counter of
 * bytes served gives the position: it selects the stretch and the offset within it, and also
 * yields the bytes still available. A failed file read ends the stream before the tail is reached.
 */
#include "xmlpartdevice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace LumoUpdater {

XmlPartDevice::XmlPartDevice(int descriptor, qint64 begin, qint64 end, const QByteArray &head,
                             const QByteArray &tail, QObject *parent)
    : QIODevice(parent)
    , m_descriptor(descriptor)
    , m_begin(begin)
    , m_end(end)
    , m_head(head)
    , m_tail(tail)
{
}

qint64 XmlPartDevice::bytesAvailable() const
{
    // Bytes that QIODevice holds in its own buffer already count as served here, so its figure is
    // added back.
    const qint64 total = m_head.size() + (m_end - m_begin) + m_tail.size();
    return total - m_served + QIODevice::bytesAvailable();
}

qint64 XmlPartDevice::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    const qint64 rangeSize = m_end - m_begin;
    while (done < maxSize && !m_failed) {
        const qint64 at = m_served;
        if (at < m_head.size()) {
            const qint64 count = std::min(maxSize - done, m_head.size() - at);
            std::memcpy(data + done, m_head.constData() + at, size_t(count));
            done += count;
            m_served += count;
        } else if (at < m_head.size() + rangeSize) {
            const qint64 offset = at - m_head.size();
            const qint64 wanted = std::min(maxSize - done, rangeSize - offset);
            // pread takes an explicit offset and leaves the descriptor's file position alone, so
            // parts sharing the descriptor do not disturb each other.
            const ssize_t count = ::pread(m_descriptor, data + done, size_t(wanted),
                                          off_t(m_begin + offset));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                // A file that shrank or cannot be read ends the part early;
                // the reader then sees a document cut short.
                m_failed = true;
                break;
            }
            done += count;
            m_served += count;
        } else {
            // With a head of 10 bytes and a range of 100, a served count of 110 gives tail offset
            // 0.
            const qint64 tailAt = at - m_head.size() - rangeSize;
            if (tailAt >= m_tail.size())
                break;
            const qint64 count = std::min(maxSize - done, m_tail.size() - tailAt);
            std::memcpy(data + done, m_tail.constData() + tailAt, size_t(count));
            done += count;
            m_served += count;
        }
    }
    // Bytes gathered before a failure are still returned; the next call skips the loop and reports
    // -1.
    if (done == 0 && (m_failed || m_served >= m_head.size() + rangeSize + m_tail.size()))
        return -1;
    return done;
}

} // namespace LumoUpdater
