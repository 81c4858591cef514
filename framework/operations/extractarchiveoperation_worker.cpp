/*
 * Does the work of extraction and of its removal away from the calling thread. Worker::run()
 * creates the archive handler, connects it to the Callback, passes on the limits and reports the
 * outcome through a single finished signal, which the Receiver stores and forwards.
 * ExtractCancelState is the one object that other threads may call into while this goes on.
 * WorkerThread goes the other way: it drops paths that lead outside their root, removes files
 * block by block, then directories. Its roots have to be set before the thread starts, because
 * run() reads them without a lock.
 */
#include "extractarchiveoperation_p.h"

#include "abstractarchive.h"
#include "archivefactory.h"
#include "fileutils.h"
#include "globals.h"
#include "loggingutils.h"
#include "protocol.h"
#include "remoteclient.h"
#include "remotefileengine.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>

namespace Tavlo {

void ExtractArchiveOperation::Callback::onCurrentEntryChanged(const QString &path)
{
    // Prepending leaves the newest entry first: a folder reported before its file ends up behind
    // it in the list.
    m_paths.prepend(QDir::toNativeSeparators(path));
}

void ExtractArchiveOperation::Callback::onMovedAside(const QString &path, const QString &backupPath)
{
    m_movedAside.append(qMakePair(path, backupPath));
}

// Maps the entries onto 0.1 to 1.0 and emits only when the rounded percentage rises. One of two
// entries gives 0.1 + 0.9 * 0.5 = 0.55, so 55. Even 10000 entries cause at most 91 signals, for 10
// to 100. A total of 0 is skipped, as the division would have no usable result.
void ExtractArchiveOperation::Callback::onCompletedChanged(quint64 completed, quint64 total)
{
    if (total == 0)
        return;
    const double fraction = 0.1 + 0.9 * double(completed) / double(total);
    const int percentage = int(std::lround(fraction * 100));
    if (percentage > m_lastPercentage) {
        m_lastPercentage = percentage;
        emit progressChanged(fraction);
    }
}

void ExtractArchiveOperation::Receiver::workerFinished(bool success, const QString &errorString)
{
    // Both values are stored before the signal, so a slot connected to finished() can already read
    // them.
    m_success = success;
    m_errorString = errorString;
    emit finished();
}

void ExtractCancelState::cancel()
{
    // The lock is held during the archive's cancel(), so detach() has to wait and the handler
    // cannot be destroyed in the middle of the call. The mutex is not recursive: a handler must
    // not call back into this state from there.
    QMutexLocker locker(&m_mutex);
    m_canceled = true;
    if (m_archive)
        m_archive->cancel();
}

bool ExtractCancelState::attach(AbstractArchive *archive)
{
    // Pointer and flag change under one lock, which leaves no gap: a cancel either came earlier
    // and is returned here as false, or comes later and finds the archive.
    QMutexLocker locker(&m_mutex);
    m_archive = archive;
    return !m_canceled;
}

void ExtractCancelState::detach()
{
    QMutexLocker locker(&m_mutex);
    m_archive = nullptr;
}

ExtractArchiveOperation::Worker::Worker(const QString &archivePath, const QString &targetDir,
                                        quint64 totalEntries, Callback *callback,
                                        std::shared_ptr<ExtractCancelState> cancelState)
    : m_archivePath(archivePath)
    , m_targetDir(targetDir)
    , m_totalEntries(totalEntries)
    , m_callback(callback)
    , m_cancelState(std::move(cancelState))
{
}

ExtractArchiveOperation::Worker::~Worker()
{
    // The destructor's body runs before the members are destroyed, so the pointer is cleared while
    // m_archive still exists. A later cancel then only sets the flag.
    m_cancelState->detach();
}

void ExtractArchiveOperation::Worker::run()
{
    m_archive.reset(ArchiveFactory::instance().create(m_archivePath));
    if (!m_archive) {
        emit finished(false, tr("Could not create handler object for archive \"%1\": \"%2\".")
            .arg(m_archivePath, QLatin1String("void Tavlo::ExtractArchiveOperation::Worker::run()")));
        return;
    }
    // Connected before extraction starts, or the first entries would be missing from the recorded
    // paths. The Callback lives on another thread, so its slots are queued there and its lists
    // need no lock.
    connect(m_archive.get(), &AbstractArchive::currentEntryChanged,
            m_callback, &Callback::onCurrentEntryChanged);
    connect(m_archive.get(), &AbstractArchive::completedChanged,
            m_callback, &Callback::onCompletedChanged);
    connect(m_archive.get(), &AbstractArchive::movedAside, m_callback, &Callback::onMovedAside);

    m_archive->setProtectedPaths(m_protectedPaths);
    m_archive->setMaximumExtractedSize(m_maximumExtractedSize);
    m_archive->setMoveAsideSuffix(m_moveAsideSuffix);
    m_archive->setPlacementOwner(m_placementOwner);

    // Attached before open(), so that a cancel can reach the handler from here on. An earlier
    // cancel ends the run before the archive is opened. A total of 0 entries selects the extract()
    // overload that takes no count.
    if (!m_cancelState->attach(m_archive.get())) {
        emit finished(false, tr("Error while extracting archive \"%1\": %2")
            .arg(m_archivePath, QLatin1String("Extract canceled.")));
    } else if (!m_archive->open(QIODevice::ReadOnly)) {
        emit finished(false, tr("Cannot open archive \"%1\" for reading: %2")
            .arg(m_archivePath, m_archive->errorString()));
    } else if (!(m_totalEntries == 0 ? m_archive->extract(m_targetDir)
                                     : m_archive->extract(m_targetDir, m_totalEntries))) {
        emit finished(false, tr("Error while extracting archive \"%1\": %2")
            .arg(m_archivePath, m_archive->errorString()));
    } else {
        emit finished(true, QString());
    }
}

WorkerThread::WorkerThread(ExtractArchiveOperation *operation, const QStringList &paths,
                           QObject *parent)
    : QThread(parent)
    , m_paths(paths)
    , m_operation(operation)
{
    setObjectName(QLatin1String("ExtractArchive"));
}

bool WorkerThread::removalOrder(const QString &lhs, const QString &rhs)
{
    // Empty parts are skipped, so doubled or trailing slashes do not add depth: "/a/b/" counts 2
    // and sorts after "/a/b/c" with 3.
    const auto depth = [](const QString &path) {
        return QDir::fromNativeSeparators(path).split(QLatin1Char('/'), Qt::SkipEmptyParts).size();
    };
    const auto lhsDepth = depth(lhs);
    const auto rhsDepth = depth(rhs);
    if (lhsDepth != rhsDepth)
        return lhsDepth > rhsDepth;
    return lhs < rhs;
}

void WorkerThread::setRoots(const QStringList &roots)
{
    m_roots.clear();
    // The cached verdicts were reached with the old roots.
    m_folders.clear();
    for (const QString &root : roots) {
        // An empty root would turn the prefix test into "/" and so match every absolute path.
        if (root.isEmpty())
            continue;
        const QString named = QDir::cleanPath(QDir::fromNativeSeparators(root));
        // Resolved once, here. A root that does not exist gets an empty canonical path, and
        // staysInside() then refuses what lies below it.
        m_roots.append({ named, QFileInfo(named).canonicalFilePath() });
    }
    // The deepest first, so that a path is judged by the folder nearest to it.
    std::sort(m_roots.begin(), m_roots.end(), [](const Root &lhs, const Root &rhs) {
        // Two roots that contain the same path are prefixes of one another, so the longer name is
        // the deeper one.
        return lhs.named.size() > rhs.named.size();
    });
}

// Judges the folder and not the path itself, so an extracted link can still be removed as a link.
// With root /opt/app and /opt/app/lib leading to /usr/lib, /opt/app/lib/x is refused. A path below
// none of the roots is accepted. The verdict is cached, so many files in one folder are resolved
// once.
bool WorkerThread::staysInside(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return true;
    const QString folder = clean.left(slash);
    const auto known = m_folders.constFind(folder);
    if (known != m_folders.cend())
        return known.value();
    // The added slash keeps /opt/app2 from passing as below /opt/app; a root of "/" already ends
    // in one.
    const auto below = [](const QString &inner, const QString &outer) {
        return inner == outer || inner.startsWith(outer.endsWith(QLatin1Char('/'))
                                                  ? outer : outer + QLatin1Char('/'));
    };
    bool inside = true;
    for (const Root &root : std::as_const(m_roots)) {
        if (!below(folder, root.named))
            continue;
        // A folder that is gone holds nothing to remove.
        const QString real = QFileInfo(folder).canonicalFilePath();
        inside = !real.isEmpty() && !root.canonical.isEmpty() && below(real, root.canonical);
        if (!inside && !real.isEmpty()) {
            qCWarning(lcInstallerInstallLog).noquote()
                << QString::fromLatin1("Not removing what was extracted below \"%1\": the folder "
                                       "leads to \"%2\", outside of \"%3\".")
                       .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(real),
                            QDir::toNativeSeparators(root.named));
        }
        // The nearest root decides alone, even where an outer one would accept the folder.
        break;
    }
    m_folders.insert(folder, inside);
    return inside;
}

void WorkerThread::run()
{
    const bool detailed = LoggingHandler::instance().verboseLevel() == LoggingHandler::Detailed;
    // Taken before filtering, as skipped paths advance n too. With four paths, one of them
    // skipped, progress still runs 0.25, 0.5, 0.75, 1.0.
    const double count = double(m_paths.size());
    int n = 0;
    QStringList directories;
    // Judged before anything goes: a removed file changes no folder's place.
    QStringList removable;
    removable.reserve(m_paths.size());
    for (const QString &path : std::as_const(m_paths)) {
        if (staysInside(path))
            removable.append(path);
        else
            emit progressChanged(double(++n) / count);
    }
    m_paths = removable;
    // With the server's rights a block of files goes in one request, not a
    // few per file; what the server did not remove goes the file's own way.
    const bool inServer = RemoteClient::instance().isActive();
    for (qsizetype start = 0; start < m_paths.size(); start += Protocol::FileEngineMaxRemovals) {
        const QStringList block = m_paths.mid(start, Protocol::FileEngineMaxRemovals);
        QByteArray codes;
        if (inServer) {
            // Names only: QDir and QFileInfo would ask the server, per path.
            const QString current = QDir::currentPath();
            // Has to keep the order and length of block, because the returned codes are matched to
            // the paths by index.
            QStringList absolute;
            absolute.reserve(block.size());
            for (const QString &path : block) {
                absolute.append(QDir::cleanPath(path.startsWith(QLatin1Char('/'))
                                                    ? path : current + QLatin1Char('/') + path));
            }
            codes = RemoteFileEngine().removeFiles(absolute);
        }
        for (qsizetype i = 0; i < block.size(); ++i) {
            const QString &path = block.at(i);
            if (detailed)
                emit currentFileChanged(QDir::toNativeSeparators(path));
            emit progressChanged(double(++n) / count);
            // Without codes each path counts as Failed and is handled below. The continue
            // statements act on the loop over the block, so paths the server has dealt with skip
            // that part.
            switch (codes.isEmpty() ? Protocol::Removal::Failed : Protocol::Removal(codes.at(i))) {
            case Protocol::Removal::Removed:
            case Protocol::Removal::Absent:
                continue;
            case Protocol::Removal::Directory:
                directories.append(path);
                continue;
            case Protocol::Removal::Failed:
                break;
            }
            const QFileInfo info(path);
            // Links are tested first because isDir() follows them: a link to a directory is
            // deleted here as a link. A path that no longer exists matches neither branch.
            if (info.isSymLink() || info.isFile())
                m_operation->deleteFileNowOrLater(info.absoluteFilePath());
            else if (info.isDir())
                directories.append(path);
        }
    }

    // Only now are the files dealt with, and subfolders go before their parents. rmdir() takes
    // only empty directories, so a folder that still holds something else stays.
    std::sort(directories.begin(), directories.end(), removalOrder);
    for (const QString &directory : std::as_const(directories)) {
        removeSystemGeneratedFiles(directory);
        QDir().rmdir(directory);
    }
}

} // namespace Tavlo
