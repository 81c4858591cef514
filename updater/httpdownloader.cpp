#include "httpdownloader.h"

#include "downloadfiletask.h"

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
    connect(task, &Tavlo::DownloadFileTask::networkDisconnected,
            this, &FileDownloader::networkDisconnected);
    setupFileTask(task, type);
    return true;
}

} // namespace LumoUpdater
