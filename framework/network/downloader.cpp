#include "downloadfiletask_p.h"

#include "authenticationrequiredexception.h"
#include "downloadsupport_p.h"
#include "filedownloaderproxyfactory.h"
#include "globals.h"
#include "knowncredentials.h"
#include "metadownloadexception.h"
#include "resultlock.h"
#include "taskexception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QTemporaryFile>
#include <QtNetwork/private/qauthenticator_p.h>

namespace Tavlo {

namespace {

// The most one read takes from a reply: the size of the network layer's own
// blocks.
constexpr qint64 ReadChunkSize = 64 * 1024;
// What one reply may hold before the socket is read no further. The network
// layer reads up to this much at a time into a block it rounds up to a power
// of two: a little under 256 KiB keeps that block at 256 KiB, below the
// allocator's mapping threshold that the installer sets.
constexpr qint64 ReplyReadBufferSize = 256 * 1024 - 64;
// A checksum file is a few dozen bytes; anything larger is not kept in memory.
constexpr qsizetype MaxExpectedChecksumSize = 32768;

// Basic logins travel as they are and may be sent unasked; the other
// schemes answer a challenge of the server and are left to it.
bool isBasicChallenge(const QAuthenticator &authenticator)
{
    const QAuthenticatorPrivate *challenge = QAuthenticatorPrivate::getPrivate(authenticator);
    return challenge && challenge->method == QAuthenticatorPrivate::Basic;
}

bool isChecksumFile(const Data *data)
{
    return data->file && data->file->fileName().endsWith(QLatin1String(".sha1"));
}

// A checksum file's text is the expected checksum of another file; other
// data is hashed by the file's writer.
void addToExpectedChecksum(Data *data, const QByteArray &chunk)
{
    if (!isChecksumFile(data))
        return;
    const QByteArray expected = data->observer->expectedSha1();
    if (expected.size() + chunk.size() <= MaxExpectedChecksumSize)
        data->observer->setExpectedSha1(expected + chunk);
}

// A connection that ended before its answer did: reset, closed early (a body
// shorter than its Content-Length) or lost. The transfer is asked for again.
bool isBrokenConnection(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::RemoteHostClosedError
        || error == QNetworkReply::TemporaryNetworkFailureError
        || error == QNetworkReply::UnknownNetworkError;
}

} // namespace

Downloader::Downloader() = default;

Downloader::~Downloader()
{
    for (auto it = downloads.cbegin(); it != downloads.cend(); ++it) {
        QNetworkReply *reply = it.key();
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
        // The run's event loop is gone, so a later deletion would never happen.
        delete reply;
    }
    stopDownloadDeadlineTimer();
    qDeleteAll(downloads);
    qDeleteAll(waiting);
}

void Downloader::download(QFutureInterface<FileTaskResult> &fi, const QList<FileTaskItem> &taskItems,
                          LumoUpdater::FileDownloaderProxyFactory *proxyFactory, bool inBytes)
{
    ownQueue = std::make_unique<DownloadQueue>(taskItems, 1);
    startRun(fi, taskItems.size());
    download(fi, ownQueue.get(), 0, proxyFactory, inBytes);
}

void Downloader::download(QFutureInterface<FileTaskResult> &fi, DownloadQueue *runQueue, int index,
                          LumoUpdater::FileDownloaderProxyFactory *proxyFactory, bool inBytes)
{
    queue = runQueue;
    queueIndex = index;
    requestsInFlight = queue->requestsEach() > 0 ? queue->requestsEach() : MaxRequestsInFlight;
    futureInterface = &fi;
    progressValueInBytes = inBytes;

    if (proxyFactory)
        networkAccessManager.setProxyFactory(proxyFactory);

    connect(&networkAccessManager, &QNetworkAccessManager::authenticationRequired, this,
            &Downloader::onAuthenticationRequired);
    connect(&networkAccessManager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &Downloader::onProxyAuthenticationRequired);
    if (QNetworkInformation *information = QNetworkInformation::instance()) {
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                &Downloader::onReachabilityChanged);
    }
    connect(&cancelPollTimer, &QTimer::timeout, this, &Downloader::onTimeout);
    connect(&cancelWatcher, &QFutureWatcherBase::canceled, this, &Downloader::onTimeout);
    connect(&cancelWatcher, &QFutureWatcherBase::suspending, this, &Downloader::onHoldChanged);
    connect(&cancelWatcher, &QFutureWatcherBase::resumed, this, &Downloader::onHoldChanged);
    cancelWatcher.setFuture(futureInterface->future());
    // Another downloader's request may free a place at a server this one
    // waits for; queued, since it may come from this thread in the middle
    // of a transfer's end.
    connect(&HostRequestLimits::instance(), &HostRequestLimits::placeFreed, this,
            &Downloader::startPendingDownloads, Qt::QueuedConnection);

    QTimer::singleShot(0, this, &Downloader::doDownload);
}

void Downloader::doDownload()
{
    cancelPollTimer.start(1000);
    runDownloadDeadlineTimer();

    startPendingDownloads();
    // The other downloaders of the run may have taken every item.
    if (allDone() || testCanceled())
        finishRun();
}

bool Downloader::allDone() const
{
    return downloads.isEmpty() && waiting.isEmpty() && !queue->hasPending();
}

bool Downloader::testCanceled() const
{
    return futureInterface->isCanceled();
}

bool Downloader::isHeld() const
{
    return !testCanceled() && (futureInterface->isSuspending() || futureInterface->isSuspended());
}

// Held, the replies keep what arrives in their bounded buffers and the
// network waits; no stall is counted. On resume what came meanwhile is read,
// and the transfers that ended meanwhile are completed.
void Downloader::onHoldChanged()
{
    if (isHeld()) {
        stopDownloadDeadlineTimer();
        return;
    }
    if (testCanceled())
        return;
    runDownloadDeadlineTimer();
    const QList<QNetworkReply *> replies = downloads.keys();
    for (QNetworkReply *reply : replies) {
        if (!downloads.contains(reply))
            continue;
        const QScopedValueRollback<QNetworkReply *> current(replyOfSignal, reply);
        if (reply->bytesAvailable())
            onReadyRead();
        if (finishedWhileHeld.remove(reply) && downloads.contains(reply))
            onFinished();
    }
    startPendingDownloads();
}

void Downloader::finishRun()
{
    if (ended)
        return;
    ended = true;
    flushByteProgress();
    // The last downloader of the run finishes it.
    if (queue->endDownloader())
        futureInterface->reportFinished();
    emit finished();
}

void Downloader::reportException(const QException &exception)
{
    // The main thread may be reading a result that a watcher announced.
    ResultLock::reportException(*futureInterface, exception);
}

QNetworkReply *Downloader::startDownload(const FileTaskItem &item, std::unique_ptr<HostRequestSlot> slot)
{
    const QUrl source(item.source(), QUrl::TolerantMode);
    if (!source.isValid()) {
        reportException(TaskException(tr("Invalid source URL \"%1\": %2")
                                      .arg(displayUrl(source), source.errorString())));
        return nullptr;
    }

    auto *data = new Data(item);
    data->maximumSize = maximumSizeFor(item);
    data->hostSlot = slot ? std::move(slot) : HostRequestLimits::instance().acquire(source);
    QNetworkReply *reply = send(data);
    downloads.insert(reply, data);
    return reply;
}

void Downloader::connectNetworkReply(QNetworkReply *reply)
{
    // The slots are told their reply: sender() searches every connection to
    // this object, and a batch connects thousands of replies.
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        const QScopedValueRollback<QNetworkReply *> current(replyOfSignal, reply);
        onFinished();
    });
    // Without a bound the reply keeps whatever the socket delivers faster
    // than the file takes it; bounded, the network waits for the disk. Over
    // TLS the bound waits until the request is out: set before, it can reach
    // Qt's connection thread while a tunnelled TLS channel is still being set
    // up, and that thread then crashes. Plain HTTP is never tunnelled and is
    // bounded at once: at the first data a fast peer has already delivered
    // the whole body into memory.
    const auto bound = [reply]() {
        if (reply->readBufferSize() == 0)
            reply->setReadBufferSize(ReplyReadBufferSize);
    };
    if (reply->url().scheme() == QLatin1String("http"))
        bound();
    else
        connect(reply, &QNetworkReply::requestSent, this, bound);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, bound]() {
        bound();
        const QScopedValueRollback<QNetworkReply *> current(replyOfSignal, reply);
        onReadyRead();
    });
    connect(reply, &QNetworkReply::errorOccurred, this, [this, reply](QNetworkReply::NetworkError error) {
        const QScopedValueRollback<QNetworkReply *> current(replyOfSignal, reply);
        errorOccurred(error);
    });
    connect(reply, &QNetworkReply::sslErrors, this, [this, reply](const QList<QSslError> &errors) {
        const QScopedValueRollback<QNetworkReply *> current(replyOfSignal, reply);
        onSslErrors(errors);
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        const QScopedValueRollback<QNetworkReply *> current(replyOfSignal, reply);
        onDownloadProgress(received, total);
    });
}

QNetworkReply *Downloader::signalReply() const
{
    return replyOfSignal ? replyOfSignal : qobject_cast<QNetworkReply *>(sender());
}

void Downloader::disconnectNetworkReply(QNetworkReply *reply)
{
    // A reply is connected to this only through connectNetworkReply().
    disconnect(reply, nullptr, this, nullptr);
}

bool Downloader::queueChunk(Data *data, const QByteArray &chunk)
{
    if (data->writer->hasFailed()) {
        reportWriteError(data);
        return false;
    }
    data->fileSize += chunk.size();
    if (!data->writer->append(chunk))
        data->waitingForWriter = true;
    return true;
}

bool Downloader::settleWrites(Data *data)
{
    if (!data->writer || data->writer->wait())
        return true;
    reportWriteError(data);
    return false;
}

void Downloader::reportWriteError(Data *data)
{
    reportException(TaskException(tr("Writing to file \"%1\" failed: %2")
        .arg(QDir::toNativeSeparators(data->file->fileName()), data->writer->errorString())));
}

// The writer of a transfer has room again: what its reply holds is read.
void Downloader::resumeReading(const Data *data)
{
    for (auto it = downloads.cbegin(); it != downloads.cend(); ++it) {
        if (it.value() != data)
            continue;
        it.value()->waitingForWriter = false;
        const QScopedValueRollback<QNetworkReply *> current(replyOfSignal, it.key());
        onReadyRead();
        return;
    }
}

bool Downloader::openTarget(Data *data)
{
    const QString target = data->taskItem.value(TargetRole).toString();
    if (target.isEmpty()) {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath()
                                                      + QLatin1String("/tavlo-XXXXXX"));
        file->setAutoRemove(false);
        if (!file->open()) {
            reportException(TaskException(tr("Cannot open file \"%1\" for writing: %2")
                .arg(QDir::toNativeSeparators(file->fileName()), file->errorString())));
            return false;
        }
        data->file = std::move(file);
    } else {
        auto file = std::make_unique<QFile>(target);
        if (file->exists() && !QFileInfo(target).isFile()) {
            reportException(TaskException(tr("Target file \"%1\" already exists but is not a file.")
                                          .arg(target)));
            return false;
        }
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            reportException(TaskException(tr("Cannot open file \"%1\" for writing: %2")
                .arg(QDir::toNativeSeparators(target), file->errorString())));
            return false;
        }
        data->file = std::move(file);
    }
    data->fileSize = 0;
    data->writer = std::make_unique<TransferWriter>(data->file.get(),
                                                    isChecksumFile(data) ? nullptr : data->observer.get());
    // A body that may not exceed a checksum file's bound is written here:
    // the round trip to the writers' pool would cost more than the write.
    data->writer->setWritingInPlace(data->maximumSize > 0 && data->maximumSize <= MaxChecksumFileSize);
    connect(data->writer.get(), &TransferWriter::spaceAvailable, this,
            [this, data] { resumeReading(data); });
    return true;
}

void Downloader::onReadyRead()
{
    QNetworkReply *reply = signalReply();
    if (!reply || isHeld())
        return;
    Data *data = downloads.value(reply);
    if (!data)
        return;
    // A busy server's page is no part of the file.
    if (isRefusal(reply)) {
        reply->skip(reply->bytesAvailable());
        return;
    }

    if (!data->file && !openTarget(data))
        return;

    if (!data->file->isOpen()) {
        reportException(TaskException(tr("File \"%1\" not open for writing: %2")
            .arg(QDir::toNativeSeparators(data->file->fileName()), data->file->errorString())));
        return;
    }

    if (data->rangeRequested) {
        data->rangeRequested = false;
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            qCDebug(lcServer) << "Download was resumed. Server does not support Range requests for"
                              << QUrl(data->taskItem.source(), QUrl::TolerantMode).fileName()
                              << "- restarting download the file from beginning.";
            restartFromZero(data);
        }
    }

    const bool redirected = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
    if (!redirected && !data->replyChecked) {
        data->replyChecked = true;
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length >= 0) {
            data->announcedSize = data->fileSize + length;
            if (failIfTooLarge(reply, data, length))
                return;
        }
    }
    // The reply's data goes to the file's writer; while the writer's queue
    // is full the reply is left alone, its bounded buffer fills and the
    // network waits.
    while (!data->waitingForWriter && reply->bytesAvailable()) {
        QByteArray chunk(qMin(reply->bytesAvailable(), ReadChunkSize), Qt::Uninitialized);
        const qint64 read = reply->read(chunk.data(), chunk.size());
        if (read <= 0)
            break;
        chunk.truncate(read);
        if (!redirected && failIfTooLarge(reply, data, read))
            return;
        if (!queueChunk(data, chunk))
            return;
        data->observer->addSample(read);
        data->observer->addBytesTransfered(read);
        addToExpectedChecksum(data, chunk);

        if (redirected)
            continue;
        if (progressValueInBytes) {
            reportByteProgress();
        } else {
            // The future keeps a pair only when the value rises, so the text
            // reaches watchers once per percent, not once per chunk; it is
            // made only then.
            const int value = int(qint64(finishedCount) * 100 / queue->itemCount());
            if (value > futureInterface->progressValue())
                futureInterface->setProgressValueAndText(value, data->observer->progressText());
        }
    }
}

// Every chunk counts, but watchers hear of it a few times a second: one
// signal per chunk would cost the receiving thread more than the data.
void Downloader::reportByteProgress()
{
    if (lastByteProgress.isValid() && !lastByteProgress.hasExpired(ByteProgressInterval)) {
        if (!byteProgressTimer.isActive())
            byteProgressTimer.start(ByteProgressInterval - int(lastByteProgress.elapsed()), this);
        return;
    }
    byteProgressTimer.stop();
    lastByteProgress.start();
    emitByteProgress();
}

void Downloader::flushByteProgress()
{
    if (!byteProgressTimer.isActive())
        return;
    byteProgressTimer.stop();
    lastByteProgress.start();
    emitByteProgress();
}

// The run's total: the receiver gets the totals of all downloaders in the
// order they were made.
void Downloader::emitByteProgress()
{
    QMutexLocker lock(queue->progressMutex());
    emit progressChanged(queue->updateBytes(queueIndex, totalBytesTransfered()));
}

quint64 Downloader::totalBytesTransfered() const
{
    quint64 total = retiredBytes;
    for (const Data *data : downloads)
        total += quint64(qMax<qint64>(0, data->observer->bytesTransfered()));
    return total;
}

void Downloader::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    QNetworkReply *reply = signalReply();
    if (Data *data = downloads.value(reply)) {
        if (isDownloadResumed()) {
            // A ranged reply reports only the remainder.
            data->observer->setBytesToTransfer(bytesTotal
                                               + data->observer->totalBytesDownloadedBeforeResume());
        } else {
            data->observer->setBytesToTransfer(bytesTotal);
            data->observer->setBytesTransfered(bytesReceived);
        }
    }
    lastProgress.start();
    if (!downloadDeadlineTimer.isActive())
        runDownloadDeadlineTimer();
}

void Downloader::onFinished()
{
    QNetworkReply *reply = signalReply();
    if (!reply)
        return;
    if (isHeld()) {
        finishedWhileHeld.insert(reply);
        return;
    }
    Data *data = downloads.value(reply);
    if (reply->error() != QNetworkReply::NoError) {
        if (data && isBrokenConnection(reply->error()) && !testCanceled())
            retryBrokenTransfer(reply, data);
        return;
    }
    if (!data)
        return;

    if (data->offeredBasicLogin) {
        data->offeredBasicLogin = false;
        KnownCredentials::instance().accept(reply->url(), data->offeredRealm, data->offeredUser,
                                            data->offeredPassword);
    }
    if (!testCanceled() && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
        redirect(reply, data);
        return;
    }
    // An empty answer sends no data, yet its target must exist afterwards.
    if (!data->file && !openTarget(data))
        return;
    const QString fileName = data->file->fileName();

    if (data->file->isOpen() && reply->bytesAvailable()) {
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty()) {
            if (failIfTooLarge(reply, data, rest.size()))
                return;
            if (!queueChunk(data, rest))
                return;
            data->observer->addBytesTransfered(rest.size());
            addToExpectedChecksum(data, rest);
        }
    }
    // The file and its checksum are complete only when the writer is done.
    if (!settleWrites(data))
        return;
    // The network layer may end a reply whose connection closed early
    // without an error: the file is short of what was announced.
    if (data->announcedSize >= 0 && data->file->pos() < data->announcedSize && !testCanceled()) {
        retryBrokenTransfer(reply, data);
        return;
    }
    data->file->close();

    if (!data->observer->expectedSha1().isEmpty())
        data->taskItem.insert(ChecksumRole, data->observer->expectedSha1());
    data->observer->setDownloadFinished(true);

    FileTaskItem answered = data->taskItem;
    if (data->givenCredentials.isValid())
        answered.insert(AuthenticatorRole, data->givenCredentials);
    FileTaskResult result;
    result.insert(ChecksumRole, data->observer->checkSum());
    result.insert(TargetRole, fileName);
    result.insert(TaskItemRole, QVariant::fromValue(answered));
    futureInterface->reportResult(result);

    emit fileDownloaded(QFileInfo(fileName).fileName(),
                        data->taskItem.value(ComponentNameRole).toString());

    finishedCount = queue->addFinished();
    retire(reply);
    if (testCanceled()) {
        finishRun();
        return;
    }
    startPendingDownloads();
    if (allDone())
        finishRun();
}

// A finished transfer is let go at once: a batch of thousands of small
// files would otherwise hold every reply, with its buffers, to the end.
void Downloader::retire(QNetworkReply *reply)
{
    disconnectNetworkReply(reply);
    finishedWhileHeld.remove(reply);
    const std::unique_ptr<Data> data(downloads.take(reply));
    retiredBytes += quint64(qMax<qint64>(0, data->observer->bytesTransfered()));
    redirects.remove(reply);
    reply->deleteLater();
}

void Downloader::redirect(QNetworkReply *reply, Data *data)
{
    const QUrl from = reply->url();
    const QUrl target = from.resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute)
                                          .toUrl());
    const QList<QUrl> chain = redirects.values(reply);

    // Only to the web, never from a secure to a plain connection, and not
    // without end.
    const QString scheme = target.scheme();
    const bool allowed = (scheme == QLatin1String("https"))
        || (scheme == QLatin1String("http") && from.scheme() != QLatin1String("https"));
    QString error;
    if (chain.contains(target))
        error = tr("Redirect loop detected for \"%1\".").arg(displayUrl(target));
    else if (!allowed)
        error = tr("Redirect from \"%1\" to \"%2\" is not allowed.").arg(displayUrl(from), displayUrl(target));
    else if (chain.size() >= MaxRedirects)
        error = tr("Too many redirects for \"%1\".").arg(displayUrl(target));
    if (data->writer)
        data->writer->discard();
    if (!error.isEmpty()) {
        if (data->file)
            data->file->close();
        reportException(TaskException(error));
        return;
    }

    if (data->file) {
        data->file->close();
        data->file->remove();
    }

    FileTaskItem item = data->taskItem;
    item.insert(SourceRole, target.toString());
    // Credentials were given for the first origin; another host asks anew.
    if (target.host() != from.host() || target.port() != from.port()
        || target.scheme() != from.scheme()) {
        item.insert(AuthenticatorRole, QVariant());
    }

    QNetworkReply *next = startDownload(item);
    if (next) {
        for (const QUrl &url : chain)
            redirects.insert(next, url);
        redirects.insert(next, target);
    }
    redirects.remove(reply);
    downloads.remove(reply);
    delete data;
    reply->deleteLater();
}

void Downloader::errorOccurred(QNetworkReply::NetworkError error)
{
    // Authentication is answered by its own signals; a broken connection is
    // asked for again when its reply ends.
    if (error == QNetworkReply::ProxyAuthenticationRequiredError
        || error == QNetworkReply::AuthenticationRequiredError || isBrokenConnection(error)) {
        return;
    }

    QNetworkReply *reply = signalReply();
    if (reply && deferRefused(reply))
        return;
    if (!reply) {
        stopDownloadDeadlineTimer();
        reportException(TaskException(tr("Unknown network error while downloading \"%1\".")
                                      .arg(int(error))));
        setDownloadResumed(false);
        return;
    }

    const Data *data = downloads.value(reply);
    const QString source = data ? data->taskItem.source() : displayUrl(reply->url());
    if (source.contains(QLatin1String("Updates.xml"), Qt::CaseInsensitive)) {
        qCWarning(lcServer).noquote() << QString::fromLatin1("Network error while downloading '%1': %2.")
                                         .arg(displaySource(source), reply->errorString());
        // The run goes on without this description; its result tells the
        // caller which repository failed and why.
        if (data) {
            FileTaskResult failure;
            failure.insert(TaskItemRole, QVariant::fromValue(data->taskItem));
            failure.insert(ErrorStringRole, reply->errorString());
            futureInterface->reportResult(failure);
        }
        disconnectNetworkReply(reply);
        delete downloads.take(reply);
        redirects.remove(reply);
        reply->deleteLater();
        startPendingDownloads();
        if (allDone())
            finishRun();
        setDownloadResumed(false);
        return;
    }

    // In the resumed state only a connection that broke again is retried;
    // an answer of the server (404, 500, ...) ends the file, so that a run
    // never retries a refused file forever.
    const bool serverAnswered =
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400;
    if (isDownloadResumed() && !serverAnswered) {
        shutDown();
        return;
    }

    stopDownloadDeadlineTimer();
    const QString message = tr("Network error while downloading '%1': %2.")
                                .arg(displaySource(source), reply->errorString());
    if (source.contains(QLatin1String("_meta"), Qt::CaseInsensitive))
        reportException(MetaDownloadException(message));
    else
        reportException(TaskException(message));
    emit finished();
    setDownloadResumed(false);
}

void Downloader::onSslErrors(const QList<QSslError> &sslErrors)
{
    for (const QSslError &error : sslErrors)
        qCWarning(lcServer) << "SSL error:" << error.errorString();
}

void Downloader::onAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    if (!reply || !authenticator)
        return;
    Data *data = downloads.value(reply);
    if (!data)
        return;

    const QAuthenticator given = data->taskItem.value(AuthenticatorRole).value<QAuthenticator>();
    if (!given.user().isEmpty()) {
        authenticator->setUser(given.user());
        authenticator->setPassword(given.password());
        data->offeredBasicLogin = isBasicChallenge(*authenticator);
        data->offeredRealm = authenticator->realm();
        data->offeredUser = given.user();
        data->offeredPassword = given.password();
        // Offered once per transfer: a server that asks again gets nothing.
        data->taskItem.insert(AuthenticatorRole, QVariant());
        return;
    }

    AuthenticationRequiredException e(AuthenticationRequiredException::Server,
        QCoreApplication::translate("AuthenticationRequiredException", "%1 at %2")
            .arg(authenticator->realm(), reply->url().host()));
    data->taskItem.insert(AuthenticatorRole, QVariant::fromValue(*authenticator));
    e.setTaskItem(data->taskItem);
    reportException(e);
}

void Downloader::onProxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *)
{
    AuthenticationRequiredException e(AuthenticationRequiredException::Proxy,
        QCoreApplication::translate("AuthenticationRequiredException",
                                    "Proxy requires authentication."));
    e.setProxy(proxy);
    reportException(e);
}

void Downloader::onTimeout()
{
    if (testCanceled())
        finishRun();
}

} // namespace Tavlo
