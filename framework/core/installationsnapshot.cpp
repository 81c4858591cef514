#include "installationsnapshot.h"

#include "globals.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavlo {

namespace {

const QDir::Filters Everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

bool isDirectory(const QFileInfo &info)
{
    return info.isDir() && !info.isSymLink();
}

// Same file: an entry the run left alone needs nothing put back.
bool sameEntry(const QString &a, const QString &b)
{
    struct stat first;
    struct stat second;
    return ::lstat(QFile::encodeName(a).constData(), &first) == 0
        && ::lstat(QFile::encodeName(b).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int makeLink(const char *from, const char *to)
{
    // The entry itself: a symbolic link is linked, not what it names.
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

void removeEntry(const QString &path)
{
    const QFileInfo info(path);
    if (isDirectory(info))
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// The mount points below directory (canonical), from the process's mount
// table: what is mounted inside an installation is not the run's to remove.
QStringList mountPointsBelow(const QString &directory)
{
    QStringList points;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return points;
    const QString prefix = directory + QLatin1Char('/');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        // Blanks, tabs, line feeds and backslashes are octal escapes there.
        QByteArray point;
        const QByteArray &raw = fields.at(4);
        for (int i = 0; i < raw.size(); ++i) {
            if (raw.at(i) == '\\' && i + 3 < raw.size()) {
                point.append(char(raw.mid(i + 1, 3).toInt(nullptr, 8)));
                i += 3;
            } else {
                point.append(raw.at(i));
            }
        }
        const QString path = QFile::decodeName(point);
        if (path.startsWith(prefix))
            points.append(path);
    }
    return points;
}

bool holdsOrLiesOnMount(const QString &path, const QStringList &mountPoints)
{
    for (const QString &point : mountPoints) {
        if (point == path || point.startsWith(path + QLatin1Char('/')) || path.startsWith(point + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Entries of the installation that belong to no state of it: the snapshot's
// folders, and the lock files of the runs (a lock put back would take the
// running one's place).
bool isRunEntry(const QString &relativePath)
{
    const QString top = relativePath.section(QLatin1Char('/'), 0, 0);
    if (top.startsWith(InstallationSnapshot::folderName()))
        return true;
    return top == relativePath && relativePath.endsWith(QLatin1String(".lock"));
}

} // namespace

InstallationSnapshot::Linker &InstallationSnapshot::linker()
{
    static Linker link = &makeLink;
    return link;
}

InstallationSnapshot::InstallationSnapshot(const QString &directory)
    : m_directory(QDir::cleanPath(directory))
    , m_snapshot(m_directory + QLatin1Char('/') + folderName())
{
}

InstallationSnapshot::~InstallationSnapshot()
{
    if (m_taken)
        discard();
}

QString InstallationSnapshot::folderName()
{
    return QStringLiteral(".installation-snapshot");
}

namespace {

QString partialName(const QString &snapshot)
{
    return snapshot + QLatin1String(".partial");
}

QString discardedName(const QString &snapshot)
{
    return snapshot + QLatin1String(".discarded");
}

// Written into a snapshot once all links are made. A snapshot without it
// names only some files, and what it lacks is not taken for added.
QString wholeMark(const QString &snapshot)
{
    return snapshot + QLatin1Char('/') + InstallationSnapshot::folderName() + QLatin1String(".whole");
}

} // namespace

bool InstallationSnapshot::isUnfinishedFolder(const QString &name)
{
    return name == partialName(folderName()) || name == discardedName(folderName());
}

bool InstallationSnapshot::isLeftIn(const QString &directory)
{
    return isDirectory(QFileInfo(QDir(directory).filePath(folderName())));
}

bool InstallationSnapshot::adopt()
{
    m_taken = isLeftIn(m_directory);
    m_whole = m_taken && QFileInfo::exists(wholeMark(m_snapshot));
    return m_taken;
}

QString InstallationSnapshot::savedPath(const QString &relativePath) const
{
    return m_snapshot + QLatin1Char('/') + relativePath;
}

bool InstallationSnapshot::take()
{
    discard();
    // Made under another name: a run killed while it links leaves no folder
    // that a later run would take for a whole snapshot.
    const QString partial = partialName(m_snapshot);
    removeEntry(partial);
    if (!QDir().mkpath(partial))
        return false;
    const QDir directory(m_directory);
    const QFileInfoList top = directory.entryInfoList(Everything);
    QStringList entries;
    for (const QFileInfo &info : top) {
        if (isRunEntry(info.fileName()))
            continue;
        entries.append(info.absoluteFilePath());
        if (!isDirectory(info))
            continue;
        QDirIterator it(info.absoluteFilePath(), Everything, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.append(it.next());
    }
    for (const QString &path : std::as_const(entries)) {
        const QFileInfo info(path);
        const QString link = partial + QLatin1Char('/') + directory.relativeFilePath(path);
        if (isDirectory(info)) {
            // Its own mode, and room for the links inside.
            if (!QDir().mkpath(link)
                || !QFile::setPermissions(link, info.permissions() | QFileDevice::ReadOwner
                                                    | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
                removeEntry(partial);
                return false;
            }
            continue;
        }
        if (linker()(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) != 0) {
            qCDebug(lcInstallerInstallLog).noquote()
                << "No snapshot of" << QDir::toNativeSeparators(m_directory) << ":"
                << QDir::toNativeSeparators(path) << std::strerror(errno);
            removeEntry(partial);
            return false;
        }
    }
    QFile mark(wholeMark(partial));
    if (!mark.open(QIODevice::WriteOnly) || !mark.flush()
        || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(m_snapshot).constData()) != 0) {
        removeEntry(partial);
        return false;
    }
    m_taken = true;
    m_whole = true;
    return true;
}

bool InstallationSnapshot::restore(const QStringList &last, Added added)
{
    if (!m_taken)
        return false;
    bool ok = added == Added::Keep || !m_whole || removeAdded();
    const QDir snapshot(m_snapshot);
    QStringList files;
    QStringList directories;
    QDirIterator it(m_snapshot, Everything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = snapshot.relativeFilePath(it.next());
        if (isRunEntry(relative))
            continue;
        if (isDirectory(it.fileInfo()))
            directories.append(relative);
        else if (!last.contains(relative))
            files.append(relative);
    }
    QStringList lastFiles;
    for (const QString &relative : last) {
        if (QFileInfo(m_snapshot + QLatin1Char('/') + relative).exists())
            lastFiles.append(relative);
    }

    // Folders first, so that empty ones come back too, in their own mode.
    // A link or a file that stands where a folder was goes first: nothing is
    // put back through a link, which may point out of the installation.
    std::sort(directories.begin(), directories.end());
    QStringList notFolders;
    for (const QString &relative : std::as_const(directories)) {
        const QString path = m_directory + QLatin1Char('/') + relative;
        const QFileInfo current(path);
        if (isDirectory(current))
            continue;
        if (current.exists() || current.isSymLink())
            removeEntry(path);
        if (!QDir().mkpath(path) || !isDirectory(QFileInfo(path))) {
            notFolders.append(relative + QLatin1Char('/'));
            ok = false;
            continue;
        }
        ok = QFile::setPermissions(path, QFileInfo(savedPath(relative)).permissions()) && ok;
    }
    const auto belowNotFolder = [&notFolders](const QString &relative) {
        return std::any_of(notFolders.cbegin(), notFolders.cend(),
                           [&relative](const QString &folder) { return relative.startsWith(folder); });
    };
    files.erase(std::remove_if(files.begin(), files.end(), belowNotFolder), files.end());
    ok = putBack(files) && ok;
    // The last ones only when all else is back.
    ok = ok && putBack(lastFiles);
    if (ok)
        discard();
    else
        m_taken = false;
    return ok;
}

bool InstallationSnapshot::removeAdded() const
{
    const QDir directory(m_directory);
    QStringList added;
    QDirIterator it(m_directory, Everything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = directory.relativeFilePath(it.next());
        if (isRunEntry(relative))
            continue;
        struct stat saved;
        // Missing from the snapshot, or a folder where it has a file or the
        // other way round.
        if (::lstat(QFile::encodeName(savedPath(relative)).constData(), &saved) != 0
            || S_ISDIR(saved.st_mode) != isDirectory(it.fileInfo())) {
            added.append(relative);
        }
    }
    std::sort(added.begin(), added.end());
    const QString canonical = QFileInfo(m_directory).canonicalFilePath();
    const QStringList mountPoints = mountPointsBelow(canonical);
    QString removedFolder;
    bool ok = true;
    for (const QString &relative : std::as_const(added)) {
        if (!removedFolder.isEmpty() && relative.startsWith(removedFolder))
            continue;
        const QString path = directory.filePath(relative);
        if (holdsOrLiesOnMount(canonical + QLatin1Char('/') + relative, mountPoints)) {
            qCWarning(lcInstallerInstallLog).noquote()
                << "Left" << QDir::toNativeSeparators(path) << "in place: another file system is mounted there.";
            continue;
        }
        removeEntry(path);
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            qCWarning(lcInstallerInstallLog).noquote()
                << "Cannot remove" << QDir::toNativeSeparators(path) << ", which the run added.";
            ok = false;
        } else {
            removedFolder = relative + QLatin1Char('/');
        }
    }
    return ok;
}

bool InstallationSnapshot::putBack(const QStringList &relativePaths) const
{
    bool ok = true;
    for (const QString &relative : relativePaths) {
        const QString saved = m_snapshot + QLatin1Char('/') + relative;
        const QString path = m_directory + QLatin1Char('/') + relative;
        if (sameEntry(saved, path))
            continue;
        // A second link under a free name, renamed into place: the snapshot
        // stays whole until everything is back, so that a restore cut short
        // can be done again.
        QByteArray placed;
        int linked = -1;
        for (int attempt = 0; attempt < 8 && linked != 0; ++attempt) {
            placed = QFile::encodeName(path + QLatin1String(".restoring-")
                                       + QString::number(QRandomGenerator::global()->generate(), 36));
            linked = linker()(QFile::encodeName(saved).constData(), placed.constData());
            if (linked != 0 && errno != EEXIST)
                break;
        }
        if (linked != 0 || std::rename(placed.constData(), QFile::encodeName(path).constData()) != 0) {
            const int error = errno;
            if (linked == 0)
                ::unlink(placed.constData());
            qCWarning(lcInstallerInstallLog).noquote()
                << "Cannot put back" << QDir::toNativeSeparators(path) << ":" << std::strerror(error);
            ok = false;
        }
    }
    return ok;
}

void InstallationSnapshot::discard()
{
    // A link in its place is removed, never followed; a folder is renamed
    // first, so that a run killed while it deletes leaves no part of it
    // under the snapshot's name.
    const QFileInfo info(m_snapshot);
    if (isDirectory(info)) {
        const QString discarded = discardedName(m_snapshot);
        removeEntry(discarded);
        if (std::rename(QFile::encodeName(m_snapshot).constData(), QFile::encodeName(discarded).constData()) == 0)
            removeEntry(discarded);
        else
            removeEntry(m_snapshot);
    } else if (info.exists() || info.isSymLink()) {
        QFile::remove(m_snapshot);
    }
    m_taken = false;
    m_whole = false;
}

} // namespace Tavlo
