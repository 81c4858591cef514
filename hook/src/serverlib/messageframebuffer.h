#ifndef WEXEL_MESSAGEFRAMEBUFFER_H
#define WEXEL_MESSAGEFRAMEBUFFER_H

#include <QtCore/QByteArray>

namespace Wexel {

// Cuts a byte stream into messages, each starting with its big-endian
// 32-bit length word (the word included). Cut messages are not moved out one
// by one: a read offset passes them, and the next reserve() drops them.
class MessageFrameBuffer
{
public:
    enum Cut { Incomplete, Complete, Invalid };

    // Room for count more bytes at the tail; commit() says how many came.
    char *reserve(int count);
    void commit(int written);
    void append(const char *data, int count);

    // Invalid: a length word below 4, which stays in the buffer.
    Cut cut(QByteArray *message);
    // Bytes not yet cut.
    int size() const { return int(m_buffer.size()) - m_offset; }

private:
    QByteArray m_buffer;
    int m_offset = 0;
    int m_reserved = 0; // the size before the pending reserve()
};

} // namespace Wexel

#endif // WEXEL_MESSAGEFRAMEBUFFER_H
