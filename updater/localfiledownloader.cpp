#include "localfiledownloader.h"

#include "copyfiletask.h"

namespace LumoUpdater {

LocalFileDownloader::LocalFileDownloader(QObject *parent)
    : FileDownloader(QLatin1String("file"), parent)
{}

LocalFileDownloader *LocalFileDownloader::clone(QObject *parent) const
{
    return new LocalFileDownloader(parent);
}

void LocalFileDownloader::reset()
{
    resetTasks();
}

bool LocalFileDownloader::doDownload(DownloadType type)
{
    if (isDownloadAborted())
        return false;
    const QList<Tavlo::FileTaskItem> chunk = fileItemsInChunks();
    if (chunk.isEmpty())
        return false;
    setupFileTask(new Tavlo::CopyFileTask(chunk), type);
    return true;
}

} // namespace LumoUpdater
