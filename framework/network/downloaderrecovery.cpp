#include "downloadfiletask_p.h"

#include "downloadsupport_p.h"
#include "globals.h"
#include "taskexception.h"

#include <QtCore/QTimerEvent>

namespace Tavlo {

void Downloader::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == byteProgressTimer.timerId()) {
        flushByteProgress();
        return;
    }
    if (event->timerId() == retryTimer.timerId()) {
        retryTimer.stop();
        startPendingDownloads();
        return;
    }
    if (event->timerId() != downloadDeadlineTimer.timerId())
        return;
    // Files that wait for their server make no progress of their own.
    if (downloads.isEmpty()) {
        runDownloadDeadlineTimer();
        return;
    }
    // A held run waits for its caller, not for the server.
    if (isHeld()) {
        stopDownloadDeadlineTimer();
        return;
    }
    // Progress since the timer started moves the deadline on.
    if (lastProgress.isValid() && !lastProgress.hasExpired(downloadDeadlineTimeout)) {
        downloadDeadlineTimer.start(downloadDeadlineTimeout - int(lastProgress.elapsed()), this);
        return;
    }
    // Each stall counts against every file still open; past the bound the
    // run fails instead of asking again without end.
    for (Data *data : std::as_const(downloads)) {
        if (data->observer->downloadFinished())
            continue;
        if (++data->stalls >= maximumStalls) {
            failRun(tr("Download of \"%1\" failed: no data arrived within %2 seconds, %3 times.")
                .arg(displaySource(data->taskItem.source()),
                     QString::number(downloadDeadlineTimeout / 1000.0), QString::number(data->stalls)));
            return;
        }
    }
    shutDown();
    resumeDownload();
}

bool Downloader::failIfTooLarge(QNetworkReply *reply, Data *data, qint64 incoming)
{
    if (data->maximumSize == 0 || !data->file)
        return false;
    const quint64 total = quint64(qMax<qint64>(0, data->fileSize)) + quint64(qMax<qint64>(0, incoming));
    if (total <= data->maximumSize)
        return false;
    Q_UNUSED(reply)
    failRun(tr("Download of \"%1\" stopped: it is larger than the %2 bytes its description allows.")
        .arg(displaySource(data->taskItem.source()), QString::number(data->maximumSize)));
    return true;
}

void Downloader::failRun(const QString &message)
{
    stopDownloadDeadlineTimer();
    for (auto it = downloads.cbegin(); it != downloads.cend(); ++it) {
        disconnectNetworkReply(it.key());
        if (!it.key()->isFinished())
            it.key()->abort();
        // What was written of a file that failed is no result.
        Data *data = it.value();
        if (data->file && !data->observer->downloadFinished()) {
            data->writer->discard();
            data->file->close();
            data->file->remove();
        }
    }
    for (Data *data : std::as_const(waiting)) {
        if (data->file) {
            data->writer->discard();
            data->file->close();
            data->file->remove();
        }
    }
    reportException(TaskException(message));
    emit finished();
    setDownloadResumed(false);
}

void Downloader::runDownloadDeadlineTimer()
{
    stopDownloadDeadlineTimer();
    downloadDeadlineTimer.start(downloadDeadlineTimeout, this);
}

void Downloader::stopDownloadDeadlineTimer()
{
    downloadDeadlineTimer.stop();
}

void Downloader::shutDown()
{
    for (auto it = downloads.cbegin(); it != downloads.cend(); ++it) {
        if (!it.value()->observer->downloadFinished())
            disconnectNetworkReply(it.key());
    }
}

void Downloader::restartFromZero(Data *data)
{
    if (data->file) {
        data->writer->wait();
        data->file->seek(0);
        data->file->resize(0);
        data->fileSize = 0;
    }
    FileTaskObserver *observer = data->observer.get();
    observer->resetCheckSumData();
    observer->setExpectedSha1(QByteArray());
    observer->setBytesTransfered(0);
    observer->setBytesToTransfer(0);
    observer->updateBytesDownloadedBeforeResume(-observer->bytesDownloadedBeforeResume());
    observer->updateTotalBytesDownloadedBeforeResume();
}

void Downloader::resumeDownload()
{
    QHash<QNetworkReply *, Data *> resumed;
    for (auto it = downloads.begin(); it != downloads.end();) {
        Data *data = it.value();
        if (data->observer->downloadFinished()) {
            ++it;
            continue;
        }
        QNetworkReply *reply = requestAgain(it.key(), data);
        it = downloads.erase(it);
        resumed.insert(reply, data);
    }
    downloads.insert(resumed);
    setDownloadResumed(true);
    runDownloadDeadlineTimer();
}

// A reset or a body shorter than announced is known when the reply ends:
// the rest is asked for at once rather than when the deadline runs out. The
// deadline still runs for a server that then goes silent.
void Downloader::retryBrokenTransfer(QNetworkReply *reply, Data *data)
{
    if (++data->breaks >= maximumStalls) {
        failRun(tr("Download of \"%1\" failed: the connection broke %2 times.")
            .arg(displaySource(data->taskItem.source()), QString::number(data->breaks)));
        return;
    }
    qCDebug(lcServer).noquote() << "Connection broke while downloading"
        << displaySource(data->taskItem.source()) << "- requesting it again:" << reply->errorString();
    disconnectNetworkReply(reply);
    downloads.remove(reply);
    downloads.insert(requestAgain(reply, data), data);
    setDownloadResumed(true);
    runDownloadDeadlineTimer();
}

// The transfer's next request in place of old, which is let go.
QNetworkReply *Downloader::requestAgain(QNetworkReply *old, Data *data)
{
    QNetworkReply *reply = send(data);
    const QList<QUrl> chain = redirects.values(old);
    for (const QUrl &url : chain)
        redirects.insert(reply, url);
    redirects.remove(old);
    old->deleteLater();
    return reply;
}

// From where the file stands when its size is known, else from the start.
QNetworkReply *Downloader::send(Data *data)
{
    data->rangeRequested = false;
    QNetworkRequest request = requestFor(QUrl(data->taskItem.source(), QUrl::TolerantMode));

    FileTaskObserver *observer = data->observer.get();
    // What is on disk decides where to go on, not what was counted.
    if (data->writer)
        data->writer->wait();
    const qint64 transferred = data->file ? data->file->pos() : 0;
    data->fileSize = transferred;
    data->waitingForWriter = false;
    data->replyChecked = false;
    if (transferred > 0 && transferred < data->announcedSize) {
        request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(transferred) + '-');
        data->rangeRequested = true;
        observer->updateBytesDownloadedBeforeResume(transferred
                                                    - observer->bytesDownloadedBeforeResume());
        observer->updateTotalBytesDownloadedBeforeResume();
    } else if (transferred > 0) {
        // Size unknown or already complete: never append to it.
        restartFromZero(data);
    } else {
        observer->updateBytesDownloadedBeforeResume(-observer->bytesDownloadedBeforeResume());
        observer->updateTotalBytesDownloadedBeforeResume();
    }

    QNetworkReply *reply = networkAccessManager.get(request);
    connectNetworkReply(reply);
    return reply;
}

void Downloader::onReachabilityChanged(QNetworkInformation::Reachability newReachability)
{
    switch (newReachability) {
    case QNetworkInformation::Reachability::Disconnected:
        shutDown();
        setDownloadPaused(true);
        setDownloadResumed(false);
        stopDownloadDeadlineTimer();
        emit networkDisconnected();
        break;
    case QNetworkInformation::Reachability::Online:
        if (isDownloadPaused()) {
            setDownloadPaused(false);
            resumeDownload();
        }
        break;
    default:
        break;
    }
}

} // namespace Tavlo
