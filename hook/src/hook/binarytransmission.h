#ifndef WEXEL_BINARYTRANSMISSION_H
#define WEXEL_BINARYTRANSMISSION_H

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Wexel {

class BinaryStream;
class Hook;

// Relays one stream's segments to the peer that asked for it, as one-way
// messages, until the stream or the hook closes.
class BinaryTransmission : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(BinaryTransmission)

public:
    // Takes the stream over; the hook becomes the parent.
    BinaryTransmission(BinaryStream *stream, Hook *hook, int appId, int streamId);
    // A stream still attached is stopped and the peer told "AUT terminated".
    ~BinaryTransmission() override;

    int appId() const { return m_appId; }
    int streamId() const { return m_streamId; }
    BinaryStream *stream() const { return m_stream; }

    // "Transmission stopped" once the stream has closed.
    QString configure(const QMap<QString, QVariant> &configuration);
    void pause();
    void resume();
    void stop();
    void bytesReceived(uint count);

public Q_SLOTS:
    void nextSegmentReady(const QByteArray &bytes);
    void closed(uint code, const QString &message);

private:
    void detachStream();
    void sendClosed(uint code, const QString &message);

    QPointer<BinaryStream> m_stream;
    Hook *m_hook;
    int m_appId;
    int m_streamId;
};

} // namespace Wexel

#endif // WEXEL_BINARYTRANSMISSION_H
