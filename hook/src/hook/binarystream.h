#ifndef WEXEL_BINARYSTREAM_H
#define WEXEL_BINARYSTREAM_H

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Wexel {

// Bytes produced on the application's side, such as a screen recording,
// handed out segment by segment until the producer closes.
class BinaryStream : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(BinaryStream)

public:
    explicit BinaryStream(QObject *parent = nullptr) : QObject(parent) {}
    ~BinaryStream() override = default;

    // An error text, empty on success.
    virtual QString configure(const QMap<QString, QVariant> &configuration) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    // The receiver's acknowledgement; flow control is the producer's.
    virtual void bytesReceived(uint count) = 0;

Q_SIGNALS:
    void nextSegment(const QByteArray &bytes);
    void closed(uint code, const QString &message);
};

} // namespace Wexel

#endif // WEXEL_BINARYSTREAM_H
