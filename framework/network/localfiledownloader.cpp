/*
 * Handles the "file" scheme: doDownload() has the base class create a CopyFileTask and then set it
 * up, and reset() hands the clearing of tasks back to the base class.
 */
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
    Tavlo::CopyFileTask *task = createChunkTask<Tavlo::CopyFileTask>();
    if (!task)
        return false;
    setupFileTask(task, type);
    return true;
}

} // namespace LumoUpdater
