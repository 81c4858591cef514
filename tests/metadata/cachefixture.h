#ifndef TAVLO_TESTS_CACHEFIXTURE_H
#define TAVLO_TESTS_CACHEFIXTURE_H

#include "fixturefiles.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <algorithm>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

// Files of metadata cache items for the cache tests.
namespace CacheFixture {

using ::writeFile;

// A new empty directory per test case below one temporary directory.
class CaseDirectories
{
public:
    bool isValid() const { return m_temp.isValid(); }
    QString filePath(const QString &name) const { return m_temp.filePath(name); }
    QString fresh()
    {
        const QString path = m_temp.filePath(QStringLiteral("case%1").arg(++m_counter));
        QDir().mkpath(path);
        return path;
    }

private:
    QTemporaryDir m_temp;
    int m_counter = 0;
};

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray sha1Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
}

// An Updates.xml whose one package names no meta file; distinct per tag.
inline QByteArray updatesXml(const QString &tag, const QByteArray &packages = QByteArray())
{
    return "<Updates><ApplicationName>" + tag.toUtf8() + "</ApplicationName>"
           "<ApplicationVersion>1.0</ApplicationVersion>" + packages + "</Updates>";
}

// An item directory with that Updates.xml; returns its checksum.
inline QByteArray makeItem(const QString &directory, const QByteArray &updates)
{
    writeFile(directory + QLatin1String("/Updates.xml"), updates);
    return sha1Hex(updates);
}

// An item directory whose one package "pkg" holds licence files l0.txt ...
// with their markers; returns the item's checksum.
inline QByteArray makeItemWithLicences(const QString &directory, int count)
{
    QByteArray licences;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "l" + QByteArray::number(i) + ".txt";
        const QByteArray content = "licence " + QByteArray::number(i);
        licences += "<License file=\"" + name + "\"/>";
        writeFile(directory + QLatin1String("/pkg/") + QString::fromLatin1(name), content);
        writeFile(directory + QLatin1String("/pkg/") + QString::fromLatin1(sha1Hex(content))
                  + QLatin1String(".sha1"), QByteArray());
    }
    return makeItem(directory, updatesXml(QStringLiteral("licences"),
        "<PackageUpdate><Name>pkg</Name><Version>1.0</Version><Licenses>" + licences
        + "</Licenses></PackageUpdate>"));
}

inline QJsonObject manifest(const QString &root)
{
    return QJsonDocument::fromJson(readFile(root + QLatin1String("/manifest.json"))).object();
}

inline QByteArray manifestText(const QStringList &items, const QString &type = QStringLiteral("Metadata"),
                               const QString &version = QStringLiteral("1.2.0"))
{
    QJsonObject object;
    object.insert(QLatin1String("items"), QJsonArray::fromStringList(items));
    object.insert(QLatin1String("type"), type);
    object.insert(QLatin1String("version"), version);
    return QJsonDocument(object).toJson();
}

// The names of the files opened in one directory while it is watched.
class OpenedFiles
{
public:
    explicit OpenedFiles(const QString &directory)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(directory).constData(), IN_OPEN);
    }
    ~OpenedFiles()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenedFiles(const OpenedFiles &) = delete;
    OpenedFiles &operator=(const OpenedFiles &) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }

    // The names opened since the last call; the directory itself is "".
    QStringList take()
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return names;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                names.append(event->len ? QFile::decodeName(event->name) : QString());
                offset += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};

// Waits until the file system's clock has left the second in which path last
// changed, so that a check from now on may trust it by its stamp.
inline bool waitUntilSettled(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    const time_t changed = std::max(status.st_mtim.tv_sec, status.st_ctim.tv_sec);
    for (;;) {
        struct timespec now {};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > changed)
            return true;
        QThread::msleep(20);
    }
}

// Writes data over path in place (same inode) and puts its modification
// time back, so that only the change time tells.
inline bool rewriteKeepingTime(const QString &path, const QByteArray &data)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.write(data) != data.size() || !file.resize(data.size()))
        return false;
    file.close();
    const struct timespec times[2] = { status.st_atim, status.st_mtim };
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Replaces path by a new file (another inode) with data and path's
// modification time.
inline bool replaceKeepingTime(const QString &path, const QByteArray &data)
{
    struct stat status {};
    const QString other = path + QLatin1String(".new");
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !writeFile(other, data))
        return false;
    const struct timespec times[2] = { status.st_atim, status.st_mtim };
    return utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0) == 0
        && ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace CacheFixture

#endif // TAVLO_TESTS_CACHEFIXTURE_H
