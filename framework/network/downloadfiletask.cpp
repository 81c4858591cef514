/*
 * Downloads a batch of items through one or more Downloaders that take from one DownloadQueue and
 * report into one future. doTask() hands the task's login to items without one, sizes the queue
 * from the items' declared sizes, starts the future and then runs downloader 0 on its own thread
 * and the others on helper threads. The setters store their values without a lock and the helpers
 * read some of them while they start, so set everything before the run.
 */
#include "downloadfiletask.h"
#include "downloadfiletask_p.h"

#include "downloadsupport_p.h"
#include "filedownloaderproxyfactory.h"

#include <QtCore/QEventLoop>
#include <QtCore/QThread>

#include <algorithm>

namespace Tavlo {

// -- DownloadFileTask

class DownloadFileTaskPrivate
{
public:
    QAuthenticator authenticator;
    std::unique_ptr<LumoUpdater::FileDownloaderProxyFactory> proxyFactory;
    bool progressValueInBytes = false;
    int stallTimeout = 30000;
    int maximumStalls = 5;
};

DownloadFileTask::DownloadFileTask(const QList<FileTaskItem> &items)
    : d_ptr(new DownloadFileTaskPrivate)
{
    setTaskItems(items);
}

DownloadFileTask::~DownloadFileTask() = default;

void DownloadFileTask::setAuthenticator(const QAuthenticator &authenticator)
{
    d_func()->authenticator = authenticator;
}

void DownloadFileTask::setProxyFactory(LumoUpdater::FileDownloaderProxyFactory *factory)
{
    Q_D(DownloadFileTask);
    // Resetting to the pointer already held would delete the factory and keep a dangling pointer
    // to it.
    if (d->proxyFactory.get() != factory)
        d->proxyFactory.reset(factory);
}

void DownloadFileTask::setProgressValueInBytes(bool inBytes)
{
    d_func()->progressValueInBytes = inBytes;
}

void DownloadFileTask::setStallLimits(int timeoutMs, int maximumStalls)
{
    Q_D(DownloadFileTask);
    d->stallTimeout = timeoutMs;
    d->maximumStalls = maximumStalls;
}

bool DownloadFileTask::progressValueInBytes() const
{
    return d_func()->progressValueInBytes;
}

void DownloadFileTask::doTask(QFutureInterface<FileTaskResult> &futureInterface)
{
    Q_D(DownloadFileTask);
    QList<FileTaskItem> items = taskItems();
    if (!d->authenticator.isNull()) {
        for (FileTaskItem &item : items) {
            // An item's own login wins over the task's.
            if (item.value(AuthenticatorRole).value<QAuthenticator>().isNull())
                item.insert(AuthenticatorRole, QVariant::fromValue(d->authenticator));
        }
    }

    DownloadQueue queue(items, Downloader::downloadersFor(items));
    queue.setRequestsEach(Downloader::requestsEachFor(items));
    // The future is started once for the whole run, before any downloader can report into it.
    Downloader::startRun(futureInterface, items.size());
    // The proxy factory is copied here: the helpers' threads must not share it.
    std::vector<std::unique_ptr<LumoUpdater::FileDownloaderProxyFactory>> factories;
    for (int i = 0; i < queue.downloaderCount(); ++i)
        factories.emplace_back(d->proxyFactory ? d->proxyFactory->clone() : nullptr);
    const auto runDownloader = [&](int index) {
        // Loop and downloader are created inside the lambda so that they belong to the thread that
        // runs them.
        QEventLoop loop;
        Downloader downloader;
        downloader.setDownloadDeadlineTimeout(d->stallTimeout);
        downloader.setMaximumStalls(d->maximumStalls);
        connect(&downloader, &Downloader::finished, &loop, &QEventLoop::quit);
        connect(&downloader, &Downloader::progressChanged, this, &DownloadFileTask::progressChanged);
        connect(&downloader, &Downloader::fileDownloaded, this, &DownloadFileTask::fileDownloaded);
        // Every downloader pauses itself; the caller hears of it once.
        if (index == 0) {
            connect(&downloader, &Downloader::networkDisconnected, this,
                    &DownloadFileTask::networkDisconnected);
        }
        // release() gives up the clone, which the downloader takes over; each index runs once, so
        // no factory is handed out twice.
        downloader.download(futureInterface, &queue, index, factories.at(size_t(index)).release(),
                            d->progressValueInBytes);
        loop.exec();
    };
    // The helpers reach the queue and the factories by reference, so they must have ended before
    // these locals go. With a single downloader no thread is created.
    std::vector<std::unique_ptr<QThread>> helpers;
    for (int index = 1; index < queue.downloaderCount(); ++index) {
        helpers.emplace_back(QThread::create(runDownloader, index));
        helpers.back()->start();
    }
    runDownloader(0);
    // The caller finishes the future once this returns: every result must be in.
    for (const std::unique_ptr<QThread> &helper : helpers)
        helper->wait();
}

// -- The downloaders that share a run

namespace {

// A bound of 0 means no bound and rules the batch out. An empty list passes, which
// downloadersFor() still turns into one downloader.
bool smallFilesOnly(const QList<FileTaskItem> &items)
{
    return std::all_of(items.cbegin(), items.cend(), [](const FileTaskItem &item) {
        const quint64 bound = maximumSizeFor(item);
        return bound > 0 && bound <= Downloader::MaxChecksumFileSize;
    });
}

// Archives whose descriptions declare sizes large enough that a request's
// round trip between two transfers costs nothing next to the body; many
// small files of unknown size (meta archives) keep one manager's queue.
bool largeArchivesOnly(const QList<FileTaskItem> &items)
{
    quint64 declared = 0;
    for (const FileTaskItem &item : items) {
        bool ok = false;
        const quint64 bound = item.value(MaximumSizeRole).toULongLong(&ok);
        if (!ok || bound == 0)
            return false;
        declared += bound;
    }
    // The average decides, not each file: one archive of 1 MiB and three of 10 KiB average 269824
    // bytes and pass the 262144 limit. The empty check also keeps the division from a zero count.
    return !items.isEmpty() && declared / quint64(items.size()) >= Downloader::MinimumSharedArchiveSize;
}

} // namespace

int Downloader::downloadersFor(const QList<FileTaskItem> &items)
{
    const bool small = smallFilesOnly(items);
    if (!small && !largeArchivesOnly(items))
        return 1;
    const int most = small ? MaxSmallFileDownloaders : MaxArchiveDownloaders;
    const qsizetype threads = qBound(1, QThread::idealThreadCount(), most);
    const int perDownloader = small ? SmallFilesPerDownloader : ArchivesPerDownloader;
    // The division rounds down and the lower bound lifts 0 to 1. On four cores, 20 small files
    // give 20 / 6 = 3 downloaders, and 40 give 6, cut to 4.
    return int(qBound<qsizetype>(1, items.size() / perDownloader, threads));
}

qsizetype Downloader::requestsEachFor(const QList<FileTaskItem> &items)
{
    // A lone downloader keeps the full 64 places even for small files: 11 of them run that way,
    // while 12 on two cores get two downloaders with two requests each.
    if (downloadersFor(items) <= 1)
        return MaxRequestsInFlight;
    return smallFilesOnly(items) ? SmallFileRequestsInFlight : ArchiveRequestsInFlight;
}

void Downloader::startRun(QFutureInterface<FileTaskResult> &fi, qsizetype itemCount)
{
    fi.reportStarted();
    fi.setExpectedResultCount(int(itemCount));
    // Without a range the future would count results as progress.
    fi.setProgressRange(0, 100);
}

} // namespace Tavlo
