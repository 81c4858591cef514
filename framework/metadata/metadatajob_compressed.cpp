// The run over compressed repositories: local archives that hold a whole
// repository are unpacked into temporary directories, each directory is
// tested as a repository, and the run goes on like a plain one with the
// descriptions of those that passed.

#include "metadatajob.h"

#include "fileutils.h"
#include "globals.h"
#include "joberror.h"
#include "abstractmetadatacore.h"
#include "settings.h"
#include "testrepository.h"
#include "unziparchiveexception.h"
#include "unziparchivetask.h"

#include <QtCore/QTemporaryDir>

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

QString noTemporaryDirectoryText()
{
    return MetadataJob::tr("Cannot create unique temporary directory.");
}

} // namespace

void MetadataJob::startCompressedRun()
{
    resetCompressedFetch();
    m_compressedTestError = NoError;
    m_compressedTestErrorString.clear();
    m_unpackingRepositories = true;

    Settings &settings = m_core->settings();
    bool found = false;
    const QSet<Repository> temporaries = settings.temporaryRepositories();
    for (const Repository &repository : temporaries) {
        if (!repository.isCompressed() || !repository.isEnabled())
            continue;
        found = true;
        startUnzipRepositoryTask(repository);
        // Unpacked once: the unpacked copy stands in for it from now on.
        QSet<Repository> current = settings.temporaryRepositories();
        if (current.remove(repository)) {
            Repository disabled = repository;
            disabled.setEnabled(false);
            current.insert(disabled);
            settings.setTemporaryRepositories(current, true);
        }
    }
    if (!found) {
        m_unpackingRepositories = false;
        emitFinished();
        return;
    }

    setTotalAmount(0);
    emit infoMessage(this, tr("Unpacking compressed repositories. This may take a while..."));
    // Nothing will report back: the owner would wait forever.
    if (m_unzipRepositoryTasks.isEmpty()) {
        m_unpackingRepositories = false;
        emitFinishedWithError(TransferFailure, noTemporaryDirectoryText());
    }
}

void MetadataJob::resetCompressedFetch()
{
    setError(0);
    setErrorString(QString());
    try {
        releaseUnzipTasks();
        // An unpack that outlived its run may have written its directory
        // again after the run's reset deleted it.
        for (QObject *task : std::as_const(m_unzipRepositoryTasks))
            m_tempDirDeleter.add(static_cast<UnzipArchiveTask *>(task)->targetDirectory());
        cancelAndRelease(m_unzipRepositoryTasks);
    } catch (...) {
        // Releasing what is left of an earlier run must not fail this one.
    }
}

void MetadataJob::releaseUnzipTasks()
{
    for (QFutureWatcher<void> *watcher : m_unzipTasks.keys())
        watcher->disconnect(this);
    cancelAndRelease(m_unzipTasks);
}

void MetadataJob::startUnzipRepositoryTask(const Repository &repository)
{
    QTemporaryDir directory(QDir::tempPath() + QLatin1String("/compressedRepo-XXXXXX"));
    if (!directory.isValid()) {
        qCWarning(lcInstallerInstallLog) << "Cannot create unique temporary directory.";
        return;
    }
    directory.setAutoRemove(false);
    m_tempDirDeleter.add(directory.path());

    auto *task = new UnzipArchiveTask(repository.url().toLocalFile(), directory.path());
    task->setRemoveArchive(false);
    task->setStoreChecksums(false);
    auto *watcher = new QFutureWatcher<void>();
    m_unzipRepositoryTasks.insert(watcher, task);
    connect(watcher, &QFutureWatcherBase::finished, this, &MetadataJob::unzipRepositoryTaskFinished);
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this, &MetadataJob::progressChanged);
    watcher->setFuture(runTask<void>(task));
}

// The repository test runs its own event loop, so the other unpack watchers
// report while it runs and this slot is entered again. Every call settles its
// own task only; the run is decided by the call that settles the last one.
void MetadataJob::unzipRepositoryTaskFinished()
{
    auto *watcher = static_cast<QFutureWatcher<void> *>(sender());
    const auto releaseTask = [this, watcher]() {
        delete m_unzipRepositoryTasks.take(watcher);
        watcher->deleteLater();
    };
    // The run ended (canceled, or another archive failed to unpack) while
    // this one was unpacked or tested: its directory is of no use.
    const auto discardTask = [this, watcher, &releaseTask]() {
        if (auto *task = static_cast<UnzipArchiveTask *>(m_unzipRepositoryTasks.value(watcher))) {
            m_tempDirDeleter.add(task->targetDirectory());
            m_tempDirDeleter.releaseAndDelete(task->targetDirectory());
        }
        releaseTask();
    };
    if (!m_unpackingRepositories) {
        discardTask();
        return;
    }

    try {
        watcher->waitForFinished(); // rethrows what the task reported
        auto *task = static_cast<UnzipArchiveTask *>(m_unzipRepositoryTasks.value(watcher));
        if (task) {
            Repository unpacked(QUrl::fromLocalFile(task->targetDirectory()), false, true);
            const QString source = unpacked.url().toString() + QLatin1String("/Updates.xml");

            TestRepository test(m_core);
            test.setRepository(unpacked);
            m_repositoryTests.append(&test);
            test.start();
            test.waitForFinished();
            m_repositoryTests.removeOne(&test);
            if (!m_unpackingRepositories) {
                discardTask();
                return;
            }

            if (test.error() != NoError) {
                if (m_compressedTestError == NoError) {
                    m_compressedTestError = test.error();
                    m_compressedTestErrorString = test.errorString();
                }
                Settings &settings = m_core->settings();
                QSet<Repository> temporaries = settings.temporaryRepositories();
                for (auto it = temporaries.begin(); it != temporaries.end();) {
                    if (it->url().toLocalFile() == task->archivePath())
                        it = temporaries.erase(it);
                    else
                        ++it;
                }
                settings.setTemporaryRepositories(temporaries, false);
            } else {
                const QDir directory = generateTemporaryDirectory(QStringLiteral("remoterepo-"));
                if (directory.exists()) {
                    m_tempDirDeleter.add(directory.path());
                    FileTaskItem item(source, directory.filePath(QStringLiteral("Updates.xml")));
                    item.insert(FirstUserRole, QVariant::fromValue(unpacked));
                    m_updatesXmlItems.append(item);
                } else {
                    qCWarning(lcInstallerInstallLog) << "Cannot create unique temporary directory.";
                }
            }
        }
        releaseTask();
        if (!m_unzipRepositoryTasks.isEmpty())
            return;

        m_unpackingRepositories = false;
        if (!m_updatesXmlItems.isEmpty()) {
            // A failed test is not reported while other repositories go on.
            m_taskNumber = 0;
            m_totalTaskCount = int((m_updatesXmlItems.count() + m_downloadableChunkSize - 1)
                                   / m_downloadableChunkSize);
            startXMLTask();
        } else if (m_compressedTestError != NoError) {
            emitFinishedWithError(TransferFailure, m_compressedTestErrorString);
        } else {
            emitFinishedWithError(TransferFailure, noTemporaryDirectoryText());
        }
        return;
    } catch (const UnzipArchiveException &e) {
        finishUnpacking(UnpackError, e.message());
    } catch (const QUnhandledException &e) {
        finishUnpacking(TransferFailure, QString::fromLatin1(e.what()));
    } catch (...) {
        finishUnpacking(TransferFailure, tr("Unknown exception during extracting."));
    }
    releaseTask();
}

// The unpack tasks still running are not stopped; their reports are dropped.
void MetadataJob::finishUnpacking(int error, const QString &errorString)
{
    reset();
    m_unpackingRepositories = false;
    emitFinishedWithError(error, errorString);
}

} // namespace Tavlo
