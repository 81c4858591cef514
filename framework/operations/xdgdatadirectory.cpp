#include "xdgdatadirectory.h"

#include "abstractpackagemanager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace Tavlo {

namespace {
QString &systemDirectoryValue()
{
    static QString path = QStringLiteral("/usr/local/share");
    return path;
}
} // namespace

QString XdgDataDirectory::systemDirectory()
{
    return systemDirectoryValue();
}

void XdgDataDirectory::setSystemDirectory(const QString &path)
{
    systemDirectoryValue() = path;
}

QStringList XdgDataDirectory::candidates(AbstractPackageManager *core)
{
    QStringList result = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))
                             .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    result.append(QDir::home().absoluteFilePath(QStringLiteral(".local/share")));
    if (core && core->hasAdminRights())
        result.prepend(systemDirectory());
    return result;
}

QString XdgDataDirectory::choose(AbstractPackageManager *core, const QString &subdirectory,
                                 const QString &probeName)
{
    QString directory;
    for (const QString &candidate : candidates(core)) {
        if (candidate.isEmpty())
            continue;
        directory = QDir(candidate).filePath(subdirectory);
        if (!QDir(directory).exists() && !QDir().mkpath(directory))
            continue;
        QFile probe(QDir(directory).filePath(probeName));
        const bool existed = probe.exists();
        if (!probe.open(QIODevice::ReadWrite))
            continue;
        probe.close();
        if (!existed)
            probe.remove();
        return directory;
    }
    if (!directory.isEmpty() && !QDir(directory).exists())
        QDir().mkpath(directory);
    return directory;
}

} // namespace Tavlo
