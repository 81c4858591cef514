#include "httpdownloader.h"

#include "downloadfiletask.h"
#include "filedownloaderproxyfactory.h"

namespace LumoUpdater {

HttpDownloader::HttpDownloader(QObject *parent)
    : FileDownloader(QLatin1String("http"), parent)
{}

HttpDownloader *HttpDownloader::clone(QObject *parent) const
{
    return new HttpDownloader(parent);
}

void HttpDownloader::reset()
{
    resetTasks();
}

bool HttpDownloader::doDownload(DownloadType type)
{
    Tavlo::DownloadFileTask *task = createChunkTask<Tavlo::DownloadFileTask>();
    if (!task)
        return false;
    // The task asks the proxy factory of this downloader, with the
    // credentials the core holds so far.
    if (FileDownloaderProxyFactory *factory = proxyFactory())
        task->setProxyFactory(factory);
    connect(task, &Tavlo::DownloadFileTask::networkDisconnected,
            this, &FileDownloader::networkDisconnected);
    setupFileTask(task, type);
    return true;
}

} // namespace LumoUpdater
