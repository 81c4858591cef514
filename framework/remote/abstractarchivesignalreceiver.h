#ifndef TAVLO_ABSTRACTARCHIVESIGNALRECEIVER_H
#define TAVLO_ABSTRACTARCHIVESIGNALRECEIVER_H

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QVariantList>

namespace Tavlo {

class LibArchiveArchive;

// Server side: records the signals of one archive, each name followed by its
// arguments, until the client's poll takes them. Deleted with the archive.
class AbstractArchiveSignalReceiver : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AbstractArchiveSignalReceiver)

public:
    explicit AbstractArchiveSignalReceiver(LibArchiveArchive *archive);

    // Returns the recorded signals, oldest first, and forgets them.
    QVariantList takeSignals();

private Q_SLOTS:
    void onCurrentEntryChanged(const QString &filename);
    void onCompletedChanged(quint64 completed, quint64 total);
    void onDataBlockRequested();
    void onSeekRequested(qint64 offset, int whence);
    void onWorkerFinished();

private:
    void record(const QVariantList &signalAndArguments);

    QMutex m_lock;
    QVariantList m_signals;
};

} // namespace Tavlo

#endif // TAVLO_ABSTRACTARCHIVESIGNALRECEIVER_H
