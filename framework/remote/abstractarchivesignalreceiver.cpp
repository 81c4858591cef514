#include "abstractarchivesignalreceiver.h"

#include "libarchivearchive.h"
#include "protocol.h"

#include <QtCore/QMutexLocker>

#include <utility>

namespace Tavlo {

AbstractArchiveSignalReceiver::AbstractArchiveSignalReceiver(LibArchiveArchive *archive)
    : QObject(archive)
{
    connect(archive, &AbstractArchive::currentEntryChanged,
            this, &AbstractArchiveSignalReceiver::onCurrentEntryChanged);
    connect(archive, &AbstractArchive::completedChanged,
            this, &AbstractArchiveSignalReceiver::onCompletedChanged);
    connect(archive, &LibArchiveArchive::dataBlockRequested,
            this, &AbstractArchiveSignalReceiver::onDataBlockRequested);
    connect(archive, &LibArchiveArchive::seekRequested,
            this, &AbstractArchiveSignalReceiver::onSeekRequested);
    connect(archive, &LibArchiveArchive::workerFinished,
            this, &AbstractArchiveSignalReceiver::onWorkerFinished);
}

QVariantList AbstractArchiveSignalReceiver::takeSignals()
{
    QMutexLocker locker(&m_lock);
    return std::exchange(m_signals, QVariantList());
}

void AbstractArchiveSignalReceiver::record(const QVariantList &signalAndArguments)
{
    QMutexLocker locker(&m_lock);
    m_signals.append(signalAndArguments);
}

void AbstractArchiveSignalReceiver::onCurrentEntryChanged(const QString &filename)
{
    record({ QString::fromLatin1(Protocol::AbstractArchiveSignalCurrentEntryChanged), filename });
}

void AbstractArchiveSignalReceiver::onCompletedChanged(quint64 completed, quint64 total)
{
    record({ QString::fromLatin1(Protocol::AbstractArchiveSignalCompletedChanged),
             QVariant::fromValue(completed), QVariant::fromValue(total) });
}

void AbstractArchiveSignalReceiver::onDataBlockRequested()
{
    record({ QString::fromLatin1(Protocol::AbstractArchiveSignalDataBlockRequested) });
}

void AbstractArchiveSignalReceiver::onSeekRequested(qint64 offset, int whence)
{
    record({ QString::fromLatin1(Protocol::AbstractArchiveSignalSeekRequested),
             QVariant::fromValue(offset), whence });
}

void AbstractArchiveSignalReceiver::onWorkerFinished()
{
    record({ QString::fromLatin1(Protocol::AbstractArchiveSignalWorkerFinished) });
}

} // namespace Tavlo
