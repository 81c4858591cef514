// The archive phase of the metadata job: metadata archives downloaded in
// batches, checked, unpacked into their description's item; then the cache
// update. Also what the owner calls on the cache between runs.

#include "metadatajob.h"

#include "cachetaskexception.h"
#include "downloadfiletask.h"
#include "globals.h"
#include "joberror.h"
#include "metadatacachecontrol.h"
#include "packagemanagercore.h"
#include "packagemanagerproxyfactory.h"
#include "settings.h"
#include "taskexception.h"
#include "unziparchiveexception.h"
#include "unziparchivetask.h"
#include "updatecachetask.h"

#include <QtCore/QFileInfo>
#include <QtNetwork/QAuthenticator>

namespace Tavlo {

namespace {

const Settings *coreSettings(const PackageManagerCore *core)
{
    return core ? &core->settings() : nullptr;
}

} // namespace

bool MetadataJob::fetchMetaDataPackages()
{
    const qsizetype count = qMin<qsizetype>(m_downloadableChunkSize, m_packages.count());
    const QList<FileTaskItem> batch = m_packages.mid(0, count);
    m_packages.remove(0, count);
    if (batch.isEmpty())
        return false;

    setProcessedAmount(0);
    auto *task = new DownloadFileTask(batch);
    task->setStallLimits(m_stallTimeout, m_maximumStalls);
    task->setProxyFactory(m_core->proxyFactory());
    connect(&m_metadataTask, &QFutureWatcherBase::finished, task, &QObject::deleteLater,
            Qt::SingleShotConnection);
    m_metadataTask.setFuture(runTask<FileTaskResult>(task));
    setInfoMessage(tr("Retrieving meta information from remote repository..."));
    return true;
}

void MetadataJob::metadataTaskFinished()
{
    try {
        m_metadataTask.waitForFinished();
        m_metadataResult.append(m_metadataTask.future().results());
        if (fetchMetaDataPackages())
            return;

        if (!m_metadataResult.isEmpty()) {
            emit infoMessage(this, tr("Extracting meta information..."));
            for (const FileTaskResult &result : std::as_const(m_metadataResult)) {
                const FileTaskItem item = result.value(TaskItemRole).value<FileTaskItem>();
                const QByteArray expected = item.value(ChecksumRole).toByteArray();
                const QByteArray actual = result.value(ChecksumRole).toByteArray().toHex();
                if (!expected.isEmpty() && expected != actual) {
                    const QString message = tr("Checksum mismatch detected for \"%1\".")
                        .arg(item.source());
                    if (!m_core->settings().allowUnstableComponents())
                        throw TaskException(message);
                    m_shaMissmatchPackages.append(item.value(ResourceNameRole).toString());
                    qCWarning(lcInstallerInstallLog).noquote() << message;
                    const QString key = QFileInfo(result.target()).absolutePath();
                    delete m_fetchedMetadata.take(key);
                    continue;
                }

                auto *task = new UnzipArchiveTask(result.target(),
                                                  item.value(FirstUserRole).toString());
                task->setRemoveArchive(true);
                task->setStoreChecksums(true);
                auto *watcher = new QFutureWatcher<void>();
                m_unzipTasks.insert(watcher, task);
                connect(watcher, &QFutureWatcherBase::finished, this, &MetadataJob::unzipTaskFinished);
                watcher->setFuture(runTask<void>(task));
            }
        }
        if (!m_unzipTasks.isEmpty())
            return;
        startUpdateCacheTask();
    } catch (...) {
        finishWithDownloadException(false);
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
    try {
        watcher->waitForFinished(); // rethrows what the task reported
    } catch (const UnzipArchiveException &e) {
        emitFinishedWithError(UnpackError, e.message());
    } catch (const QUnhandledException &e) {
        emitFinishedWithError(TransferFailure, QString::fromLatin1(e.what()));
    } catch (...) {
        emitFinishedWithError(TransferFailure, tr("Unknown exception during extracting."));
    }
    if (error() != NoError)
        return;

    delete m_unzipTasks.take(watcher);
    watcher->deleteLater();
    if (m_unzipTasks.isEmpty())
        startUpdateCacheTask();
}

void MetadataJob::startUpdateCacheTask()
{
    const int count = int(m_fetchedMetadata.count());
    if (count > 0)
        emit infoMessage(this, tr("Updating local cache with %n new items...", nullptr, count));
    // Not referenced after the start; deleted when its future is reported.
    auto *task = new UpdateCacheTask(&m_metaFromCache, &m_fetchedMetadata);
    connect(&m_updateCacheTask, &QFutureWatcherBase::finished, task, &QObject::deleteLater,
            Qt::SingleShotConnection);
    m_updateCacheTask.setFuture(runTask<void>(task));
}

void MetadataJob::updateCacheTaskFinished()
{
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

void MetadataJob::resetCacheRepositories()
{
    MetadataCacheControl::resetRepositories(m_metaFromCache);
}

} // namespace Tavlo
