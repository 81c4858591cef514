#ifndef TAVLO_TRANSFERWRITER_H
#define TAVLO_TRANSFERWRITER_H

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QScopedPointer>
#include <QtCore/QString>

class QFileDevice;
class QThreadPool;

namespace Tavlo {

class FileTaskObserver;
class TransferWriterPrivate;

// Writes the data of one transfer to its file, and adds it to the running
// checksum of its observer, on a thread of its own pool, in the order given:
// the thread that drives the network only hands the data over. While data is
// queued the writer alone uses the file and the observer's checksum; the
// caller touches either only after wait().
class TransferWriter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TransferWriter)

public:
    // Neither the file nor the observer is owned; a null observer means the
    // data is written without a checksum.
    TransferWriter(QFileDevice *file, FileTaskObserver *checksumObserver, QObject *parent = nullptr);
    // Drops what is queued and waits for the write in hand.
    ~TransferWriter() override;

    // Writes on the caller's thread instead, each append at once: for a body
    // of a few KiB the round trip to the pool costs more than the write.
    void setWritingInPlace(bool inPlace);

    // Queues the data; false when the queue has reached its bound, after
    // which spaceAvailable() is emitted once it has room again.
    bool append(const QByteArray &data);
    qint64 pendingBytes() const;

    // Blocks until everything queued is written; false when a write failed.
    bool wait();
    // Drops what is queued and waits for the write in hand.
    void discard();

    bool hasFailed() const;
    QString errorString() const;

    // What one writer may hold before its producer waits.
    static constexpr qint64 QueueBound = 1024 * 1024;

    // The threads every writer shares.
    static QThreadPool *threadPool();

Q_SIGNALS:
    // Emitted from the writing thread.
    void spaceAvailable();

private:
    QScopedPointer<TransferWriterPrivate> d_ptr;
    Q_DECLARE_PRIVATE(TransferWriter)
};

} // namespace Tavlo

#endif // TAVLO_TRANSFERWRITER_H
