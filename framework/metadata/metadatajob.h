#ifndef TAVLO_METADATAJOB_H
#define TAVLO_METADATAJOB_H

#include "directoryutils.h"
#include "filetaskitem.h"
#include "filetaskresult.h"
#include "job.h"
#include "metadatacache.h"
#include "repository.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMultiHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

QT_BEGIN_NAMESPACE
class QDomElement;
class QDomNode;
class QDomNodeList;
QT_END_NAMESPACE

namespace Tavlo {

class AuthenticationRequiredException;
class Metadata;
class AbstractMetadataCore;

enum DownloadType {
    PlainRepositories = 0,
    CompressedRepositories = 1
};

// Brings every repository's Updates.xml and metadata archives of the run
// into the local metadata cache.
class MetadataJob : public Job
{
    Q_OBJECT
    Q_DISABLE_COPY(MetadataJob)

public:
    enum FetchStatus {
        FetchRestart = 0,
        FetchFailure = 1,
        FetchSuccess = 2
    };

    explicit MetadataJob(QObject *parent = nullptr);
    ~MetadataJob() override;

    void setPackageManagerCore(AbstractMetadataCore *core) { m_core = core; }
    AbstractMetadataCore *packageManagerCore() const { return m_core; }

    void setDownloadType(DownloadType type) { m_downloadType = type; }
    DownloadType downloadType() const { return m_downloadType; }

    QList<Metadata *> metadata() const;
    Repository repositoryForCacheDirectory(const QString &directory) const;

    // Only when the process ends with the job: see GenericDataCache.
    void leaveCacheItemsToProcessExit() { m_leaveCacheItems = true; }

    bool resetCache(bool init = false);
    bool clearCache();
    bool isValidCache() const;
    bool isCacheHeldElsewhere() const;
    void resetCacheRepositories();

    // Whether the last run ended because not one repository served its
    // description (none could be reached, for example).
    bool noRepositoryAnswered() const { return m_noRepositoryAnswered; }

    // Packages whose metadata archive failed its checksum while unstable
    // components are allowed.
    QStringList shaMismatchPackages() const { return m_shaMissmatchPackages; }
    // "URL: reason" of each repository whose description the last fetch could not read.
    QStringList repositoryFailures() const { return m_descriptionFailures; }

    static bool parsePackageUpdate(const QDomNodeList &c2, QString &packageName,
                                   QString &packageVersion, QString &packageHash,
                                   bool online, bool testCheckSum);

    // Most items handed to one download task (TAVLO_METADATA_SIZE, else 1000).
    int batchSize() const { return m_downloadableChunkSize; }

    // For tests: shorter stall limits for the transfers of descriptions and
    // metadata; the product keeps those of the download task.
    void setStallLimits(int timeoutMs, int maximumStalls)
    {
        m_stallTimeout = timeoutMs;
        m_maximumStalls = maximumStalls;
    }

    // Restarts of one run (repository updates, credentials) before it gives up.
    static constexpr int MaxRestarts = 10;

private Q_SLOTS:
    void doStart() override;
    void doCancel() override;

    void restartFetch();
    void xmlTaskFinished();
    void unzipTaskFinished();
    void unzipRepositoryTaskFinished();
    void metadataTaskFinished();
    void updateCacheTaskFinished();
    void progressChanged(int progress);
    void setProgressTotalAmount(int maximum);

private:
    void restart();
    void finishWithDownloadException(bool descriptions);
    void handleAuthenticationRequired(const AuthenticationRequiredException &e);
    void startCompressedRun();
    void finishUnpacking(int error, const QString &errorString);
    void reset();
    void resetCompressedFetch();
    void releaseUnzipTasks();
    void setInfoMessage(const QString &message);
    QSet<Repository> getRepositories();
    bool startXMLTask();
    FetchStatus parseUpdatesXml(const QList<FileTaskResult> &results);
    FetchStatus findCachedUpdatesFile(const Repository &repository, const QString &fileUrl);
    FetchStatus refreshCacheItem(const FileTaskResult &result, const QByteArray &checksum,
                                 bool *isCached);
    void startUnzipRepositoryTask(const Repository &repository);
    static int parallelBatches();
    bool fetchMetaDataPackages();
    void startUnzipTasks(const QList<FileTaskResult> &results);
    void cancelMetadataTasks();
    void finishArchivePhaseWhenIdle();
    void addFileTaskItem(const QString &source, const QString &target, Metadata *metadata,
                         const QString &sha1, const QString &packageName);
    void startUpdateCacheTask();
    void waitForCacheUpdate();
    FetchStatus parseRepositoryUpdates(const QDomElement &root, const FileTaskResult &result,
                                       Metadata *metadata);
    QMultiHash<QString, std::pair<Repository, Repository>>
    searchAdditionalRepositories(const QDomNode &repoUpdate, const FileTaskResult &result,
                                 const Metadata &metadata);
    FetchStatus setAdditionalRepositories(QMultiHash<QString, std::pair<Repository, Repository>> repositoryUpdates,
                                          const FileTaskResult &result, const Metadata &metadata);

private:
    AbstractMetadataCore *m_core = nullptr;
    QList<FileTaskItem> m_packages;
    QList<FileTaskItem> m_updatesXmlItems;
    TempPathDeleter m_tempDirDeleter;
    QFutureWatcher<FileTaskResult> m_xmlTask;
    // Batches of metadata archives in flight, each with its download task.
    QHash<QFutureWatcher<FileTaskResult> *, QObject *> m_metadataTasks;
    QFutureWatcher<void> m_updateCacheTask;
    // Cleared by a reset: the result of a cache update it waited for is
    // no longer this run's.
    bool m_cacheUpdateWanted = false;
    QHash<QFutureWatcher<void> *, QObject *> m_unzipTasks;
    QHash<QFutureWatcher<void> *, QObject *> m_unzipRepositoryTasks;
    // Repository tests running in nested event loops of the unpack slot.
    QList<Job *> m_repositoryTests;
    bool m_unpackingRepositories = false;
    // The first failed test of a compressed run.
    int m_compressedTestError = 0;
    QString m_compressedTestErrorString;
    DownloadType m_downloadType = PlainRepositories;
    QList<FileTaskResult> m_updatesXmlResult;
    int m_downloadableChunkSize = 1000;
    int m_stallTimeout = 30000;
    int m_maximumStalls = 5;
    int m_taskNumber = 0;
    bool m_extractionAnnounced = false;
    // Metadata archives of the run, and those whose batch has come back.
    qsizetype m_metadataItems = 0;
    qsizetype m_metadataItemsDone = 0;
    int m_totalTaskCount = 0;
    QStringList m_shaMissmatchPackages;
    // Descriptions of this run that came from the cache or a download, and
    // each repository whose description could not be had, with the reason.
    int m_servedDescriptions = 0;
    QStringList m_descriptionFailures;
    bool m_noRepositoryAnswered = false;
    bool m_defaultRepositoriesFetched = false;
    QSet<Repository> m_fetchedCategorizedRepositories;
    QHash<QString, Metadata *> m_fetchedMetadata;
    MetadataCache m_metaFromCache;
    int m_restartCount = 0;
    bool m_restarting = false;
    // Read while the core exists: the core destroys the job in its own destructor.
    bool m_clearCacheOnExit = false;
    bool m_leaveCacheItems = false;
};

// A URL named by a description, resolved against the URL it was fetched from.
QUrl resolveUrl(const FileTaskResult &result, const QString &url);

} // namespace Tavlo

#endif // TAVLO_METADATAJOB_H
