#include "extractarchiveoperation.h"
#include "extractarchiveoperation_p.h"

#include "abstractarchive.h"
#include "archivefactory.h"
#include "fileguard.h"
#include "fileutils.h"
#include "globals.h"
#include "remoteclient.h"
#include "targetpathchecker.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <memory>

namespace Tavlo {

namespace {

const QLatin1String scResourcesFolder("installerResources");
const QLatin1String scBackupSuffix(".tmpUpdate");

// Declared sizes are estimates; only an archive far beyond its
// description is stopped.
const quint64 scExtraExtractedSize = 64 * 1024 * 1024;
// Lists of one archive's Extract operations in one installation.
const int scMaximumDataFiles = 1000;

bool isProtected(const QString &path, const QStringList &protectedPaths)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString &protectedPath : protectedPaths) {
        if (clean == protectedPath || clean.startsWith(protectedPath + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Two Extract operations of one archive take turns: an archive of the
// installer:// engine is one device, which only one reader can have open.
QString archiveKey(const QString &archivePath)
{
    return QLatin1String("archive:") + archivePath;
}

QString cleanNative(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

} // namespace

ExtractArchiveOperation::ExtractArchiveOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QLatin1String("Extract"));
    setGroup(OperationGroup::Unpack);
}

ExtractArchiveOperation::~ExtractArchiveOperation() = default;

QString ExtractArchiveOperation::dataFilePath(const QString &installDir, const QString &archivePath)
{
    const QString folder = archivePath.section(QLatin1Char('/'), 1, 1, QString::SectionSkipEmpty);
    QString name = archivePath.section(QLatin1Char('/'), 2, 2, QString::SectionSkipEmpty);
    // Both parts come from a repository's archive name: a part that would
    // climb out of the resources folder gets no data file at all.
    if (folder.isEmpty() || name.isEmpty() || folder == QLatin1String(".")
        || folder == QLatin1String("..")) {
        return QString();
    }
    const QString suffix = QFileInfo(name).suffix();
    if (!suffix.isEmpty())
        name.chop(suffix.size() + 1);
    name += QLatin1String(".txt");
    return installDir + QLatin1Char('/') + scResourcesFolder + QLatin1Char('/') + folder
        + QLatin1Char('/') + name;
}

QString ExtractArchiveOperation::installDirectory() const
{
    if (AbstractPackageManager *core = packageManager())
        return CoreAccess::targetDir(core);
    return arguments().value(1);
}

QString ExtractArchiveOperation::generateBackupName(const QString &path)
{
    const QString base = path + scBackupSuffix;
    QString name = base;
    for (int i = 0; QFile::exists(name); ++i)
        name = base + QLatin1Char('.') + QString::number(i);
    return name;
}

bool ExtractArchiveOperation::prepareForFile(const QString &path)
{
    if (!QFile::exists(path))
        return true;

    const FileGuardLocker locker(path, FileGuard::globalObject());
    const QString backupPath = generateBackupName(path);
    QFile file(path);
    const bool renamed = file.rename(backupPath);
    const bool stillThere = file.exists();
    if (!renamed && stillThere) {
        qCritical("Cannot rename %s to %s: %s", qPrintable(path), qPrintable(backupPath),
                  qPrintable(file.errorString()));
    } else {
        m_backupFiles.append(qMakePair(path, backupPath));
    }
    return renamed || !stillThere;
}

std::unique_ptr<AbstractArchive> ExtractArchiveOperation::openArchive(const QString &archivePath)
{
    std::unique_ptr<AbstractArchive> archive(ArchiveFactory::instance().create(archivePath));
    if (!archive) {
        setError(UserDefinedError);
        setErrorString(tr("Unsupported archive \"%1\": no handler registered for file suffix \"%2\".")
            .arg(archivePath, QFileInfo(archivePath).suffix()));
        return nullptr;
    }
    if (!archive->open(QIODevice::ReadOnly) || !archive->isSupported()) {
        setError(UserDefinedError);
        setErrorString(tr("Cannot open archive \"%1\" for reading: %2")
            .arg(archivePath, archive->errorString()));
        return nullptr;
    }
    return archive;
}

QList<ArchiveEntry> ExtractArchiveOperation::listEntries(AbstractArchive *archive,
                                                         const QString &archivePath)
{
    const QList<ArchiveEntry> entries = archive->list();
    if (entries.isEmpty()) {
        setError(UserDefinedError);
        setErrorString(tr("Error while reading contents of archive \"%1\": %2")
            .arg(archivePath, archive->errorString()));
    }
    return entries;
}

// Files are moved aside by the extraction itself, when an entry replaces
// them: a listing here would decompress a compressed stream once more.
void ExtractArchiveOperation::backup()
{
    if (!checkArgumentCount(2))
        return;

    const QString archivePath = arguments().at(0);
    const FileGuardLocker reading(archiveKey(archivePath), FileGuard::globalObject());
    const std::unique_ptr<AbstractArchive> archive = openArchive(archivePath);
    if (!archive)
        return;

    const bool admin = packageManager() && CoreAccess::hasAdminRights(packageManager());
    if (!admin && !canCreateSymbolicLinks()) {
        bool needsAdmin = false;
        for (const ArchiveEntry &entry : listEntries(archive.get(), archivePath))
            needsAdmin = needsAdmin || entry.isSymbolicLink;
        if (needsAdmin)
            setValue(QLatin1String("admin"), true);
    }
    emit progressChanged(0.1);
}

// The server's extraction replaces files: what it may overwrite is moved
// aside from a listing before it starts.
void ExtractArchiveOperation::moveAsideListedFiles(const QString &archivePath,
                                                   const QString &targetDir)
{
    const std::unique_ptr<AbstractArchive> archive = openArchive(archivePath);
    const QList<ArchiveEntry> entries = archive ? listEntries(archive.get(), archivePath)
                                                : QList<ArchiveEntry>();
    if (entries.isEmpty())
        return;

    // Entry names come from the repository: only files that the extraction
    // may really overwrite, inside the target after links, are moved aside.
    // Below a missing target nothing can be overwritten.
    const QFileInfo targetInfo(targetDir);
    TargetPathChecker checker(targetInfo.canonicalFilePath());
    const bool targetExists = targetInfo.isDir();
    // The extraction refuses those; they stay where they are.
    const QStringList protectedPaths = packageManager()
        ? CoreAccess::protectedPaths(packageManager()) : QStringList();
    // A folder's real path is asked for once for its files, until a file
    // is moved aside: with the server's rights every question is a round
    // trip. Names are cut as QFileInfo cuts them.
    QString lastParent;
    QString lastRealParent;
    for (const ArchiveEntry &entry : entries) {
        const QString path = targetDir + QLatin1Char('/') + entry.path;
        const QString diskPath = checker.root() + QLatin1Char('/') + entry.path;
        if (entry.isDirectory || !targetExists || !checker.isInside(diskPath))
            continue;
        const QString clean = QDir::cleanPath(diskPath);
        const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash <= 0 ? QStringLiteral("/") : clean.left(slash);
        if (parent != lastParent || lastParent.isEmpty()) {
            lastParent = parent;
            lastRealParent = QFileInfo(parent).canonicalFilePath();
        }
        const QString name = diskPath.mid(diskPath.lastIndexOf(QLatin1Char('/')) + 1);
        if (!isProtected(lastRealParent + QLatin1Char('/') + name, protectedPaths)) {
            const qsizetype moved = m_backupFiles.size();
            prepareForFile(path);
            if (m_backupFiles.size() != moved)
                lastParent.clear();
        }
    }
    m_totalEntries = quint64(entries.size());
}

bool ExtractArchiveOperation::performOperation()
{
    if (!checkArgumentCount(2))
        return false;

    const QStringList args = arguments();
    const QString archivePath = args.at(0);
    const QString targetDir = args.at(1);
    AbstractPackageManager *const core = packageManager();
    const FileGuardLocker reading(archiveKey(archivePath), FileGuard::globalObject());

    Receiver receiver;
    Callback callback;
    connect(&callback, &Callback::progressChanged, this, &ExtractArchiveOperation::progressChanged);

    const bool inServer = RemoteClient::instance().isActive();
    // A listing that fails leaves the reason to the extraction.
    if (inServer)
        moveAsideListedFiles(archivePath, targetDir);

    const auto cancelState = std::make_shared<ExtractCancelState>();
    std::atomic_store(&m_cancelState, cancelState);
    auto *worker = new Worker(archivePath, targetDir, m_totalEntries, &callback, cancelState);
    if (!inServer) {
        worker->setMoveAsideSuffix(scBackupSuffix);
        worker->setPlacementOwner(value(QLatin1String("component")).toString());
    }
    if (core) {
        worker->setProtectedPaths(CoreAccess::protectedPaths(core));
        quint64 declared = 0;
        if (CoreAccess::declaredUncompressedSize(core, value(QLatin1String("component")).toString(),
                                                 &declared)) {
            const quint64 doubled = declared > (~quint64(0) - scExtraExtractedSize) / 2
                ? ~quint64(0) : 2 * declared + scExtraExtractedSize;
            worker->setMaximumExtractedSize(doubled);
        }
    }
    connect(worker, &Worker::finished, &receiver, &Receiver::workerFinished, Qt::QueuedConnection);
    const QMetaObject::Connection statusConnection =
        core ? CoreAccess::connectStatus(core, cancelState) : QMetaObject::Connection();

    emit outputTextChanged(tr("Extracting \"%1\"").arg(QFileInfo(archivePath).fileName()));

    {
        QEventLoop loop;
        QThread thread;
        worker->moveToThread(&thread);
        connect(&thread, &QThread::started, worker, &Worker::run);
        connect(&receiver, &Receiver::finished, &thread, &QThread::quit);
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
        thread.start(QThread::InheritPriority);
        loop.exec();
        thread.wait();
    }
    QObject::disconnect(statusConnection);
    std::atomic_store(&m_cancelState, std::shared_ptr<ExtractCancelState>());

    m_backupFiles.append(callback.movedAside());
    QStringList paths = callback.extractedPaths();
    // A failed extraction gives back what it had moved aside; those paths
    // belong to their earlier owner again and are not recorded.
    if (receiver.success())
        deleteBackups();
    else
        restoreBackups(&paths);
    addParentFolders(targetDir, paths);

    const QString installDir = core ? CoreAccess::targetDir(core) : targetDir;
    const QString toolPath = core ? CoreAccess::toolPath(core) : QString();

    const QString dataFile = dataFilePath(installDir, archivePath);
    const QString resourcesPath = installDir + QLatin1Char('/') + scResourcesFolder;
    const QString dataFolder = QFileInfo(dataFile).path();
    QFile file(dataFile);
    if (!dataFile.isEmpty()) {
        createDirectoryWithParents(dataFolder);
        setDefaultFilePermissions(resourcesPath, ExecutableFile);
        setDefaultFilePermissions(dataFolder, ExecutableFile);
    }
    // What wrote the maintenance tool's stub is never removed again.
    for (const QString &path : std::as_const(paths)) {
        if (!toolPath.isEmpty() && path.startsWith(toolPath)) {
            paths.clear();
            break;
        }
    }
    bool listWritten = false;
    if (dataFile.isEmpty() || !openOwnDataFile(&file, dataFile)) {
        qCWarning(lcInstallerInstallLog) << "Cannot open file for writing " << file.fileName()
                                         << ":" << file.errorString();
    } else {
        setDefaultFilePermissions(&file, RegularFile);
        QStringList relocatable = paths;
        for (QString &path : relocatable)
            path = replacePath(path, installDir, scRelocatable, true);
        if (!relocatable.isEmpty()) {
            QDataStream out(&file);
            out << relocatable;
            listWritten = out.status() == QDataStream::Ok;
        } else {
            listWritten = true;
        }
        listWritten = file.flush() && listWritten;
        file.close();
        listWritten = listWritten && file.error() == QFileDevice::NoError;
        if (listWritten) {
            setValue(QLatin1String("files"), file.fileName());
        } else {
            qCWarning(lcInstallerInstallLog) << "Cannot write file" << file.fileName() << ":"
                                             << file.errorString();
            file.remove();
        }
    }
    // On a full volume the list may not fit on it: the operation keeps it
    // itself, so that a roll-back still removes every file that was begun.
    if (!listWritten)
        setValue(QLatin1String("files"), paths);

    if (!receiver.success()) {
        setError(UserDefinedError);
        setErrorString(receiver.errorString());
        return false;
    }
    return true;
}

bool ExtractArchiveOperation::openOwnDataFile(QFile *file, const QString &dataFile)
{
    // A retried perform writes its list again.
    const QVariant written = value(QLatin1String("files"));
    if (written.metaType().id() == QMetaType::QString && QFileInfo::exists(written.toString())) {
        file->setFileName(written.toString());
        return file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    // Named after the archive, which other Extract operations may read too,
    // in this run or in one before: each keeps a list of its own, since each
    // undo removes its list.
    const QFileInfo info(dataFile);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (int i = 0; i < scMaximumDataFiles; ++i) {
        file->setFileName(i == 0 ? dataFile : base + QLatin1Char('.') + QString::number(i)
                                                  + QLatin1String(".txt"));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (!file->exists())
            return false;
    }
    return false;
}

void ExtractArchiveOperation::deleteBackups()
{
    for (const auto &backup : std::as_const(m_backupFiles))
        deleteFileNowOrLater(backup.second);
    m_backupFiles.clear();
}

void ExtractArchiveOperation::restoreBackups(QStringList *paths)
{
    for (auto it = m_backupFiles.crbegin(); it != m_backupFiles.crend(); ++it) {
        const QString &path = it->first;
        const QString &backupPath = it->second;
        const QFileInfo written(path);
        if ((written.exists() || written.isSymLink()) && !QFile::remove(path)) {
            qCWarning(lcInstallerInstallLog) << "Cannot restore" << path << "from" << backupPath;
            continue;
        }
        if (!QFile::rename(backupPath, path)) {
            qCWarning(lcInstallerInstallLog) << "Cannot restore" << path << "from" << backupPath;
            continue;
        }
        const QString restored = cleanNative(path);
        paths->erase(std::remove_if(paths->begin(), paths->end(), [&restored](const QString &p) {
            return cleanNative(p) == restored;
        }), paths->end());
    }
    m_backupFiles.clear();
}

void ExtractArchiveOperation::addParentFolders(const QString &directory, QStringList &list)
{
    AbstractPackageManager *const core = packageManager();
    if (!core)
        return;
    QDir dir(directory);
    const QDir root(CoreAccess::targetDir(core));
    if (dir == root)
        return;
    QString path = QDir::toNativeSeparators(dir.absolutePath());
    if (!path.startsWith(QDir::toNativeSeparators(root.absolutePath())))
        return;
    forever {
        if (!list.contains(path))
            list.append(path);
        if (!dir.cdUp() || dir == root)
            break;
        path = QDir::toNativeSeparators(dir.absolutePath());
    }
}

bool ExtractArchiveOperation::undoOperation()
{
    // The stored operation may come from anywhere: nothing is touched
    // before the arguments are known to be complete.
    if (!checkArgumentCount(2))
        return false;

    const QVariant files = value(QLatin1String("files"));
    QString dir = installDirectory();

    QStringList paths;
    if (files.metaType().id() == QMetaType::QStringList) {
        paths = files.toStringList();
        if (!paths.isEmpty())
            startUndoProcess(paths);
    } else {
        readDataFileContents(dir, &paths);
        if (!paths.isEmpty())
            startUndoProcess(paths);
        deleteDataFile(m_dataFile);
    }
    QDir(dir).rmdir(scResourcesFolder);
    return true;
}

bool ExtractArchiveOperation::readDataFileContents(QString &targetDir, QStringList *list)
{
    const QString stored = value(QLatin1String("files")).toString();
    QString bundlePath;
    if (isInBundle(targetDir, &bundlePath))
        targetDir = QDir::cleanPath(bundlePath + QLatin1String("/.."));
    m_dataFile = replacePath(stored, scRelocatable, targetDir, true);

    QFile file(m_dataFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcInstallerInstallLog) << "Cannot open file " << file.fileName()
                                         << " for reading:" << file.errorString()
                                         << ". Component is already uninstalled "
                                         << "or file is manually deleted.";
        return true;
    }
    QDataStream in(&file);
    in >> *list;
    for (QString &path : *list)
        path = replacePath(path, scRelocatable, targetDir, true);
    return true;
}

void ExtractArchiveOperation::deleteDataFile(const QString &path)
{
    if (path.isEmpty()) {
        qCWarning(lcInstallerInstallLog) << "void Tavlo::ExtractArchiveOperation::deleteDataFile(const QString&)"
                                         << "data file name cannot be empty.";
        return;
    }
    QFile file(path);
    if (!file.remove()) {
        qCWarning(lcInstallerInstallLog) << "Cannot remove data file" << file.fileName();
        return;
    }
    const QDir folder = QFileInfo(file).absoluteDir();
    if (folder.exists() && folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        QDir().rmdir(folder.absolutePath());
}

void ExtractArchiveOperation::startUndoProcess(const QStringList &paths)
{
    // Freed here, not by a deleteLater: a removal that ends the process
    // right after (a headless command) runs no event loop that would free it.
    const std::unique_ptr<WorkerThread> owned(new WorkerThread(this, paths));
    WorkerThread *thread = owned.get();
    thread->setRoots({ installDirectory(), arguments().value(1) });
    connect(thread, &WorkerThread::currentFileChanged, this, &ExtractArchiveOperation::outputTextChanged);
    connect(thread, &WorkerThread::progressChanged, this, &ExtractArchiveOperation::progressChanged);

    emit outputTextChanged(tr("Removing files extracted from \"%1\"")
        .arg(QFileInfo(arguments().value(0)).fileName()));

    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start(QThread::InheritPriority);
    loop.exec();
    thread->wait();
}

bool ExtractArchiveOperation::testOperation()
{
    return true;
}

quint64 ExtractArchiveOperation::sizeHint()
{
    if (!checkArgumentCount(2))
        return UpdateOperation::sizeHint();

    const QLatin1String key("sizeHint");
    if (hasValue(key))
        return value(key).toULongLong();
    const quint64 size = quint64(QFileInfo(arguments().at(0)).size());
    setValue(key, QString::number(size));
    return size;
}

void ExtractArchiveOperation::cancelOperation()
{
    if (const std::shared_ptr<ExtractCancelState> state = std::atomic_load(&m_cancelState))
        state->cancel();
}

} // namespace Tavlo
