// The archive phase of the metadata job: metadata archives downloaded in
// batches, checked, unpacked into their description's item; then the cache
// update. Also what the owner calls on the cache between runs.

#include "metadatajob.h"

#include "cachetaskexception.h"
#include "downloadfiletask.h"
#include "globals.h"
#include "joberror.h"
#include "metadatacachecontrol.h"
#include "abstractmetadatacore.h"
#include "packagemanagerproxyfactory.h"
#include "settings.h"
#include "taskexception.h"
#include "unziparchiveexception.h"
#include "unziparchivetask.h"
#include "updatecachetask.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtNetwork/QAuthenticator>

namespace Tavlo {

namespace {

const Settings *coreSettings(const AbstractMetadataCore *core)
{
    return core ? &core->settings() : nullptr;
}

} // namespace

// Batches download at once, each task with its own connections: the many
// small replies of a large repository cost more in their headers than on
// the wire, and one batch waiting for its slowest reply leaves the others
// idle. Pool threads beyond these stay free for the unpacking.
int MetadataJob::parallelBatches()
{
    return qBound(1, QThread::idealThreadCount() / 2, 4);
}

bool MetadataJob::fetchMetaDataPackages()
{
    while (m_metadataTasks.size() < parallelBatches() && !m_packages.isEmpty()) {
        const qsizetype count = qMin<qsizetype>(m_downloadableChunkSize, m_packages.count());
        const QList<FileTaskItem> batch = m_packages.mid(0, count);
        m_packages.remove(0, count);

        auto *task = new DownloadFileTask(batch);
        task->setStallLimits(m_stallTimeout, m_maximumStalls);
        task->setProxyFactory(m_core->proxyFactory());
        auto *watcher = new QFutureWatcher<FileTaskResult>();
        m_metadataTasks.insert(watcher, task);
        connect(watcher, &QFutureWatcherBase::finished, this, &MetadataJob::metadataTaskFinished);
        watcher->setFuture(runTask<FileTaskResult>(task));
        setInfoMessage(tr("Retrieving meta information from remote repository..."));
    }
    return !m_metadataTasks.isEmpty();
}

void MetadataJob::cancelMetadataTasks()
{
    const QList<QFutureWatcher<FileTaskResult> *> watchers = m_metadataTasks.keys();
    for (QFutureWatcher<FileTaskResult> *watcher : watchers)
        watcher->cancel();
    for (QFutureWatcher<FileTaskResult> *watcher : watchers) {
        // The task runs on a pool thread until its future ends.
        try {
            watcher->waitForFinished();
        } catch (...) {
        }
        watcher->disconnect(this);
        watcher->deleteLater();
        m_metadataTasks.take(watcher)->deleteLater();
    }
}

void MetadataJob::metadataTaskFinished()
{
    auto *watcher = static_cast<QFutureWatcher<FileTaskResult> *>(sender());
    if (!m_metadataTasks.contains(watcher))
        return;
    if (error() != NoError) {
        cancelMetadataTasks();
        return;
    }
    try {
        watcher->waitForFinished(); // rethrows what the task reported
        const QList<FileTaskResult> results = watcher->future().results();
        watcher->deleteLater();
        m_metadataTasks.take(watcher)->deleteLater();
        m_metadataItemsDone += results.size();
        if (m_metadataItems > 0)
            setProcessedAmount(quint64(qMin<qsizetype>(100, m_metadataItemsDone * 100 / m_metadataItems)));
        // Extraction of this batch overlaps the downloads of the next ones.
        startUnzipTasks(results);
        if (error() != NoError)
            return;
        fetchMetaDataPackages();
        finishArchivePhaseWhenIdle();
    } catch (...) {
        finishWithDownloadException(false);
    }
}

void MetadataJob::startUnzipTasks(const QList<FileTaskResult> &results)
{
    if (!results.isEmpty() && !m_extractionAnnounced) {
        m_extractionAnnounced = true;
        emit infoMessage(this, tr("Extracting meta information..."));
    }
    for (const FileTaskResult &result : results) {
        const FileTaskItem item = result.value(TaskItemRole).value<FileTaskItem>();
        const QByteArray expected = item.value(ChecksumRole).toByteArray();
        const QByteArray actual = result.value(ChecksumRole).toByteArray().toHex();
        if (!expected.isEmpty() && expected != actual) {
            const QString message = tr("Checksum mismatch detected for \"%1\".").arg(item.source());
            if (!m_core->settings().allowUnstableComponents())
                throw TaskException(message);
            m_shaMissmatchPackages.append(item.value(ResourceNameRole).toString());
            qCWarning(lcInstallerInstallLog).noquote() << message;
            const QString key = QFileInfo(result.target()).absolutePath();
            delete m_fetchedMetadata.take(key);
            continue;
        }

        auto *task = new UnzipArchiveTask(result.target(), item.value(FirstUserRole).toString());
        task->setRemoveArchive(true);
        task->setStoreChecksums(true);
        auto *unzip = new QFutureWatcher<void>();
        m_unzipTasks.insert(unzip, task);
        connect(unzip, &QFutureWatcherBase::finished, this, &MetadataJob::unzipTaskFinished);
        unzip->setFuture(runTask<void>(task));
    }
}

// The cache is updated once every batch is downloaded and unpacked.
void MetadataJob::finishArchivePhaseWhenIdle()
{
    if (error() == NoError && m_metadataTasks.isEmpty() && m_packages.isEmpty()
        && m_unzipTasks.isEmpty()) {
        startUpdateCacheTask();
    }
}

void MetadataJob::addFileTaskItem(const QString &source, const QString &target, Metadata *metadata,
                                  const QString &sha1, const QString &packageName)
{
    FileTaskItem item(source, target);
    QAuthenticator authenticator;
    authenticator.setUser(metadata->repository().username());
    authenticator.setPassword(metadata->repository().password());
    item.insert(FirstUserRole, metadata->path());
    item.insert(ChecksumRole, sha1.toLatin1());
    item.insert(AuthenticatorRole, QVariant::fromValue(authenticator));
    item.insert(ResourceNameRole, packageName);
    m_packages.append(item);
}

void MetadataJob::unzipTaskFinished()
{
    auto *watcher = static_cast<QFutureWatcher<void> *>(sender());
    // A task released by a reset may still report.
    if (!m_unzipTasks.contains(watcher))
        return;
    try {
        watcher->waitForFinished(); // rethrows what the task reported
    } catch (const UnzipArchiveException &e) {
        emitFinishedWithError(UnpackError, e.message());
    } catch (const QUnhandledException &e) {
        emitFinishedWithError(TransferFailure, QString::fromLatin1(e.what()));
    } catch (...) {
        emitFinishedWithError(TransferFailure, tr("Unknown exception during extracting."));
    }
    if (error() != NoError) {
        // Batches still downloading have nothing left to go to.
        cancelMetadataTasks();
        return;
    }

    delete m_unzipTasks.take(watcher);
    watcher->deleteLater();
    finishArchivePhaseWhenIdle();
}

void MetadataJob::startUpdateCacheTask()
{
    const int count = int(m_fetchedMetadata.count());
    if (count > 0)
        emit infoMessage(this, tr("Updating local cache with %n new items...", nullptr, count));
    // Not referenced after the start; deleted when its future is reported.
    auto *task = new UpdateCacheTask(&m_metaFromCache, &m_fetchedMetadata);
    m_cacheUpdateWanted = true;
    connect(&m_updateCacheTask, &QFutureWatcherBase::finished, task, &QObject::deleteLater,
            Qt::SingleShotConnection);
    m_updateCacheTask.setFuture(runTask<void>(task));
}

// The update moves the fetched items into the cache on a pool thread: a
// cancel (a signal may bring one at any moment) lets it end before the items
// it works on are freed and the cache is cleared or written, so that the
// cache's folders and its manifest stay in step.
void MetadataJob::waitForCacheUpdate()
{
    m_cacheUpdateWanted = false;
    try {
        m_updateCacheTask.waitForFinished();
    } catch (...) {
    }
}

void MetadataJob::updateCacheTaskFinished()
{
    if (!m_cacheUpdateWanted)
        return;
    m_cacheUpdateWanted = false;
    try {
        m_updateCacheTask.waitForFinished();
    } catch (const CacheTaskException &e) {
        emitFinishedWithError(MetadataCacheError, e.message());
    } catch (const QUnhandledException &e) {
        emitFinishedWithError(MetadataCacheError, QString::fromLatin1(e.what()));
    } catch (...) {
        emitFinishedWithError(MetadataCacheError, tr("Unknown exception during updating cache."));
    }
    if (error() != NoError)
        return;
    setProcessedAmount(100);
    emitFinished();
}

QList<Metadata *> MetadataJob::metadata() const
{
    return MetadataCacheControl::activeItems(m_metaFromCache, coreSettings(m_core));
}

Repository MetadataJob::repositoryForCacheDirectory(const QString &directory) const
{
    return MetadataCacheControl::repositoryForDirectory(m_metaFromCache, directory);
}

bool MetadataJob::resetCache(bool init)
{
    m_clearCacheOnExit = m_core && !m_core->settings().persistentLocalCache();
    return MetadataCacheControl::reset(m_metaFromCache, coreSettings(m_core), init);
}

bool MetadataJob::clearCache()
{
    return MetadataCacheControl::clear(m_metaFromCache, this);
}

bool MetadataJob::isValidCache() const
{
    return m_metaFromCache.isValid();
}

bool MetadataJob::isCacheHeldElsewhere() const
{
    return m_metaFromCache.isHeldElsewhere();
}

void MetadataJob::resetCacheRepositories()
{
    MetadataCacheControl::resetRepositories(m_metaFromCache);
}

} // namespace Tavlo
