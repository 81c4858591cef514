/*
 * Drives a download chunk by chunk through two passes, checksums first and archives second, each
 * with its own future watcher. A chunk's task goes through startTask to the global thread pool;
 * when its future finishes, the watcher calls the matching handler, which collects the results and
 * asks doDownload for the next chunk. With no chunk left, the checksum handler turns its results
 * into the archives' items and starts the archive pass, while the archive handler completes,
 * aborts, or sends just the mismatched items through both passes again. The pending items, the
 * collected results and the abort flag are shared by these steps.
 */
#include "filedownloader.h"
#include "filedownloader_p.h"

#include "authenticationrequiredexception.h"
#include "globals.h"
#include "resultlock.h"
#include "taskexception.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>
#include <QtCore/QUnhandledException>
#include <QtCore/QUrl>

#include "proxycredentialsprovider.h"

namespace LumoUpdater {

namespace {

const QLatin1String Sha1Suffix(".sha1");

// An unset variable, text that is no decimal number, zero and negative numbers give 100: "250"
// yields 250, while "0", "-5" and "ten" yield 100. A size of 0 must not get through, as
// fileItemsInChunks would then hand out an empty chunk and the pass would end with items still
// pending.
int chunkSizeFromEnvironment()
{
    const QByteArray value = qgetenv("TAVLO_DOWNLOAD_SIZE");
    if (value.isEmpty())
        return 100;
    bool ok = false;
    const int size = QString::fromLocal8Bit(value).toInt(&ok, 10);
    return ok && size > 0 ? size : 100;
}

} // namespace

QString FileDownloaderPrivate::checksumFileName(const QString &name, bool isSource)
{
    if (isSource) {
        const QUrl url(name);
        // A one-letter scheme is a Windows drive such as C:, so that name counts as a plain path
        // and gets the suffix at its end. A URL ending in a.7z?v=1 comes back ending in
        // a.7z.sha1?v=1.
        if (url.scheme().size() > 1 && url.hasQuery()) {
            const int query = name.indexOf(QLatin1Char('?'));
            if (query >= 0)
                return QString(name).insert(query, Sha1Suffix);
        }
    }
    return name + Sha1Suffix;
}

FileDownloader::FileDownloader(const QString &scheme, QObject *parent)
    : QObject(parent)
    , d_ptr(std::make_unique<FileDownloaderPrivate>(scheme))
{
    // The queued call in download() stores its argument until it is delivered, which Qt can do
    // only for types known to its meta-type system.
    qRegisterMetaType<LumoUpdater::FileDownloader::DownloadType>();
    qRegisterMetaType<Tavlo::JobError>("Tavlo::JobError");

    Q_D(FileDownloader);
    d->m_chunkSize = chunkSizeFromEnvironment();
    connect(&d->m_shaWatcher, &QFutureWatcherBase::finished,
            this, &FileDownloader::shaDownloadTaskFinished);
    connect(&d->m_archiveWatcher, &QFutureWatcherBase::finished,
            this, &FileDownloader::archiveDownloadTaskFinished);
    // Each archive whose checksum matches is registered as soon as it is in,
    // so that its extraction need not wait for the rest of the batch.
    connect(&d->m_archiveWatcher, &QFutureWatcherBase::resultsReadyAt,
            this, &FileDownloader::registerVerifiedArchives);
    // A task's start would undo a hold set before it; it is held once started.
    for (QFutureWatcher<Tavlo::FileTaskResult> *watcher : { &d->m_shaWatcher, &d->m_archiveWatcher }) {
        connect(watcher, &QFutureWatcherBase::started, this, [this, watcher] {
            if (d_func()->m_held)
                watcher->future().setSuspended(true);
        });
    }
}

FileDownloader::~FileDownloader() = default;

// The provider is not owned and must stay alive while it is set. Without one, a proxy that asks
// for a login ends the download.
void FileDownloader::setProxyCredentialsProvider(ProxyCredentialsProvider *provider)
{
    d_func()->m_credentials = provider;
}

QString FileDownloader::scheme() const
{
    return d_func()->m_scheme;
}

void FileDownloader::setScheme(const QString &scheme)
{
    d_func()->m_scheme = scheme;
}

// The caller owns the returned clone; null means that no factory is set.
FileDownloaderProxyFactory *FileDownloader::proxyFactory() const
{
    Q_D(const FileDownloader);
    return d->m_proxyFactory ? d->m_proxyFactory->clone() : nullptr;
}

// Takes ownership and deletes the factory set before; null just removes it.
void FileDownloader::setProxyFactory(FileDownloaderProxyFactory *factory)
{
    d_func()->m_proxyFactory.reset(factory);
}

void FileDownloader::addFileItem(const Tavlo::FileTaskItem &item)
{
    d_func()->m_pendingItems.append(item);
}

// Replaces the whole pending list, whereas addFileItem appends to it.
void FileDownloader::addFileItems(const QList<Tavlo::FileTaskItem> &items)
{
    d_func()->m_pendingItems = items;
}

QList<Tavlo::FileTaskItem> FileDownloader::fileItems() const
{
    return d_func()->m_pendingItems;
}

void FileDownloader::resetFileItems()
{
    d_func()->m_pendingItems.clear();
}

// Takes the items off the list, so whoever needs a chunk again must put it back, as
// handleAuthenticationRequest does. With 250 items and a chunk size of 100, successive calls give
// 100, 100, 50 and then no items; the empty list is what ends a pass in createChunkTask.
QList<Tavlo::FileTaskItem> FileDownloader::fileItemsInChunks()
{
    Q_D(FileDownloader);
    const qsizetype count = qMin<qsizetype>(d->m_chunkSize, d->m_pendingItems.size());
    const QList<Tavlo::FileTaskItem> chunk = d->m_pendingItems.first(count);
    if (!chunk.isEmpty())
        d->m_pendingItems.remove(0, count);
    return chunk;
}

// Returns before anything starts: the slot runs from the event loop of the downloader's thread. It
// is looked up by name, so the argument's type is spelled out in full as in the slot's
// declaration.
void FileDownloader::download(DownloadType type)
{
    QMetaObject::invokeMethod(this, "doDownload", Qt::QueuedConnection,
                              Q_ARG(LumoUpdater::FileDownloader::DownloadType, type));
}

quint64 FileDownloader::bytesReceived() const
{
    return d_func()->m_bytesReceived;
}

bool FileDownloader::isDownloadAborted() const
{
    return d_func()->m_aborted;
}

bool FileDownloader::dataDownloded() const
{
    return d_func()->m_dataDownloaded;
}

bool FileDownloader::sha1Downloded() const
{
    return d_func()->m_sha1Downloaded;
}

void FileDownloader::setDataDownloded(bool downloaded)
{
    d_func()->m_dataDownloaded = downloaded;
}

void FileDownloader::setSha1Downloded(bool downloaded)
{
    d_func()->m_sha1Downloaded = downloaded;
}

// A task counts its own chunk only, so the bytes of the finished chunks are added. If those came
// to 500 and the running task reports 20, the total is 520.
void FileDownloader::setProgress(quint64 value)
{
    Q_D(FileDownloader);
    d->m_bytesReceived = d->m_finishedChunkBytes + value;
    emit setProcessedAmount();
}

void FileDownloader::setDownloadCompleted()
{
    setDataDownloded(true);
    emit downloadCompleted(scheme());
}

// Once the flag is set, createChunkTask hands out no further chunk, so the passes cannot go on by
// themselves.
void FileDownloader::setDownloadAborted(Tavlo::JobError error, const QString &text)
{
    d_func()->m_aborted = true;
    emit downloadAborted(error, text);
}

void FileDownloader::resetTasks()
{
    Q_D(FileDownloader);
    for (QFutureWatcher<Tavlo::FileTaskResult> *watcher : { &d->m_shaWatcher, &d->m_archiveWatcher }) {
        try {
            QFuture<Tavlo::FileTaskResult> future = watcher->future();
            // Cancelling is only a request to the task; the wait then blocks this thread until a
            // running one has really ended.
            future.cancel();
            future.waitForFinished();
        } catch (...) {
            // The task's failure is of no interest once it was stopped.
        }
    }
}

void FileDownloader::setHeld(bool held)
{
    Q_D(FileDownloader);
    // Kept for tasks that are not started yet: the loop below skips them, and the handler of the
    // started signal reads this flag to suspend them.
    d->m_held = held;
    for (QFutureWatcher<Tavlo::FileTaskResult> *watcher : { &d->m_shaWatcher, &d->m_archiveWatcher }) {
        QFuture<Tavlo::FileTaskResult> future = watcher->future();
        if (future.isStarted() && !future.isFinished() && !future.isCanceled())
            future.setSuspended(held);
    }
}

void FileDownloader::startTask(Tavlo::AbstractFileTask *task, DownloadType type)
{
    Q_D(FileDownloader);
    // The last owner may be the pool thread; the task belongs to this thread.
    const std::shared_ptr<Tavlo::AbstractFileTask> owner(task, [](QObject *object) {
        object->deleteLater();
    });
    // Copies of the interface share one state, so the watcher, m_archiveInterface and the pool's
    // lambda all see the same results.
    QFutureInterface<Tavlo::FileTaskResult> fi;
    if (type == Archive) {
        d->m_archiveTask = owner;
        d->m_archiveInterface = fi;
        d->m_archiveWatcher.setFuture(fi.future());
    } else {
        d->m_shaTask = owner;
        d->m_shaChunk = task->taskItems();
        d->m_shaWatcher.setFuture(fi.future());
    }

    QThreadPool::globalInstance()->start([owner, fi]() mutable {
        try {
            owner->doTask(fi);
        } catch (const QException &e) {
            Tavlo::ResultLock::reportException(fi, e);
        } catch (...) {
            Tavlo::ResultLock::reportException(fi, QUnhandledException(std::current_exception()));
        }
        // Reported after success and failure alike, since the watcher's finished signal is what
        // moves the download to its next step.
        fi.reportFinished();
    });
}

void FileDownloader::shaDownloadTaskFinished()
{
    abortOnFailure([this] {
        // The inner catch gets a login request before abortOnFailure can treat it as a plain
        // failure; what the handler itself throws still ends up there.
        try {
            handleShaTaskFinished();
        } catch (const Tavlo::AuthenticationRequiredException &e) {
            handleAuthenticationRequest(e);
        }
    });
}

void FileDownloader::handleAuthenticationRequest(const Tavlo::AuthenticationRequiredException &e)
{
    Q_D(FileDownloader);
    qCWarning(Tavlo::lcInstallerInstallLog).noquote() << e.message();
    if (e.type() != Tavlo::AuthenticationRequiredException::Proxy || !d->m_credentials) {
        // Nobody here can answer the request; the caller must not wait for ever.
        setDownloadAborted(Tavlo::TransferFailure, e.message());
    } else if (d->m_credentials->askProxyCredentials(e.proxy())) {
        // The next tasks ask the proxy with the credentials just given.
        setProxyFactory(d->m_credentials->credentialedProxyFactory());
        // The failed chunk's items were taken off the pending items; ask for them first.
        d->m_pendingItems = d->m_shaChunk + d->m_pendingItems;
        // The failed chunk added nothing to m_shaResults, so asking for all of it again gives no
        // duplicates. If the second chunk of 250 items failed, 50 were pending and now 150 are.
        doDownload(Sha1);
    } else {
        // The abort comes after the reset, so that the flag it sets is the one that remains.
        reset();
        setDownloadAborted(Tavlo::TransferFailure, tr("Missing proxy credentials."));
    }
}

// Turns whatever a step throws into an abort, because an exception must not leave a slot and pass
// through Qt's event loop. Errors that were no QException arrive wrapped as QUnhandledException by
// startTask.
void FileDownloader::abortOnFailure(const std::function<void()> &step)
{
    try {
        step();
    } catch (const Tavlo::TaskException &e) {
        setDownloadAborted(Tavlo::TransferFailure, e.message());
    } catch (const QUnhandledException &e) {
        setDownloadAborted(Tavlo::TransferFailure, QString::fromLatin1(e.what()));
    } catch (...) {
        setDownloadAborted(Tavlo::TransferFailure, tr("Unknown exception during download."));
    }
}

void FileDownloader::handleShaTaskFinished()
{
    Q_D(FileDownloader);
    // Moved out first, so that doDownload can store the next chunk's task in the member. The local
    // owner lets go of the old task on return, even when results() throws.
    const std::shared_ptr<Tavlo::AbstractFileTask> task = std::move(d->m_shaTask);
    // results() rethrows the exception the task reported, and the callers' catch blocks rely on
    // that.
    d->m_shaResults.append(d->m_shaWatcher.future().results());

    // True means that another chunk is under way, and this method runs again when it finishes.
    if (doDownload(Sha1))
        return;

    d->m_pendingItems.clear();
    for (const Tavlo::FileTaskResult &result : qAsConst(d->m_shaResults)) {
        Tavlo::FileTaskItem item = result.value(Tavlo::TaskItemRole).value<Tavlo::FileTaskItem>();
        item.insert(Tavlo::SourceRole, item.source().remove(Sha1Suffix));
        item.insert(Tavlo::TargetRole, item.value(Tavlo::TargetRole).toString().remove(Sha1Suffix));
        d->m_pendingItems.append(item);
    }
    setSha1Downloded(true);
    emit sha1DownloadFinished();
    doDownload(Archive);
}

void FileDownloader::archiveDownloadTaskFinished()
{
    // Here a login request gets no special treatment: whatever the archive step throws ends the
    // download.
    abortOnFailure([this] { handleArchiveTaskFinished(); });
}

bool FileDownloaderPrivate::checksumMatches(const Tavlo::FileTaskResult &result)
{
    const Tavlo::FileTaskItem item = result.value(Tavlo::TaskItemRole).value<Tavlo::FileTaskItem>();
    // The digest is turned into lower-case hex and compared byte for byte, so the expected text
    // must have the same form.
    return result.value(Tavlo::ChecksumRole).toByteArray().toHex()
        == item.value(Tavlo::ChecksumRole).toByteArray();
}

void FileDownloader::registerVerifiedArchives(int begin, int end)
{
    Q_D(FileDownloader);
    if (d->m_aborted)
        return;
    for (int index = begin; index < end; ++index) {
        // The task's threads may fail it meanwhile; its failure is taken
        // when it finishes.
        const std::optional<Tavlo::FileTaskResult> ready
            = Tavlo::ResultLock::readyResult(d->m_archiveInterface, index);
        // Archives left out by this return are not in m_registeredTargets, so
        // handleArchiveTaskFinished still registers them if the task ends well.
        if (!ready)
            return;
        const Tavlo::FileTaskResult &result = *ready;
        if (!FileDownloaderPrivate::checksumMatches(result))
            continue;
        const Tavlo::FileTaskItem item
            = result.value(Tavlo::TaskItemRole).value<Tavlo::FileTaskItem>();
        // Remembered so that handleArchiveTaskFinished does not announce the same archive a second
        // time.
        d->m_registeredTargets.insert(item.value(Tavlo::TargetRole).toString());
        emit registerFile(item);
    }
}

void FileDownloader::handleArchiveTaskFinished()
{
    Q_D(FileDownloader);
    const std::shared_ptr<Tavlo::AbstractFileTask> task = std::move(d->m_archiveTask);
    d->m_archiveResults.append(d->m_archiveWatcher.future().results());
    // From here on the next chunk's progress, which starts anew, is counted on top of these bytes.
    d->m_finishedChunkBytes = d->m_bytesReceived;

    if (doDownload(Archive))
        return;

    QList<Tavlo::FileTaskItem> retries;
    QStringList archives; // the failed archives' names, for the messages
    QStringList failures; // each archive with its component
    for (const Tavlo::FileTaskResult &result : qAsConst(d->m_archiveResults)) {
        Tavlo::FileTaskItem item = result.value(Tavlo::TaskItemRole).value<Tavlo::FileTaskItem>();
        const QByteArray got = result.value(Tavlo::ChecksumRole).toByteArray().toHex();
        const QByteArray expected = item.value(Tavlo::ChecksumRole).toByteArray();
        if (got == expected) {
            // remove() tells whether the target was there: if so, the archive was announced while
            // its batch ran, and the entry has served its purpose.
            if (!d->m_registeredTargets.remove(item.value(Tavlo::TargetRole).toString()))
                emit registerFile(item);
            continue;
        }
        // Named before the item is turned into its checksum file's download.
        const QString source = item.source();
        const QString archive = QFileInfo(item.value(Tavlo::TargetRole).toString()).fileName();
        archives.append(archive);
        const QString component = item.value(Tavlo::ComponentNameRole).toString();
        failures.append(component.isEmpty() ? tr("\"%1\"").arg(archive)
                                            : tr("\"%1\" of component %2").arg(archive, component));
        // The retry begins with the side file, so the expected checksum is fetched anew as well;
        // handleShaTaskFinished strips the suffix again afterwards.
        item.insert(Tavlo::TargetRole,
                    FileDownloaderPrivate::checksumFileName(item.value(Tavlo::TargetRole).toString(), false));
        item.insert(Tavlo::SourceRole, FileDownloaderPrivate::checksumFileName(item.source(), true));
        retries.append(item);
        qCWarning(Tavlo::lcInstallerInstallLog).noquote()
            << tr("Hash verification error while downloading %1. This can be a temporary error, "
                  "retrying download.\n\nExpected: %2 \nDownloaded: %3")
                   .arg(source, QString::fromLatin1(expected), QString::fromLatin1(got));
    }

    if (retries.isEmpty()) {
        setDownloadCompleted();
        return;
    }
    // The counter starts at 3 and covers the whole batch, not each archive: the first two rounds
    // with mismatches leave 2 and 1 and are retried, the third leaves 0 and aborts.
    if (--d->m_retriesLeft <= 0) {
        setDownloadAborted(Tavlo::TransferFailure,
                           tr("Cannot verify Hash of archive %1.").arg(failures.join(QLatin1String(", "))));
        return;
    }

    // Without this the next checksum pass would turn the old results into items too and download
    // the verified archives again.
    d->m_shaResults.clear();
    d->m_archiveResults.clear();
    d->m_pendingItems = retries;
    for (const QString &archive : qAsConst(archives))
        emit retryFileDownload(archive);
    doDownload(Sha1);
}

} // namespace LumoUpdater
