#include "metadata.h"

#include "pathcomponent.h"

#include "constants.h"
#include "globals.h"
#include "metafilenames.h"
#include "parsepackageupdate.h"
#include "runninghash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringBuilder>
#include <QtCore/QTextStream>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <utility>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace Tavlo {

namespace {

QByteArray sha1Hex(QFile *file)
{
    return RunningHash::sha1(file).toHex();
}

void warnCannotOpen(const QLoggingCategory &category, const QFile &file, const char *mode)
{
    qCWarning(category) << "Cannot open" << file.fileName() << mode << file.errorString();
}

enum class MetaFileState { Matches, InvalidName, Unreadable, UnexpectedChecksum };

bool isSafeMetaFileName(const QString &fileName)
{
    // The name comes from the repository: it must stay in the package directory.
    // A plain relative name is told without a file information object, which
    // asks every file engine under a lock shared by the checking threads.
    const bool plain = !fileName.startsWith(QLatin1Char('/')) && !fileName.contains(QLatin1Char(':'));
    if (plain && !fileName.contains(QLatin1String("..")))
        return true;
    return !QDir::isAbsolutePath(fileName)
        && !QDir::cleanPath(fileName).split(QLatin1Char('/')).contains(QLatin1String(".."));
}

QString markerPath(const QString &directory, const QByteArray &sha1)
{
    return directory + QLatin1Char('/') + QString::fromLatin1(sha1) + QLatin1String(".sha1");
}

// Whether a meta file is there with the checksum its marker names; the file
// is left open on failure for the caller's message.
MetaFileState metaFileState(const QString &directory, const QString &fileName, QFile *file)
{
    if (fileName.isEmpty())
        return MetaFileState::Matches;
    if (!isSafeMetaFileName(fileName))
        return MetaFileState::InvalidName;
    file->setFileName(directory + QLatin1Char('/') + fileName);
    if (!file->open(QIODevice::ReadOnly))
        return MetaFileState::Unreadable;
    return QFileInfo::exists(markerPath(directory, sha1Hex(file))) ? MetaFileState::Matches
                                                                   : MetaFileState::UnexpectedChecksum;
}

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Size, modification time, inode and change time: a rewrite changes at least
// the change time, a replacement the inode as well.
QByteArray statStamp(const struct stat &status)
{
    return QByteArray::number(qint64(status.st_size)) + ' '
        + QByteArray::number(nanoseconds(status.st_mtim)) + ' '
        + QByteArray::number(quint64(status.st_ino)) + ' '
        + QByteArray::number(nanoseconds(status.st_ctim));
}

// The start of the second the file system's clock is in. A file changed
// before it has times that a later change cannot repeat, even on a file
// system that keeps whole seconds; a file changed within it is not stamped.
qint64 settledBefore()
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * 1000000000;
}

struct StampedCheck {
    bool matches = false;
    QByteArray stat;
    QByteArray sha1;
};

// A meta file whose stamp is the one recorded is trusted without reading it,
// as long as its marker is there. Any other is read; its stamp is kept when
// it matches and has not changed within the current second.
StampedCheck stampedCheck(const QString &directory, const QString &fileName,
                          const QByteArray &knownStat, const QByteArray &knownSha1, qint64 settled)
{
    StampedCheck result;
    if (fileName.isEmpty()) {
        result.matches = true;
        return result;
    }
    if (!isSafeMetaFileName(fileName))
        return result;
    const QString path = directory + QLatin1Char('/') + fileName;
    struct stat status {};
    if (!knownStat.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0
            && statStamp(status) == knownStat
            && ::access(QFile::encodeName(markerPath(directory, knownSha1)).constData(), F_OK) == 0) {
        result = { true, knownStat, knownSha1 };
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &status) != 0)
        return result;
    const QByteArray digest = sha1Hex(&file);
    result.matches = QFileInfo::exists(markerPath(directory, digest));
    if (result.matches && nanoseconds(status.st_mtim) < settled
            && nanoseconds(status.st_ctim) < settled) {
        result.stat = statStamp(status);
        result.sha1 = digest;
    }
    return result;
}

// The absolute folder that the package folders of a cache item are in,
// with a closing separator: made once, not once a package. Empty where it
// and a name would not be what a file information object makes of both
// (a cache item at the root).
QString packagesBase(const QString &path)
{
    const QString base = QFileInfo(path + QLatin1Char('/')).absoluteFilePath();
    return base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1String("//")) ? base : QString();
}

// Below this many files the pool costs more than it saves.
constexpr qsizetype ParallelMetaFileChecks = 64;

// The URL path as repository.txt stores it.
QString encodedPath(const QUrl &url)
{
    return url.path(QUrl::FullyEncoded).trimmed();
}

} // namespace

Metadata::Metadata() = default;

Metadata::Metadata(const QString &path)
    : CacheableItem(path)
{
}

Metadata::~Metadata() = default;

QString Metadata::updatesFilePath() const
{
    return path() + QLatin1String("/Updates.xml");
}

QString Metadata::repositoryFilePath() const
{
    return path() + QLatin1String("/repository.txt");
}

QByteArray Metadata::checksum() const
{
    QMutexLocker locker(&m_mutex);
    if (!m_checksum.isEmpty())
        return m_checksum;

    QFile file(updatesFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    m_checksum = sha1Hex(&file);
    return m_checksum;
}

void Metadata::setChecksum(const QByteArray &checksum)
{
    QMutexLocker locker(&m_mutex);
    m_checksum = checksum;
}

Repository Metadata::repository() const
{
    QMutexLocker locker(&m_mutex);
    return m_repository;
}

void Metadata::setRepository(const Repository &repository)
{
    QMutexLocker locker(&m_mutex);
    m_repository = repository;
}

bool Metadata::isAvailableFromDefaultRepository() const
{
    QMutexLocker locker(&m_mutex);
    return m_fromDefaultRepository;
}

void Metadata::setAvailableFromDefaultRepository(bool available)
{
    QMutexLocker locker(&m_mutex);
    m_fromDefaultRepository = available;
}

QDomDocument Metadata::updatesDocument() const
{
    QFile file(updatesFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        warnCannotOpen(lcInstallerInstallLog(), file, "for reading:");
        return QDomDocument();
    }
    QDomDocument document;
    QString errorMessage;
    if (!document.setContent(&file, &errorMessage)) {
        qCWarning(lcInstallerInstallLog) << "Cannot set document content:" << errorMessage;
        return QDomDocument();
    }
    return document;
}

QString Metadata::persistentRepositoryPath()
{
    QMutexLocker locker(&m_mutex);
    if (!m_persistentRepositoryPath.isEmpty())
        return m_persistentRepositoryPath;

    QFile file(repositoryFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        warnCannotOpen(lcDeveloperBuild(), file, "for reading:");
        return QString();
    }
    m_persistentRepositoryPath = QString::fromLatin1(file.readAll()).trimmed();
    return m_persistentRepositoryPath;
}

void Metadata::setPersistentRepositoryPath(const QUrl &url)
{
    QMutexLocker locker(&m_mutex);
    const QString repositoryPath = encodedPath(url);
    if (repositoryPath == m_persistentRepositoryPath)
        return;

    QFile file(repositoryFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        warnCannotOpen(lcInstallerInstallLog(), file, "for writing:");
        return;
    }
    file.write(repositoryPath.toLatin1());
    m_persistentRepositoryPath = repositoryPath;
}

bool Metadata::isValid() const
{
    QFile file(updatesFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        warnCannotOpen(lcInstallerInstallLog(), file, "for reading:");
        return false;
    }
    return verifyMetaFiles(&file);
}

bool Metadata::verifyMetaFiles(QFile *updateFile) const
{
    // A repository of thousands of packages is checked on every run: a
    // streamed pass is much cheaper than building its document. Anything
    // the pass cannot judge exactly as the document would is left to it.
    const qint64 start = updateFile->pos();
    QList<MetaFileCheck> checks;
    LumoUpdater::UpdatesInfo description(repository().postLoadComponentScript());
    QByteArray descriptionStamp;
    if (parseDescription(updateFile->fileName(), &description, &checks, &descriptionStamp)
        || collectMetaFiles(updateFile, &checks)) {
        QHash<QString, FileStamp> known;
        {
            QMutexLocker locker(&m_mutex);
            known = m_fileStamps;
        }
        const qint64 settled = settledBefore();
        const auto check = [&known, settled](const MetaFileCheck &file) {
            const auto stamp = known.constFind(file.key);
            return stamp == known.cend()
                ? stampedCheck(file.directory, file.fileName, QByteArray(), QByteArray(), settled)
                : stampedCheck(file.directory, file.fileName, stamp->stat, stamp->sha1, settled);
        };
        // A check that reads hashes a file: many are run on the pool, and the
        // first that fails is then checked again in order for its message.
        QList<StampedCheck> results;
        if (checks.size() >= ParallelMetaFileChecks) {
            results = QtConcurrent::blockingMapped(checks, check);
        } else {
            results.reserve(checks.size());
            for (const MetaFileCheck &file : std::as_const(checks))
                results.append(check(file));
        }
        QHash<QString, FileStamp> stamps;
        for (qsizetype i = 0; i < checks.size(); ++i) {
            const StampedCheck &result = results.at(i);
            if (!result.matches && !verifyMetaFile(checks.at(i).directory, checks.at(i).fileName))
                return false;
            if (result.matches && !result.stat.isEmpty())
                stamps.insert(checks.at(i).key, { result.stat, result.sha1 });
        }
        QMutexLocker locker(&m_mutex);
        if (stamps != m_fileStamps) {
            m_fileStamps = stamps;
            m_newFileStamps = true;
        }
        m_description = descriptionStamp.isEmpty() ? LumoUpdater::UpdatesInfo() : description;
        m_descriptionStamp = descriptionStamp;
        return true;
    }
    updateFile->seek(start);
    return verifyMetaFilesOfDocument(updateFile);
}

bool Metadata::collectMetaFiles(QIODevice *updateFile, QList<MetaFileCheck> *checks) const
{
    QList<LumoUpdater::PackageMetaFiles> packages;
    if (!readMetaFileNames(updateFile, &packages))
        return false;
    appendChecks(packages, checks);
    return true;
}

void Metadata::appendChecks(const QList<LumoUpdater::PackageMetaFiles> &packages,
                            QList<MetaFileCheck> *checks) const
{
    const QString base = packagesBase(path());
    for (const LumoUpdater::PackageMetaFiles &package : packages) {
        if (!isSafePathComponent(package.name) || !isSafePathComponent(package.version))
            continue;
        const QString directory = base.isEmpty()
            ? QFileInfo(QStringLiteral("%1/%2/").arg(path(), package.name)).absoluteFilePath()
            : QString(base % package.name % QLatin1Char('/'));
        // Each text made in one allocation: a check per meta file, on every run.
        for (const QString &file : package.files)
            checks->append({ directory, file, QString(package.name % QLatin1Char('/') % file) });
    }
}

bool Metadata::parseDescription(const QString &fileName, LumoUpdater::UpdatesInfo *description,
                                QList<MetaFileCheck> *checks, QByteArray *stamp) const
{
    struct stat before {};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &before) != 0)
        return false;
    const qint64 settled = settledBefore();
    // A file that has not settled cannot be known again by its stamp, so its
    // parse would be thrown away: the streamed pass makes the same checks.
    if (nanoseconds(before.st_mtim) >= settled || nanoseconds(before.st_ctim) >= settled)
        return false;
    description->setFileName(fileName);
    description->setRecordMetaFiles(true);
    description->parseFile();
    QList<LumoUpdater::PackageMetaFiles> packages;
    const bool told = description->metaFiles(&packages);
    description->setRecordMetaFiles(false);
    if (!told)
        return false;
    appendChecks(packages, checks);
    // Only a file that had settled and did not change while it was read can
    // be known again by its stamp.
    struct stat after {};
    if (::stat(QFile::encodeName(fileName).constData(), &after) == 0 && statStamp(after) == statStamp(before)) {
        *stamp = statStamp(before);
    }
    return true;
}

LumoUpdater::UpdatesInfo Metadata::takeDescription()
{
    QMutexLocker locker(&m_mutex);
    const LumoUpdater::UpdatesInfo description = std::exchange(m_description, LumoUpdater::UpdatesInfo());
    const QByteArray stamp = std::exchange(m_descriptionStamp, QByteArray());
    struct stat status {};
    if (stamp.isEmpty() || ::stat(QFile::encodeName(description.fileName()).constData(), &status) != 0
        || statStamp(status) != stamp) {
        return LumoUpdater::UpdatesInfo();
    }
    return description;
}

bool Metadata::verifyMetaFilesOfDocument(QFile *updateFile) const
{
    QDomDocument document;
    QString errorMessage;
    if (!document.setContent(updateFile, &errorMessage)) {
        qCWarning(lcInstallerInstallLog) << "Cannot set document content:" << errorMessage;
        return false;
    }

    struct MetaElement { const char *element; bool itself; const char *child; const char *attribute; };
    static const MetaElement metaElements[] = {
        { "Script", true, "Script", "" },
        { "Licenses", false, "License", "file" },
        { "UserInterfaces", false, "UserInterface", "" },
        { "Translations", false, "Translation", "" }
    };

    const QDomNodeList children = document.documentElement().childNodes();
    for (int i = 0; i < children.count(); ++i) {
        const QDomElement packageUpdate = children.at(i).toElement();
        if (packageUpdate.tagName() != QLatin1String("PackageUpdate"))
            continue;

        QString name;
        QString version;
        QString sha1;
        if (!parsePackageUpdate(packageUpdate.childNodes(), name, version, sha1, true, true))
            continue;
        // The job skipped such a package: it has no meta files to check.
        if (!isSafePathComponent(name) || !isSafePathComponent(version))
            continue;

        const QString metaDirectory = QStringLiteral("%1/%2/").arg(path(), name);
        for (const MetaElement &meta : metaElements) {
            const QDomElement found = packageUpdate.firstChildElement(QLatin1String(meta.element));
            if (found.isNull())
                continue;
            const QDomElement element = meta.itself ? packageUpdate : found;
            if (!verifyFileIntegrityFromElement(element, QLatin1String(meta.child),
                    QLatin1String(meta.attribute), metaDirectory)) {
                return false;
            }
        }
    }
    return true;
}

QJsonObject Metadata::fileStamps() const
{
    QMutexLocker locker(&m_mutex);
    QJsonObject stamps;
    for (auto it = m_fileStamps.cbegin(); it != m_fileStamps.cend(); ++it)
        stamps.insert(it.key(), QString::fromLatin1(it->sha1 + ' ' + it->stat));
    return stamps;
}

void Metadata::setFileStamps(const QJsonObject &stamps)
{
    QMutexLocker locker(&m_mutex);
    m_fileStamps.clear();
    m_fileStamps.reserve(stamps.size());
    for (auto it = stamps.constBegin(); it != stamps.constEnd(); ++it) {
        const QByteArray text = it.value().toString().toLatin1();
        // A digest, a space and four numbers; anything else is checked again.
        // Told in one pass without splitting: a cache holds a stamp for every
        // meta file.
        constexpr qsizetype digestSize = 40;
        const auto isHexDigit = [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        };
        if (text.size() <= digestSize || text.at(digestSize) != ' '
                || !std::all_of(text.cbegin(), text.cbegin() + digestSize, isHexDigit)
                || std::count(text.cbegin() + digestSize, text.cend(), ' ') != 4) {
            continue;
        }
        m_fileStamps.insert(it.key(), { text.mid(digestSize + 1), text.left(digestSize) });
    }
    m_newFileStamps = false;
}

bool Metadata::hasNewFileStamps() const
{
    QMutexLocker locker(&m_mutex);
    return m_newFileStamps;
}

void Metadata::setFileStampsWritten()
{
    QMutexLocker locker(&m_mutex);
    m_newFileStamps = false;
}

bool Metadata::isActive() const
{
    return repository().isValid();
}

bool Metadata::obsoletes(CacheableItem *other)
{
    Metadata *otherMetadata = dynamic_cast<Metadata *>(other);
    if (!otherMetadata || !isActive() || otherMetadata->isActive())
        return false;

    const QString otherPath = otherMetadata->persistentRepositoryPath();
    return persistentRepositoryPath() == otherPath
        || encodedPath(repository().url()) == otherPath;
}

bool Metadata::containsRepositoryUpdates() const
{
    QFile file(updatesFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        warnCannotOpen(lcInstallerInstallLog(), file, "for reading:");
        return false;
    }
    // The tag holds no white space and no line break, so a line holds it
    // exactly when the bytes do; only a file in UTF-16 or UTF-32, told by
    // its byte order mark, is read as text.
    const QByteArray head = file.peek(4);
    if (head.startsWith("\xff\xfe") || head.startsWith("\xfe\xff")
        || head == QByteArray("\0\0\xfe\xff", 4)) {
        QTextStream stream(&file);
        while (!stream.atEnd()) {
            if (stream.readLine().simplified().contains(QLatin1String("<RepositoryUpdate>")))
                return true;
        }
        return false;
    }
    static const QByteArray tag("<RepositoryUpdate>");
    constexpr qint64 ChunkSize = 256 * 1024;
    QByteArray chunk;
    while (true) {
        // The chunk keeps the tail of the one before: a tag may span both.
        const QByteArray tail = chunk.right(tag.size() - 1);
        const QByteArray read = file.read(ChunkSize);
        if (read.isEmpty())
            return false;
        chunk = tail + read;
        if (chunk.contains(tag))
            return true;
    }
}

bool verifyMetaFile(const QString &directory, const QString &fileName)
{
    QFile file;
    switch (metaFileState(directory, fileName, &file)) {
    case MetaFileState::Matches:
        return true;
    case MetaFileState::InvalidName:
        qCWarning(lcInstallerInstallLog) << "Invalid meta file name" << fileName;
        return false;
    case MetaFileState::Unreadable:
        warnCannotOpen(lcInstallerInstallLog(), file, "for reading:");
        return false;
    case MetaFileState::UnexpectedChecksum:
        qCWarning(lcInstallerInstallLog) << "Unexpected checksum for file" << fileName;
        return false;
    }
    return false;
}

bool verifyFileIntegrityFromElement(const QDomElement &element, const QString &childNodeName,
                                    const QString &attribute, const QString &metaDirectory)
{
    const QString directory = QFileInfo(metaDirectory).absoluteFilePath();
    const QDomNodeList nodes = element.childNodes();
    for (int i = 0; i < nodes.count(); ++i) {
        const QDomNode node = nodes.at(i);
        if (node.nodeName() != childNodeName)
            continue;
        const QString fileName = attribute.isEmpty()
                ? node.toElement().text() : node.toElement().attribute(attribute);
        if (!verifyMetaFile(directory, fileName))
            return false;
    }
    return true;
}

} // namespace Tavlo
