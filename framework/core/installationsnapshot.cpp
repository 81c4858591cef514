#include "installationsnapshot.h"

#include "globals.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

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
    discard();
}

QString InstallationSnapshot::folderName()
{
    return QStringLiteral(".installation-snapshot");
}

bool InstallationSnapshot::take()
{
    discard();
    if (!QDir().mkpath(m_snapshot))
        return false;
    m_taken = true;
    const QDir directory(m_directory);
    const QFileInfoList top = directory.entryInfoList(Everything);
    QStringList entries;
    for (const QFileInfo &info : top) {
        if (info.fileName() == folderName())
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
        const QString link = m_snapshot + QLatin1Char('/') + directory.relativeFilePath(path);
        if (isDirectory(info)) {
            // Its own mode, and room for the links inside.
            if (!QDir().mkpath(link)
                || !QFile::setPermissions(link, info.permissions() | QFileDevice::ReadOwner
                                                    | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
                discard();
                return false;
            }
            continue;
        }
        if (linker()(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) != 0) {
            qCDebug(lcInstallerInstallLog).noquote()
                << "No snapshot of" << QDir::toNativeSeparators(m_directory) << ":"
                << QDir::toNativeSeparators(path) << std::strerror(errno);
            discard();
            return false;
        }
    }
    return true;
}

bool InstallationSnapshot::restore(const QStringList &last)
{
    if (!m_taken)
        return false;
    const QDir snapshot(m_snapshot);
    QStringList files;
    QStringList directories;
    QDirIterator it(m_snapshot, Everything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = snapshot.relativeFilePath(it.next());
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

    bool ok = true;
    // Folders first, so that empty ones come back too, in their own mode.
    std::sort(directories.begin(), directories.end());
    for (const QString &relative : std::as_const(directories)) {
        const QString path = m_directory + QLatin1Char('/') + relative;
        if (QFileInfo(path).isDir())
            continue;
        const QFileInfo saved(m_snapshot + QLatin1Char('/') + relative);
        ok = QDir().mkpath(path) && QFile::setPermissions(path, saved.permissions()) && ok;
    }
    ok = putBack(files) && ok;
    // The last ones only when all else is back.
    ok = ok && putBack(lastFiles);
    discard();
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
        if (std::rename(QFile::encodeName(saved).constData(), QFile::encodeName(path).constData()) != 0) {
            qCWarning(lcInstallerInstallLog).noquote()
                << "Cannot put back" << QDir::toNativeSeparators(path) << ":" << std::strerror(errno);
            ok = false;
        }
    }
    return ok;
}

void InstallationSnapshot::discard()
{
    // A link in its place is removed, never followed.
    const QFileInfo info(m_snapshot);
    if (info.isSymLink() || info.isFile())
        QFile::remove(m_snapshot);
    else if (info.isDir())
        QDir(m_snapshot).removeRecursively();
    m_taken = false;
}

} // namespace Tavlo
