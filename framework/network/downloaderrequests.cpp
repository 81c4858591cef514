#include "downloadfiletask_p.h"

#include "downloadsupport_p.h"
#include "globals.h"

namespace Tavlo {

// The network access manager serves a few connections per host and queues
// the rest; requests are made as those free up, so that a batch of
// thousands does not hold thousands of waiting replies. A server that
// refused requests gets no more at once than its bound.
void Downloader::startPendingDownloads()
{
    // A held run asks for nothing new; its resume comes back here.
    if (ended || testCanceled() || isHeld())
        return;
    startWaitingTransfers();
    FileTaskItem item;
    while (downloads.size() + waiting.size() < requestsInFlight && queue->takeNext(&item)) {
        const QUrl source(item.source(), QUrl::TolerantMode);
        std::unique_ptr<HostRequestSlot> slot;
        if (source.isValid()) {
            slot = HostRequestLimits::instance().tryAcquire(source);
            if (!slot) {
                auto *data = new Data(item);
                data->maximumSize = maximumSizeFor(item);
                waiting.append(data);
                continue;
            }
        }
        if (!startDownload(item, std::move(slot))) {
            queue->stop();
            break;
        }
    }
}

// Waiting files go once their server has a free place and the wait it
// asked for is over, in the order they came.
void Downloader::startWaitingTransfers()
{
    qint64 nextWait = -1;
    for (auto it = waiting.begin(); it != waiting.end();) {
        Data *data = *it;
        if (!data->retryAt.hasExpired()) {
            const qint64 left = data->retryAt.remainingTime();
            nextWait = nextWait < 0 ? left : qMin(nextWait, left);
            ++it;
            continue;
        }
        std::unique_ptr<HostRequestSlot> slot = HostRequestLimits::instance().tryAcquire(
            QUrl(data->taskItem.source(), QUrl::TolerantMode));
        if (!slot) {
            ++it;
            continue;
        }
        it = waiting.erase(it);
        data->hostSlot = std::move(slot);
        QNetworkReply *reply = send(data);
        for (const QUrl &url : std::as_const(data->redirectChain))
            redirects.insert(reply, url);
        data->redirectChain.clear();
        downloads.insert(reply, data);
    }
    if (nextWait >= 0)
        retryTimer.start(int(qBound<qint64>(1, nextWait, qint64(maximumRetryWaitMs))), this);
    else
        retryTimer.stop();
}

// A server that refuses a request while it serves others of ours is asked
// for fewer at once; the file goes again when a place is free there. A
// refusal of the only request at it ends the run as any error does.
bool Downloader::deferRefused(QNetworkReply *reply)
{
    Data *data = downloads.value(reply);
    if (!data || !data->hostSlot || testCanceled() || !isRefusal(reply)
        || !HostRequestLimits::instance().refuse(*data->hostSlot)) {
        return false;
    }
    const qint64 wait = qBound<qint64>(0, retryAfterMs(reply), qint64(maximumRetryWaitMs));
    qCDebug(lcServer).noquote() << "Server busy while downloading" << displaySource(data->taskItem.source())
        << "(" << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
        << ") - asking again in" << wait << "ms, once a request to it has ended";
    data->retryAt = QDeadlineTimer(wait);
    data->redirectChain = redirects.values(reply);
    redirects.remove(reply);
    disconnectNetworkReply(reply);
    downloads.remove(reply);
    finishedWhileHeld.remove(reply);
    data->hostSlot.reset();
    reply->deleteLater();
    waiting.append(data);
    startPendingDownloads();
    return true;
}

} // namespace Tavlo
