// Runs over compressed repositories (local archives holding a whole
// repository). Unpacking them is still to come: a run that finds one ends
// with an error instead of waiting for an unpack that never starts.

#include "metadatajob.h"

#include "joberror.h"
#include "packagemanagercore.h"
#include "settings.h"

namespace Tavlo {

namespace {

void cancelAndRelease(QHash<QFutureWatcher<void> *, QObject *> &tasks)
{
    for (auto it = tasks.cbegin(); it != tasks.cend(); ++it) {
        it.key()->cancel();
        // The task runs on a pool thread until its future ends.
        try {
            it.key()->waitForFinished();
        } catch (...) {
        }
        it.key()->deleteLater();
    }
    for (QObject *task : std::as_const(tasks))
        task->deleteLater();
    tasks.clear();
}

} // namespace

void MetadataJob::finishCompressedRun()
{
    resetCompressedFetch();
    bool found = false;
    const QSet<Repository> temporaries = m_core->settings().temporaryRepositories();
    for (const Repository &repository : temporaries)
        found = found || (repository.isCompressed() && repository.isEnabled());
    if (!found) {
        emitFinished();
        return;
    }
    emitFinishedWithError(TransferFailure, tr("Compressed repositories are not supported yet."));
}

void MetadataJob::resetCompressedFetch()
{
    setError(0);
    setErrorString(QString());
    try {
        cancelAndRelease(m_unzipTasks);
        cancelAndRelease(m_unzipRepositoryTasks);
    } catch (...) {
        // Releasing what is left of an earlier run must not fail this one.
    }
}

void MetadataJob::startUnzipRepositoryTask(const Repository &)
{
}

void MetadataJob::unzipRepositoryTaskFinished()
{
}

} // namespace Tavlo
