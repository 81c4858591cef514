#ifndef WEXEL_CHUNKEDMESSAGERECEIVER_H
#define WEXEL_CHUNKEDMESSAGERECEIVER_H

#include "ipcmessage.h"

#include <QtCore/QIODevice>

#include <zlib.h>

#include <functional>

class QDataStream;

namespace Wexel {

// Gathers the frames of one runner message as they arrive and reads its body
// back, inflating straight into the reader's buffer when the first frame says
// it is compressed. Nothing is reserved from a count read off the wire.
class ChunkedMessageReceiver : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY(ChunkedMessageReceiver)

public:
    explicit ChunkedMessageReceiver(QObject *parent = nullptr);
    ~ChunkedMessageReceiver() override;

    // A whole frame, header included.
    void addChunk(const QByteArray &frame);
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }

    quint32 flags() const { return m_flags; }
    QString error() const { return m_error; }

    // What is left of the body, once open; stops at the first failed read.
    QByteArray readBody();
    // Reads a count and as many values; empty once the receiver has failed.
    ArgumentList readArguments(QDataStream &stream);
    // "<kind> parsing failed: ..." for a body that went wrong, else empty.
    QString parseFailure(const QDataStream &stream, const char *kind) const;

    // Opens the receiver and parses a call or send body, or a reply body.
    // The result is the failure text, empty on success.
    QString parseCall(const char *kind, QString *function, ArgumentList *arguments);
    QString parseReply(QString *errorText, ArgumentList *values);

protected:
    qint64 readData(char *data, qint64 maximum) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QString parse(const char *kind,
                  const std::function<bool(QDataStream &, const QByteArray &)> &read);
    qint64 readPlain(char *data, qint64 maximum);
    qint64 readInflated(char *data, qint64 maximum);
    void setInput(const QByteArray &chunk);

    QList<QByteArray> m_chunks;
    int m_position = IPCMessage::HeaderSize;
    QString m_error;
    quint32 m_flags = 0;
    bool m_inflating = false;
    z_stream m_zlib {};
};

} // namespace Wexel

#endif // WEXEL_CHUNKEDMESSAGERECEIVER_H
