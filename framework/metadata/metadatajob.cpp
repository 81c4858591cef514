/*
 * Fetches the Updates.xml of each enabled repository and works out which meta archives have to
 * follow. doStart() serves what it can from the cache and queues the rest; startXMLTask()
 * downloads the queue in batches, and xmlTaskFinished() keeps asking for the next batch until none
 * is left. parseUpdatesXml() then checks the descriptions and queues the archives, after which the
 * run goes on to the archive download or straight to the cache update. Repository updates can send
 * the run back to its start through restart(). reset() stops the tasks and drops the run's state,
 * so an error has to be reported after it.
 */
#include "metadatajob.h"

#include "authenticationrequiredexception.h"
#include "descriptionscan.h"
#include "downloadfiletask.h"
#include "fileutils.h"
#include "globals.h"
#include "joberror.h"
#include "metadatacachecontrol.h"
#include "metadownloadexception.h"
#include "abstractmetadatacore.h"
#include "packagemanagerproxyfactory.h"
#include "parsepackageupdate.h"
#include "pathcomponent.h"
#include "runninghash.h"
#include "settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QAuthenticator>
#include <QtXml/QDomDocument>

#include <memory>

namespace Tavlo {

namespace {

// Built once per process, on the first plain fetch that gets past its checks:
// every Updates.xml request of the process carries the same number.
const QString &updatesXmlSuffix()
{
    static const QString suffix = QStringLiteral("/Updates.xml?");
    return suffix;
}

const QString &queryNumber()
{
    static const QString number = QString::number(quint32(QRandomGenerator::global()->generate()));
    return number;
}

// An unset, unreadable, zero or negative value gives 1000, while "250" gives 250. The result is
// above zero, which batchCount() needs for its division.
int batchSizeFromEnvironment()
{
    const QByteArray value = qgetenv("TAVLO_METADATA_SIZE");
    if (value.isEmpty())
        return 1000;
    bool ok = false;
    const int size = QString::fromLocal8Bit(value).toInt(&ok, 10);
    return ok && size > 0 ? size : 1000;
}

// Rounds up: 2500 items in batches of 1000 give 3499 / 1000 = 3, and no items give 999 / 1000 = 0.
int batchCount(qsizetype items, int batchSize)
{
    return int((items + batchSize - 1) / batchSize);
}

// The repository travels with the download: it is put into the task item under FirstUserRole, and
// the item comes back inside the result under TaskItemRole.
Repository taskItemRepository(const FileTaskResult &result)
{
    const FileTaskItem item = result.value(TaskItemRole).value<FileTaskItem>();
    return item.value(FirstUserRole).value<Repository>();
}

// One line of a fetch failure: the repository as the user configured it, and why.
QString repositoryFailure(const Repository &repository, const QString &reason)
{
    // The user info is removed so that a name or password in the URL does not end up in the
    // message.
    return QStringLiteral("%1: %2").arg(repository.url().toString(QUrl::RemoveUserInfo), reason);
}

} // namespace

MetadataJob::MetadataJob(QObject *parent)
    : Job(parent)
    , m_downloadableChunkSize(batchSizeFromEnvironment())
{
    setCapabilities(Cancelable);
    // The watchers are members used again for each batch, so their finished signals are connected
    // once here and not where a task is started.
    connect(&m_xmlTask, &QFutureWatcherBase::finished, this, &MetadataJob::xmlTaskFinished);
    connect(&m_updateCacheTask, &QFutureWatcherBase::finished,
            this, &MetadataJob::updateCacheTaskFinished);
}

MetadataJob::~MetadataJob()
{
    // Both resets come before the cache is touched, because reset() waits for a running cache
    // update. Clearing takes precedence over leaving the items to the process exit.
    resetCompressedFetch();
    reset();
    if (m_clearCacheOnExit && m_metaFromCache.isValid())
        m_metaFromCache.clear();
    else if (m_leaveCacheItems)
        m_metaFromCache.leaveItemsToProcessExit();
}

bool MetadataJob::parsePackageUpdate(const QDomNodeList &c2, QString &packageName,
                                     QString &packageVersion, QString &packageHash,
                                     bool online, bool testCheckSum)
{
    // The namespace qualifier is needed: without it the member function would call itself without
    // end.
    return Tavlo::parsePackageUpdate(c2, packageName, packageVersion, packageHash, online,
                                     testCheckSum);
}

void MetadataJob::doStart()
{
    // A new run takes every repository again; a restart keeps what the
    // repository updates left of the current one.
    if (!m_restarting) {
        m_restartCount = 0;
        m_defaultRepositoriesFetched = false;
        m_fetchedCategorizedRepositories.clear();
    }
    m_restarting = false;

    setError(0);
    setErrorString(QString());
    m_extractionAnnounced = false;
    m_servedDescriptions = 0;
    m_descriptionFailures.clear();
    m_noRepositoryAnswered = false;
    setTotalAmount(100);

    if (!m_core) {
        emitFinishedWithError(Canceled, tr("Missing package manager core engine."));
        return;
    }
    // A cache that is already valid is kept with its items; only an invalid one is set up again.
    if (!m_metaFromCache.isValid() && !resetCache(true)) {
        emitFinishedWithError(MetadataCacheError, m_metaFromCache.errorString());
        return;
    }
    if (m_downloadType == CompressedRepositories) {
        startCompressedRun();
        return;
    }

    emit infoMessage(this, tr("Fetching latest update information..."));

    // This call has a side effect: it marks the default repositories as fetched, so a second call
    // in the same pass would leave them out.
    const QSet<Repository> repositories = getRepositories();
    const bool onlineInstaller = m_core->isInstaller() && !m_core->isOfflineOnly();
    // A maintainer goes on in any case, and so does an installer that is not offline only.
    // Anything else needs both the setting that allows repositories and at least one repository;
    // otherwise the job ends here without an error.
    if (!onlineInstaller && !m_core->isMaintainer()
        && !(m_core->settings().allowRepositoriesForOfflineInstaller() && !repositories.isEmpty())) {
        emitFinished();
        return;
    }

    setTotalAmount(0);
    int cachedCount = 0;
    const QString query = m_core->value(QStringLiteral("UrlQueryString"));
    for (const Repository &repository : repositories) {
        QCoreApplication::processEvents();
        if (!repository.isEnabled() || repository.isCompressed())
            continue;

        QAuthenticator authenticator;
        authenticator.setUser(repository.username());
        authenticator.setPassword(repository.password());

        // The suffix already ends in a question mark. With the query "a=b" and the number 42 the
        // address ends in "/Updates.xml?a=b&42", without a query in "/Updates.xml?42".
        QString url = repository.url().toString(QUrl::StripTrailingSlash) + updatesXmlSuffix();
        if (!query.isEmpty())
            url += query + QLatin1Char('&');
        url += queryNumber();

        const FetchStatus status = findCachedUpdatesFile(repository, url);
        if (status == FetchSuccess) {
            ++cachedCount;
            ++m_servedDescriptions;
            continue;
        }
        if (status == FetchRestart) {
            // The remaining repositories are not visited in this pass; the queued restart collects
            // repositories anew.
            restart();
            return;
        }

        const QDir directory = generateTemporaryDirectory(QStringLiteral("remoterepo-"));
        if (!directory.exists()) {
            qCWarning(lcInstallerInstallLog) << "Cannot create unique temporary directory.";
            // A missing directory costs only this repository its download; the others go on.
            continue;
        }
        // Registered at once, so that reset() removes the directory however the run ends.
        m_tempDirDeleter.add(directory.path());
        FileTaskItem item(url, directory.filePath(QStringLiteral("Updates.xml")));
        item.insert(FirstUserRole, QVariant::fromValue(repository));
        item.insert(AuthenticatorRole, QVariant::fromValue(authenticator));
        m_updatesXmlItems.append(item);
    }
    setTotalAmount(100);

    const qsizetype total = repositories.count();
    if (cachedCount > 0) {
        qCDebug(lcInstallerInstallLog).nospace() << "Loaded from cache " << cachedCount << "/"
            << total << ". Downloading remaining " << m_updatesXmlItems.count() << "/" << total
            << ".";
    } else {
        qCDebug(lcInstallerInstallLog).nospace() << "Downloading " << m_updatesXmlItems.count()
            << " items to cache.";
    }
    // With nothing queued no task would ever report back, so the job has to finish here.
    if (m_updatesXmlItems.isEmpty()) {
        emitFinished();
        return;
    }
    // setInfoMessage() increments before it prints, so starting at 0 numbers the first batch 1.
    m_taskNumber = 0;
    m_totalTaskCount = batchCount(m_updatesXmlItems.count(), m_downloadableChunkSize);
    startXMLTask();
}

void MetadataJob::doCancel()
{
    // reset() clears the error code and text, so the cancel error can only be set after it.
    reset();
    resetCache(false);
    emitFinishedWithError(Canceled, tr("Metadata download canceled."));
}

// Repository updates and credentials change the repositories; the fetch
// starts over without finishing, a bounded number of times so that two
// repositories that keep replacing each other cannot hold the owner forever.
void MetadataJob::restart()
{
    // The count is raised before the comparison: with a limit of 3 the third restart still runs
    // and the fourth ends the job with an error.
    if (++m_restartCount > MaxRestarts) {
        reset();
        emitFinishedWithError(TransferFailure,
            tr("Fetching repositories restarted more than %1 times.").arg(MaxRestarts));
        return;
    }
    // reset() clears this flag, so a caller that needs both must call reset() first. The queued
    // call lets the current slot return before doStart() runs again.
    m_restarting = true;
    QMetaObject::invokeMethod(this, "restartFetch", Qt::QueuedConnection);
}

// A cancel (or any other reset) after the restart was queued ended the run:
// the queued fetch must not start it again.
void MetadataJob::restartFetch()
{
    if (m_restarting)
        doStart();
}

void MetadataJob::reset()
{
    m_restarting = false;
    m_packages.clear();
    m_updatesXmlItems.clear();
    m_defaultRepositoriesFetched = false;
    m_fetchedCategorizedRepositories.clear();
    // The cache update is waited for before the fetched items are deleted, so that they are not
    // freed while it may still work with them.
    waitForCacheUpdate();
    qDeleteAll(m_fetchedMetadata);
    m_fetchedMetadata.clear();

    setError(0);
    setErrorString(QString());
    setCapabilities(Cancelable);

    // A repository test still waiting ends now; its slot sees the run is over.
    m_unpackingRepositories = false;
    // The loop runs over a copy, because cancelling a test can run its slot, which may change the
    // member list.
    const QList<Job *> tests = m_repositoryTests;
    for (Job *test : tests)
        test->cancel();

    try {
        // A running batch is cancelled and then waited for. Waiting rethrows an exception the task
        // has stored, hence the try block.
        m_xmlTask.cancel();
        m_xmlTask.waitForFinished();
    } catch (...) {
        // The results are dropped anyway; the task's exception means nothing now.
    }
    cancelMetadataTasks();
    // Unpacking may overlap the downloads: none may write into the
    // temporary directories removed below.
    releaseUnzipTasks();
    m_tempDirDeleter.releaseAndDeleteAll();

    m_extractionAnnounced = false;
    m_updatesXmlResult.clear();
    m_taskNumber = 0;
}

void MetadataJob::progressChanged(int progress)
{
    setProcessedAmount(quint64(progress));
}

void MetadataJob::setProgressTotalAmount(int maximum)
{
    setTotalAmount(quint64(maximum));
}

// Each call counts as one more batch. With three batches the second call shows the message
// followed by "2/3"; with a single batch the numbers are left out.
void MetadataJob::setInfoMessage(const QString &message)
{
    ++m_taskNumber;
    if (m_totalTaskCount > 1) {
        emit infoMessage(this, QStringLiteral(" %1 %2/%3 ").arg(message).arg(m_taskNumber)
            .arg(m_totalTaskCount));
    } else {
        emit infoMessage(this, message);
    }
}

// Returns what is still to be fetched, not all that is configured. The default repositories are
// handed out once until the flag is cleared; those of enabled categories are handed out until they
// are recorded as fetched. A later call can therefore yield just the repositories of a newly
// enabled category.
QSet<Repository> MetadataJob::getRepositories()
{
    QSet<Repository> repositories;
    const Settings &settings = m_core->settings();
    if (!m_defaultRepositoriesFetched) {
        repositories = settings.repositories();
        m_defaultRepositoriesFetched = true;
    }
    const QSet<RepositoryCategory> categories = settings.repositoryCategories();
    for (const RepositoryCategory &category : categories) {
        if (!category.isEnabled())
            continue;
        const QSet<Repository> categoryRepositories = category.repositories();
        for (const Repository &repository : categoryRepositories) {
            if (!m_fetchedCategorizedRepositories.contains(repository))
                repositories.insert(repository);
        }
    }
    return repositories;
}

// Tries to do without a download. FetchSuccess means the cache serves the repository and
// FetchRestart that the run has to begin again; FetchFailure is no error here, it only tells
// doStart() to queue the download.
MetadataJob::FetchStatus MetadataJob::findCachedUpdatesFile(const Repository &repository,
                                                            const QString &fileUrl)
{
    const QByteArray checksum = repository.xmlChecksum();
    // Without a configured checksum there is no key to look up. The file is downloaded, and
    // parseUpdatesXml() searches the cache again with the checksum it computes.
    if (checksum.isEmpty())
        return FetchFailure;
    const Metadata *cached = m_metaFromCache.itemByChecksum(checksum);
    if (!cached)
        return FetchFailure;

    const QString updatesPath = cached->path() + QLatin1String("/Updates.xml");
    FileTaskItem item(fileUrl, updatesPath);
    item.insert(FirstUserRole, QVariant::fromValue(repository));
    // Built by hand in the shape of a finished download, so that refreshCacheItem() and the
    // repository update parser read the same roles in both cases.
    FileTaskResult result;
    result.insert(ChecksumRole, checksum);
    result.insert(TargetRole, updatesPath);
    result.insert(TaskItemRole, QVariant::fromValue(item));

    bool isCached = false;
    const FetchStatus status = refreshCacheItem(result, checksum, &isCached);
    // The status alone is not enough: refreshCacheItem() also returns FetchSuccess when it found
    // no item or removed an unusable one.
    if (isCached)
        return FetchSuccess;
    return status == FetchRestart ? FetchRestart : FetchFailure;
}

// Takes a cached item into this run if it still passes its check, and binds it to the repository.
// The caller must look at isCached as well: FetchSuccess with false means there is no usable item
// and the description has to be fetched or processed. FetchFailure means an unusable item could
// not be removed.
MetadataJob::FetchStatus MetadataJob::refreshCacheItem(const FileTaskResult &result,
                                                       const QByteArray &checksum, bool *isCached)
{
    *isCached = false;
    Metadata *cached = m_metaFromCache.itemByChecksum(checksum);
    if (!cached)
        return FetchSuccess;

    const Repository repository = taskItemRepository(result);
    // The check parses the description the way this repository's tree reads it.
    const Repository previous = cached->repository();
    cached->setRepository(repository);
    if (!cached->isValid() || repository.isCompressed()) {
        // The old binding is put back first, since the item stays in the cache if its removal
        // fails.
        cached->setRepository(previous);
        if (m_metaFromCache.removeItem(checksum))
            return FetchSuccess;
        qCWarning(lcInstallerInstallLog) << m_metaFromCache.errorString();
        return FetchFailure;
    }

    if (!repository.categoryname().isEmpty())
        m_fetchedCategorizedRepositories.insert(repository);
    else
        cached->setAvailableFromDefaultRepository(true);
    cached->setPersistentRepositoryPath(repository.url());

    // A scan of the raw file comes first, so the document is built only for a description that
    // holds the tag.
    if (cached->containsRepositoryUpdates()) {
        const QDomDocument document = cached->updatesDocument();
        if (parseRepositoryUpdates(document.documentElement(), result, cached) == FetchRestart) {
            // Unbinds the cached items, so that none counts as active before the new pass binds it
            // again.
            resetCacheRepositories();
            return FetchRestart;
        }
    }
    *isCached = true;
    return FetchSuccess;
}

// Takes the next batch off the queue and starts it; false means the queue was empty and nothing
// was started. With 2500 items and a size of 1000, three calls start 1000, 1000 and 500 downloads
// and the fourth returns false.
bool MetadataJob::startXMLTask()
{
    const qsizetype count = qMin<qsizetype>(m_downloadableChunkSize, m_updatesXmlItems.count());
    const QList<FileTaskItem> batch = m_updatesXmlItems.mid(0, count);
    m_updatesXmlItems.remove(0, count);
    if (batch.isEmpty())
        return false;

    auto *task = new DownloadFileTask(batch);
    task->setStallLimits(m_stallTimeout, m_maximumStalls);
    task->setProxyFactory(m_core->proxyFactory());
    // The same watcher serves each batch, so without the unique connection progress would be
    // reported once more for every batch started.
    connect(&m_xmlTask, &QFutureWatcherBase::progressValueChanged, this,
            &MetadataJob::progressChanged, Qt::UniqueConnection);
    // The task object lives until its batch is reported back.
    connect(&m_xmlTask, &QFutureWatcherBase::finished, task, &QObject::deleteLater,
            Qt::SingleShotConnection);
    // The future is set after the connections, so that a task that ends quickly still reaches
    // them.
    m_xmlTask.setFuture(runTask<FileTaskResult>(task));
    setInfoMessage(tr("Retrieving information from remote repositories..."));
    return true;
}

void MetadataJob::xmlTaskFinished()
{
    FetchStatus status = FetchFailure;
    try {
        // Rethrows what the download task has thrown, which leads to the handlers below.
        m_xmlTask.waitForFinished();
        m_updatesXmlResult.append(m_xmlTask.future().results());
        // While another batch was started, the results only pile up; parsing waits for the last
        // one.
        if (startXMLTask())
            return;
        status = parseUpdatesXml(m_updatesXmlResult);
        m_updatesXmlResult.clear();
        // parseUpdatesXml() may already have finished the job, as it does on a checksum mismatch.
        // Going on would finish it a second time.
        if (error() != NoError)
            return;

        // One served description, from the cache or downloaded, is enough to go on; the failures
        // of the others do not end the run.
        if (status == FetchSuccess && m_servedDescriptions == 0 && !m_descriptionFailures.isEmpty()) {
            // Not one repository answered: that is the fetch's failure, not
            // an empty set of packages.
            const QString failures = m_descriptionFailures.join(QLatin1Char('\n'));
            reset();
            // Set after reset() and before the job finishes, so that a slot connected to the
            // finish can already read it.
            m_noRepositoryAnswered = true;
            emitFinishedWithError(TransferFailure, tr("Failure to fetch repositories.") + QLatin1Char('\n')
                                                       + failures);
        } else if (status == FetchSuccess) {
            // False means no archive download was started, so the cache update follows directly.
            if (!fetchMetaDataPackages())
                startUpdateCacheTask();
        } else if (status == FetchRestart) {
            // The order matters: reset() clears the restarting flag that restart() sets.
            reset();
            restart();
        } else {
            reset();
            emitFinishedWithError(TransferFailure, tr("Failure to fetch repositories."));
        }
    } catch (const AuthenticationRequiredException &e) {
        handleAuthenticationRequired(e);
    } catch (...) {
        finishWithDownloadException(true);
    }
}

// Called from a catch block: the exception being handled decides code and text.
void MetadataJob::finishWithDownloadException(bool descriptions)
{
    reset();
    try {
        // Rethrows the exception the caller is handling, which is still current after reset()
        // because that catches its own. Called outside a catch block, this would terminate the
        // program.
        throw;
    } catch (const TaskException &e) {
        emitFinishedWithError(TransferFailure, e.message());
    } catch (const MetaDownloadException &e) {
        if (descriptions)
            emitFinishedWithError(MetadataDownloadError, e.message());
        else
            emitFinishedWithError(TransferFailure, tr("Unknown exception during download."));
    } catch (const QUnhandledException &e) {
        emitFinishedWithError(TransferFailure, QString::fromLatin1(e.what()));
    } catch (...) {
        emitFinishedWithError(TransferFailure, tr("Unknown exception during download."));
    }
}

// Turns the downloaded descriptions into Metadata items and queues their archives. A failed
// download or invalid XML skips one repository; an unreadable file, a checksum mismatch or a
// failed cache removal ends the loop with FetchFailure.
MetadataJob::FetchStatus MetadataJob::parseUpdatesXml(const QList<FileTaskResult> &results)
{
    for (const FileTaskResult &result : results) {
        if (error() != NoError)
            return FetchFailure;
        // An empty target marks a download that failed. Its reason is kept for the case that no
        // repository answers at all.
        if (result.target().isEmpty()) {
            const QString reason = result.value(ErrorStringRole).toString();
            if (!reason.isEmpty())
                m_descriptionFailures.append(repositoryFailure(taskItemRepository(result), reason));
            continue;
        }

        // Owned here until it is released into m_fetchedMetadata, so every earlier way out of the
        // loop body frees it.
        auto metadata = std::make_unique<Metadata>(QFileInfo(result.target()).absolutePath());
        QFile file(result.target());
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcInstallerInstallLog) << "Cannot open Updates.xml for reading:"
                                             << file.errorString();
            return FetchFailure;
        }

        const Repository repository = taskItemRepository(result);
        // Five megabytes for a large repository, on every run.
        const QByteArray checksum = RunningHash::sha1(&file).toHex();
        // An empty configured checksum accepts any content.
        if (!repository.xmlChecksum().isEmpty() && repository.xmlChecksum() != checksum) {
            qCWarning(lcDeveloperBuild).nospace().noquote()
                << "The checksum for Updates.xml file downloaded from repository:\n"
                << repository.url().toString() << "\ndoes not match the expected value:\n"
                << "\tActual SHA1: " << checksum << "\n\tExpected SHA1: "
                << repository.xmlChecksum() << Qt::endl;
            // A description that is not the configured one is not used: its
            // packages would be installed under the configured name.
            reset();
            // reset() has emptied m_updatesXmlResult, the list that results refers to, so only
            // local copies such as repository may be used from here on.
            emitFinishedWithError(TransferFailure,
                tr("Checksum mismatch detected for \"%1\".").arg(repository.url().toString()));
            return FetchFailure;
        }

        bool isCached = false;
        // Looks the item up by the checksum of the content just received. A repository without a
        // configured checksum, or one that serves unchanged content, thus still uses its cached
        // meta files, and the new copy stays behind in its temporary directory.
        const FetchStatus status = refreshCacheItem(result, checksum, &isCached);
        if (status != FetchSuccess)
            return status;
        if (isCached) {
            ++m_servedDescriptions;
            continue;
        }

        metadata->setChecksum(checksum);
        // Hashing has read the file to its end, so it is rewound for the scan, and again before
        // the document is built.
        file.seek(0);
        DescriptionScan scan;
        // Built only where the streamed pass cannot tell.
        QDomDocument document;
        if (!scan.read(&file)) {
            file.seek(0);
            QString errorMessage;
            if (!document.setContent(&file, &errorMessage)) {
                qCWarning(lcInstallerInstallLog).nospace().noquote()
                    << "Cannot fetch a valid version of Updates.xml from repository "
                    << repository.displayname() << ": " << errorMessage;
                m_descriptionFailures.append(repositoryFailure(repository,
                    tr("Updates.xml is not valid XML: %1").arg(errorMessage)));
                continue;
            }
            scan = DescriptionScan::fromDocument(document.documentElement());
        }
        file.close();
        metadata->setRepository(repository);
        // A URL without a scheme counts as not online. Its packages get an empty version, which
        // makes the archive path "name/meta.7z" and not "name/1.0meta.7z".
        const bool online = !repository.url().scheme().isEmpty();

        const QString repositoryUrl = repository.url().toString();
        // One archive for the whole repository replaces the archives of the single packages, but
        // only when both its checksum and its name are given.
        if (scan.hasSha1 && scan.hasMetadataName) {
            const QString &metadataName = scan.metadataName;
            if (isSafePathComponent(metadataName)) {
                addFileTaskItem(QStringLiteral("%1/%2").arg(repositoryUrl, metadataName),
                                metadata->path() + QLatin1Char('/') + metadataName,
                                metadata.get(), scan.sha1, QString());
            } else {
                qCWarning(lcInstallerInstallLog).nospace()
                    << "Skipping the metadata archive " << metadataName << " of repository "
                    << repositoryUrl << ": its name cannot be used as a file name.";
            }
        } else {
            for (const DescriptionScan::Package &package : std::as_const(scan.packages)) {
                const QString &name = package.name;
                const QString version = online ? package.version : QString();
                // Name and version become parts of local paths below, so a package whose parts do
                // not pass is left out. An empty version is accepted only when not online.
                if (!isSafePathComponent(name) || (online && !isSafePathComponent(version))) {
                    qCWarning(lcInstallerInstallLog).nospace()
                        << "Skipping package " << name << " " << version << " of repository "
                        << repositoryUrl << ": its name or version cannot be used as a file name.";
                    continue;
                }
                if (package.hasMeta) {
                    // Package "a.b" in version 1.0 is fetched from "a.b/1.0meta.7z" and stored as
                    // "a.b-1.0-meta.7z", since the archives share one folder. The arg() call with
                    // several arguments fills its markers in one pass, so a "%20" in the URL is
                    // not taken for a marker.
                    addFileTaskItem(QStringLiteral("%1/%2/%3meta.7z").arg(repositoryUrl, name, version),
                                    metadata->path() + QStringLiteral("/%1-%2-meta.7z").arg(name, version),
                                    metadata.get(), scan.testChecksum ? package.sha1 : QString(), name);
                } else {
                    QDir().mkpath(metadata->path() + QLatin1Char('/') + name);
                }
            }
        }

        if (!repository.categoryname().isEmpty())
            m_fetchedCategorizedRepositories.insert(repository);
        else
            metadata->setAvailableFromDefaultRepository(true);

        // From here m_fetchedMetadata holds the item, and reset() deletes it from there.
        Metadata *item = metadata.release();
        m_fetchedMetadata.insert(item->path(), item);
        ++m_servedDescriptions;
        // The document exists only where the streamed pass could not tell, so repository updates
        // are looked for only then.
        if (!document.isNull()
            && parseRepositoryUpdates(document.documentElement(), result, item) == FetchRestart) {
            resetCacheRepositories();
            return FetchRestart;
        }
    }
    // The batch numbering starts again for the archives: 2500 queued packages in batches of 1000
    // are counted from 1 to 3.
    m_taskNumber = 0;
    m_totalTaskCount = batchCount(m_packages.count(), m_downloadableChunkSize);
    m_metadataItems = m_packages.count();
    m_metadataItemsDone = 0;
    return FetchSuccess;
}

} // namespace Tavlo
