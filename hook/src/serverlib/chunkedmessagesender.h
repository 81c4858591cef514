#ifndef WEXEL_CHUNKEDMESSAGESENDER_H
#define WEXEL_CHUNKEDMESSAGESENDER_H

#include "ipcmessage.h"

#include <QtCore/QIODevice>
#include <QtCore/QPointer>

#include <zlib.h>

namespace Wexel {

class AsyncMessageChannel;

// Writes one runner message: a body that fits one chunk with its header goes
// out as one plain frame at close(); a larger one is deflated and every full
// chunk is handed to the channel at once, so two chunk buffers suffice for
// any size.
class ChunkedMessageSender : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY(ChunkedMessageSender)

public:
    // header.flags are the base flags (ErrorFlag for an error reply).
    ChunkedMessageSender(AsyncMessageChannel *channel, const IPCMessage::Header &header,
                         QObject *parent = nullptr);
    ~ChunkedMessageSender() override;

    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    void close() override;

    QString error() const { return m_error; }
    void fillHeader(char *chunk, quint32 flags) const;

    static QString zlibError(int code, const char *message, const char *step);

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    bool deflateInput(const char *input, int length);
    bool sendChunk(const QByteArray &chunk);
    void fail(const QString &error);

    QPointer<AsyncMessageChannel> m_channel;
    IPCMessage::Header m_header;
    QByteArray m_staging;
    QByteArray m_chunk;
    int m_fill = IPCMessage::HeaderSize;
    QString m_error;
    bool m_compressing = false;
    z_stream m_zlib {};
};

} // namespace Wexel

#endif // WEXEL_CHUNKEDMESSAGESENDER_H
