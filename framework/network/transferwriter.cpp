#include "transferwriter.h"

#include "filetaskobserver.h"

#include <QtCore/QFileDevice>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QWaitCondition>

namespace Tavlo {

class TransferWriterPrivate
{
public:
    // Writes and hashes the data; the error, or empty.
    QString write(const QList<QByteArray> &batch);

    QFileDevice *file = nullptr;
    FileTaskObserver *observer = nullptr;

    mutable QMutex mutex;
    QWaitCondition idle;
    QList<QByteArray> queue;
    // Bytes queued or in the batch being written.
    qint64 queuedBytes = 0;
    qint64 batchBytes = 0;
    // A job of the pool works on the queue.
    bool running = false;
    // The producer was told the queue is full and waits for the signal.
    bool producerWaits = false;
    bool inPlace = false;
    bool failed = false;
    QString error;
};

QString TransferWriterPrivate::write(const QList<QByteArray> &batch)
{
    QString error;
    for (const QByteArray &chunk : batch) {
        for (qint64 written = 0; error.isEmpty() && written < chunk.size();) {
            const qint64 count = file->write(chunk.constData() + written, chunk.size() - written);
            if (count <= 0)
                error = file->errorString();
            else
                written += count;
        }
        if (!error.isEmpty())
            return error;
        if (observer)
            observer->addCheckSumData(chunk);
    }
    if (!file->flush())
        error = file->errorString();
    return error;
}

TransferWriter::TransferWriter(QFileDevice *file, FileTaskObserver *checksumObserver, QObject *parent)
    : QObject(parent)
    , d_ptr(new TransferWriterPrivate)
{
    Q_D(TransferWriter);
    d->file = file;
    d->observer = checksumObserver;
}

TransferWriter::~TransferWriter()
{
    discard();
}

QThreadPool *TransferWriter::threadPool()
{
    // Apart from the global pool, whose threads run the transfers that wait
    // here: a full global pool could never run the writes they wait for.
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(qBound(2, QThread::idealThreadCount(), 8));
        return threads;
    }();
    return pool;
}

void TransferWriter::setWritingInPlace(bool inPlace)
{
    Q_D(TransferWriter);
    QMutexLocker lock(&d->mutex);
    d->inPlace = inPlace;
}

bool TransferWriter::append(const QByteArray &data)
{
    Q_D(TransferWriter);
    QMutexLocker lock(&d->mutex);
    if (d->failed || data.isEmpty())
        return !d->failed;
    if (d->inPlace && !d->running) {
        d->error = d->write({ data });
        d->failed = !d->error.isEmpty();
        return true;
    }
    d->queue.append(data);
    d->queuedBytes += data.size();
    if (!d->running) {
        d->running = true;
        threadPool()->start([this] {
            Q_D(TransferWriter);
            QMutexLocker lock(&d->mutex);
            while (!d->queue.isEmpty()) {
                const QList<QByteArray> batch = std::exchange(d->queue, {});
                d->batchBytes = d->queuedBytes;
                lock.unlock();
                const QString error = d->write(batch);
                lock.relock();
                d->queuedBytes -= d->batchBytes;
                d->batchBytes = 0;
                if (!error.isEmpty()) {
                    d->failed = true;
                    d->error = error;
                    d->queue.clear();
                    d->queuedBytes = 0;
                }
                // Told while this job still runs: the writer outlives it.
                if (d->producerWaits && (d->failed || d->queuedBytes <= QueueBound / 2)) {
                    d->producerWaits = false;
                    lock.unlock();
                    emit spaceAvailable();
                    lock.relock();
                }
            }
            d->running = false;
            d->idle.wakeAll();
        });
    }
    if (d->queuedBytes < QueueBound)
        return true;
    d->producerWaits = true;
    return false;
}

qint64 TransferWriter::pendingBytes() const
{
    Q_D(const TransferWriter);
    QMutexLocker lock(&d->mutex);
    return d->queuedBytes;
}

bool TransferWriter::wait()
{
    Q_D(TransferWriter);
    QMutexLocker lock(&d->mutex);
    while (d->running)
        d->idle.wait(&d->mutex);
    return !d->failed;
}

void TransferWriter::discard()
{
    Q_D(TransferWriter);
    QMutexLocker lock(&d->mutex);
    d->queue.clear();
    d->queuedBytes = d->batchBytes;
    d->producerWaits = false;
    while (d->running)
        d->idle.wait(&d->mutex);
}

bool TransferWriter::hasFailed() const
{
    Q_D(const TransferWriter);
    QMutexLocker lock(&d->mutex);
    return d->failed;
}

QString TransferWriter::errorString() const
{
    Q_D(const TransferWriter);
    QMutexLocker lock(&d->mutex);
    return d->error;
}

} // namespace Tavlo
