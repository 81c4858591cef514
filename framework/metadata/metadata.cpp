#include "metadata.h"

#include "pathcomponent.h"

#include "constants.h"
#include "globals.h"
#include "parsepackageupdate.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtCore/QXmlStreamReader>
#include <QtConcurrent/QtConcurrentMap>

namespace Tavlo {

namespace {

QByteArray sha1Hex(QFile *file)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(file);
    return hash.result().toHex();
}

void warnCannotOpen(const QLoggingCategory &category, const QFile &file, const char *mode)
{
    qCWarning(category) << "Cannot open" << file.fileName() << mode << file.errorString();
}

enum class MetaFileState { Matches, InvalidName, Unreadable, UnexpectedChecksum };

// Whether a meta file is there with the checksum its marker names; the file
// is left open on failure for the caller's message.
MetaFileState metaFileState(const QString &directory, const QString &fileName, QFile *file)
{
    if (fileName.isEmpty())
        return MetaFileState::Matches;
    // The name comes from the repository: it must stay in the package directory.
    if (QDir::isAbsolutePath(fileName)
            || QDir::cleanPath(fileName).split(QLatin1Char('/')).contains(QLatin1String(".."))) {
        return MetaFileState::InvalidName;
    }
    file->setFileName(directory + QLatin1Char('/') + fileName);
    if (!file->open(QIODevice::ReadOnly))
        return MetaFileState::Unreadable;
    const QString marker = directory + QLatin1Char('/') + QString::fromLatin1(sha1Hex(file))
            + QLatin1String(".sha1");
    return QFileInfo::exists(marker) ? MetaFileState::Matches : MetaFileState::UnexpectedChecksum;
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
    QList<std::pair<QString, QString>> checks;
    if (collectMetaFiles(updateFile, &checks)) {
        // Each check reads and hashes a file: many are run on the pool, and
        // the first that fails is then checked again in order for its message.
        QList<bool> matches;
        if (checks.size() >= ParallelMetaFileChecks) {
            matches = QtConcurrent::blockingMapped(checks, [](const std::pair<QString, QString> &check) {
                QFile file;
                return metaFileState(check.first, check.second, &file) == MetaFileState::Matches;
            });
        }
        for (qsizetype i = 0; i < checks.size(); ++i) {
            if (!matches.value(i, false) && !verifyMetaFile(checks.at(i).first, checks.at(i).second))
                return false;
        }
        return true;
    }
    updateFile->seek(start);
    return verifyMetaFilesOfDocument(updateFile);
}

bool Metadata::collectMetaFiles(QIODevice *updateFile,
                                QList<std::pair<QString, QString>> *checks) const
{
    QXmlStreamReader reader(updateFile);
    reader.setNamespaceProcessing(false);

    // The text of the current element as the document gives it; false where
    // they could differ (nested elements, white-space-only pieces, entities).
    const auto readText = [&reader](QString *text) { return readPlainElementText(reader, text); };
    // Skips the rest of the current element.
    const auto skip = [&reader]() { reader.skipCurrentElement(); return !reader.hasError(); };

    bool inRoot = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return false;
        if (token == QXmlStreamReader::EndElement) {
            inRoot = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!inRoot) {
            inRoot = true;
            continue;
        }
        if (reader.qualifiedName() != QLatin1String("PackageUpdate")) {
            if (!skip())
                return false;
            continue;
        }

        QString name;
        QString version;
        bool hasMeta = false;
        QStringList scripts;
        QStringList licenses;
        QStringList interfaces;
        QStringList translations;
        bool seenLicenses = false;
        bool seenInterfaces = false;
        bool seenTranslations = false;
        // The file names of the first list element's children named child.
        const auto readList = [&](QLatin1String child, bool fromAttribute, QStringList *files) {
            while (reader.readNextStartElement()) {
                if (reader.qualifiedName() != child) {
                    if (!skip())
                        return false;
                    continue;
                }
                if (fromAttribute) {
                    files->append(reader.attributes().value(QLatin1String("file")).toString());
                    if (!skip())
                        return false;
                } else {
                    QString text;
                    if (!readText(&text))
                        return false;
                    files->append(text);
                }
            }
            return !reader.hasError();
        };
        while (reader.readNextStartElement()) {
            const QStringView tag = reader.qualifiedName();
            QString text;
            if (tag == QLatin1String("Name")) {
                if (!readText(&name))
                    return false;
            } else if (tag == QLatin1String("Version")) {
                if (!readText(&version))
                    return false;
            } else if (tag == QLatin1String("Script")) {
                hasMeta = true;
                if (!readText(&text))
                    return false;
                scripts.append(text);
            } else if (tag == QLatin1String("Licenses")) {
                hasMeta = true;
                if (!(seenLicenses ? skip() : readList(QLatin1String("License"), true, &licenses)))
                    return false;
                seenLicenses = true;
            } else if (tag == QLatin1String("UserInterfaces")) {
                hasMeta = true;
                if (!(seenInterfaces ? skip()
                                     : readList(QLatin1String("UserInterface"), false, &interfaces))) {
                    return false;
                }
                seenInterfaces = true;
            } else if (tag == QLatin1String("Translations")) {
                hasMeta = true;
                if (!(seenTranslations ? skip()
                                       : readList(QLatin1String("Translation"), false, &translations))) {
                    return false;
                }
                seenTranslations = true;
            } else if (!skip()) {
                return false;
            }
        }
        if (reader.hasError())
            return false;
        if (!hasMeta || !isSafePathComponent(name) || !isSafePathComponent(version))
            continue;
        const QString directory = QFileInfo(QStringLiteral("%1/%2/").arg(path(), name)).absoluteFilePath();
        for (const QStringList *files : { &scripts, &licenses, &interfaces, &translations }) {
            for (const QString &file : *files)
                checks->append({ directory, file });
        }
    }
    return !reader.hasError();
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
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        if (stream.readLine().simplified().contains(QLatin1String("<RepositoryUpdate>")))
            return true;
    }
    return false;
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
