#include "metadatajob.h"

#include "joberror.h"

namespace Tavlo {

// The cache and the repository downloads come later; until then a run finds
// no metadata and finishes without error, and the cache calls report failure.
namespace {
const char NotAvailable[] = "The metadata cache is not available yet.";
}

MetadataJob::MetadataJob(QObject *parent)
    : Job(parent)
{
    setCapabilities(Cancelable);
}

MetadataJob::~MetadataJob() = default;

QList<Metadata *> MetadataJob::metadata() const
{
    return {};
}

Repository MetadataJob::repositoryForCacheDirectory(const QString &directory) const
{
    Q_UNUSED(directory)
    return Repository();
}

bool MetadataJob::resetCache(bool init)
{
    Q_UNUSED(init)
    setErrorString(tr(NotAvailable));
    return false;
}

bool MetadataJob::clearCache()
{
    setErrorString(tr(NotAvailable));
    return false;
}

bool MetadataJob::isValidCache() const
{
    return false;
}

void MetadataJob::resetCacheRepositories()
{
}

bool MetadataJob::parsePackageUpdate(const QDomNodeList &, QString &, QString &, QString &,
                                     bool, bool)
{
    return false;
}

void MetadataJob::doStart()
{
    setError(0);
    setErrorString(QString());
    if (!m_core) {
        emitFinishedWithError(Canceled, tr("Missing package manager core engine."));
        return;
    }
    emitFinished();
}

void MetadataJob::doCancel()
{
    reset();
    emitFinishedWithError(Canceled, tr("Metadata download canceled."));
}

void MetadataJob::xmlTaskFinished() {}
void MetadataJob::unzipTaskFinished() {}
void MetadataJob::unzipRepositoryTaskFinished() {}
void MetadataJob::metadataTaskFinished() {}
void MetadataJob::updateCacheTaskFinished() {}

void MetadataJob::progressChanged(int progress)
{
    setProcessedAmount(quint64(progress));
}

void MetadataJob::setProgressTotalAmount(int maximum)
{
    setTotalAmount(quint64(maximum));
}

void MetadataJob::reset()
{
    m_packages.clear();
    m_updatesXmlItems.clear();
    m_metadataResult.clear();
    m_updatesXmlResult.clear();
    m_defaultRepositoriesFetched = false;
    m_fetchedCategorizedRepositories.clear();
    m_tempDirDeleter.releaseAndDeleteAll();
}

void MetadataJob::resetCompressedFetch() {}

void MetadataJob::setInfoMessage(const QString &message)
{
    emit infoMessage(this, message);
}

QSet<Repository> MetadataJob::getRepositories()
{
    return {};
}

bool MetadataJob::startXMLTask()
{
    return false;
}

MetadataJob::FetchStatus MetadataJob::parseUpdatesXml(const QList<FileTaskResult> &)
{
    return FetchFailure;
}

MetadataJob::FetchStatus MetadataJob::findCachedUpdatesFile(const Repository &, const QString &)
{
    return FetchFailure;
}

MetadataJob::FetchStatus MetadataJob::refreshCacheItem(const FileTaskResult &, const QByteArray &,
                                                       bool *isCached)
{
    if (isCached)
        *isCached = false;
    return FetchFailure;
}

void MetadataJob::startUnzipRepositoryTask(const Repository &) {}

bool MetadataJob::fetchMetaDataPackages()
{
    return false;
}

void MetadataJob::addFileTaskItem(const QString &, const QString &, Metadata *, const QString &,
                                  const QString &)
{
}

void MetadataJob::startUpdateCacheTask() {}

MetadataJob::FetchStatus MetadataJob::parseRepositoryUpdates(const QDomElement &,
                                                             const FileTaskResult &, Metadata *)
{
    return FetchFailure;
}

QMultiHash<QString, std::pair<Repository, Repository>>
MetadataJob::searchAdditionalRepositories(const QDomNode &, const FileTaskResult &, const Metadata &)
{
    return {};
}

MetadataJob::FetchStatus MetadataJob::setAdditionalRepositories(
    QMultiHash<QString, std::pair<Repository, Repository>>, const FileTaskResult &, const Metadata &)
{
    return FetchFailure;
}

} // namespace Tavlo
