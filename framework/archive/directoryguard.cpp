/*
 * Makes a missing target directory and, when destroyed without a release, removes that one
 * directory again. Only a successful creation arms the removal, so a directory that stood there
 * before is left alone.
 */
#include "directoryguard.h"

#include "errors.h"
#include "fileutils.h"
#include "globals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace Tavlo {

DirectoryGuard::DirectoryGuard(const QString &path)
    : m_path(path)
{
    m_path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

DirectoryGuard::~DirectoryGuard()
{
    if (!m_created || m_released)
        return;
    QDir dir(m_path);
    // rmdir() takes an empty directory only, and parents made along with it stay.
    if (!dir.rmdir(m_path))
        qCWarning(lcInstallerInstallLog) << "Cannot delete directory" << m_path;
}

QStringList DirectoryGuard::tryCreate()
{
    if (m_path.isEmpty())
        return QStringList();

    const QFileInfo fi(m_path);
    if (fi.exists() && fi.isDir())
        return QStringList();
    if (fi.exists()) {
        throw Error(QCoreApplication::translate("DirectoryGuard",
            "Path \"%1\" exists but is not a directory.").arg(QDir::toNativeSeparators(m_path)));
    }

    // Collected before the creation, after which nothing is missing any more. With only /opt on
    // disk, /opt/x/y gives /opt/x and /opt/x/y.
    QStringList created;
    QDir dir(m_path);
    while (!dir.exists()) {
        const QString absolute = dir.absolutePath();
        created.prepend(absolute);
        const QString parent = absolute.section(QLatin1Char('/'), 0, -2);
        if (parent.isEmpty())
            break;
        dir.setPath(parent);
    }

    m_created = createDirectoryWithParents(m_path);
    if (!m_created) {
        throw Error(QCoreApplication::translate("DirectoryGuard",
            "Cannot create directory \"%1\".").arg(QDir::toNativeSeparators(m_path)));
    }
    return created;
}

void DirectoryGuard::release()
{
    m_released = true;
}

} // namespace Tavlo
