#include "keptlogs.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryFile>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavlo {

namespace {

// The part QTemporaryFile puts in place of "XXXXXX".
const QLatin1String scUniquePart("XXXXXX");

// Removes the file if it is a regular file of this user's, without following
// a link put in its place since the listing.
bool removeOwnFile(const QString &directory, const QString &name)
{
    const int parent = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const QByteArray leaf = QFile::encodeName(name);
    struct stat status;
    const bool removed = ::fstatat(parent, leaf.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && ::unlinkat(parent, leaf.constData(), 0) == 0;
    ::close(parent);
    return removed;
}

} // namespace

KeptLogs::KeptLogs(const QString &logFileName, const QString &folder)
    : m_folder(folder.isEmpty() ? QDir::tempPath() : folder)
{
    const QFileInfo info(logFileName);
    m_baseName = info.completeBaseName();
    m_suffix = info.suffix().isEmpty() ? QStringLiteral("txt") : info.suffix();
}

QString KeptLogs::create() const
{
    QTemporaryFile file(QDir(m_folder).absoluteFilePath(m_baseName + QLatin1Char('-') + scUniquePart
                                                        + QLatin1Char('.') + m_suffix));
    file.setAutoRemove(false);
    return file.open() ? file.fileName() : QString();
}

QStringList KeptLogs::files() const
{
    const QRegularExpression name(QLatin1Char('^') + QRegularExpression::escape(m_baseName)
        + QStringLiteral("-[A-Za-z0-9]{%1}\\.").arg(scUniquePart.size())
        + QRegularExpression::escape(m_suffix) + QLatin1Char('$'));
    QFileInfoList found;
    const QFileInfoList entries = QDir(m_folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.ownerId() == ::geteuid() && name.match(entry.fileName()).hasMatch())
            found.append(entry);
    }
    // Newest first; files of the same time in a fixed order.
    std::sort(found.begin(), found.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime aTime = a.lastModified();
        const QDateTime bTime = b.lastModified();
        return aTime != bTime ? aTime > bTime : a.fileName() > b.fileName();
    });
    QStringList paths;
    for (const QFileInfo &entry : qAsConst(found))
        paths.append(entry.filePath());
    return paths;
}

QStringList KeptLogs::prune(int limit) const
{
    QStringList removed;
    const QStringList kept = files();
    for (qsizetype i = std::max(limit, 0); i < kept.size(); ++i) {
        if (removeOwnFile(m_folder, QFileInfo(kept.at(i)).fileName()))
            removed.append(kept.at(i));
    }
    return removed;
}

} // namespace Tavlo
