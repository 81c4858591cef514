#include "link.h"

#include "fileutils.h"
#include "globals.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <unistd.h>

namespace Tavlo {

Link::Link(const QString &path)
    : m_path(path)
{
}

Link Link::create(const QString &linkPath, const QString &targetPath)
{
    QStringList parts = QFileInfo(linkPath).absoluteFilePath().split(QLatin1Char('/'));
    parts.removeLast();
    QString parent = parts.join(QLatin1Char('/'));
    if (parent.isEmpty())
        parent = QDir::rootPath();

    if (!QFileInfo::exists(parent) && !createDirectoryWithParents(parent)) {
        qCWarning(lcInstallerInstallLog) << "Cannot create the needed directories" << linkPath;
        return Link(linkPath);
    }
    return createLnSymlink(linkPath, targetPath);
}

bool Link::exists() const
{
    return QFileInfo(m_path).isSymLink();
}

bool Link::remove()
{
    if (!exists())
        return false;
    return removeLnSymlink(m_path);
}

QString Link::targetPath() const
{
    const QString target = QFileInfo(m_path).symLinkTarget();
    return target.isEmpty() ? QString() : QFileInfo(target).absoluteFilePath();
}

bool Link::targetExists() const
{
    const QString target = targetPath();
    return !target.isEmpty() && QFileInfo::exists(target);
}

bool Link::isValid() const
{
    return targetExists() && QFileInfo::exists(m_path);
}

Link createLnSymlink(const QString &linkPath, const QString &targetPath)
{
    const QByteArray link = QFileInfo(linkPath).absoluteFilePath().toUtf8();
    const QByteArray target = QFileInfo(targetPath).absoluteFilePath().toUtf8();
    const int result = ::symlink(target.constData(), link.constData());
    if (result != 0) {
        qCWarning(lcInstallerInstallLog) << "Cannot create a symlink from" << linkPath << "to"
                                         << targetPath << ":" << result;
    }
    return Link(linkPath);
}

bool removeLnSymlink(const QString &path)
{
    return QFile::remove(path);
}

} // namespace Tavlo
