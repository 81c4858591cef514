/*
 * Builds the metadata of a repository in a working directory and then moves it into the
 * repository. createRepository runs the steps: it has the component data and meta files copied,
 * lets compressMetaDirectories pack the meta directories into one united archive, into one archive
 * per package, or both, and ends with placeMetadata. The united and the split step work on one
 * shared Updates.xml document in memory and record in it the SHA1 of the archives they make.
 * Uniting has to come first, because splitting clears the loose files that the united archive
 * packs. The document goes to disk once both steps are done.
 */
#include "repositorygen.h"

#include "archivefactory.h"
#include "componentdata.h"
#include "directoryutils.h"
#include "errors.h"
#include "fileio.h"
#include "fileutils.h"
#include "generatorstrings_p.h"
#include "globals.h"
#include "packagemetadata.h"
#include "utils.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopedPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Tavlo;

namespace TavloTools {

namespace {

// placeMetadata compares this with paths relative to the metadata directory, so it matches just
// the file at the root, not one of the same name in a package directory.
const QString updatesXml = QStringLiteral("Updates.xml");

// Tells the root files that a new run may replace or delete from the ones it must leave alone. The
// name has to be a bare file name. "Updates.xml" and "2024-03-05-1407_meta.7z" match, while a
// package's "1.2.0meta.7z" does not, as it has no underscore before "meta".
bool isRootMetaFile(const QString &name)
{
    return QDir::match(QStringLiteral("Updates*.xml"), name)
        || QDir::match(QStringLiteral("*_meta.7z"), name);
}

// A file that cannot be opened or parsed gives a null document instead of an error. Lookups in a
// null document find nothing, so existingUniteMeta7z treats a missing Updates.xml like one that
// names no united archive.
QDomDocument readDocument(const QString &path)
{
    QDomDocument doc;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return QDomDocument();
    return doc;
}

// Replaces the file's content with the whole document, each nesting level indented by one space.
void writeDocument(const QString &path, const QDomDocument &doc)
{
    QFile file(path);
    openForWrite(&file);
    blockingWrite(&file, doc.toByteArray(1));
}

} // namespace

// Works on handles into the document, so changing an element taken from the list changes doc
// itself. An empty name selects every element in the list, which is how unifyMetadata marks the
// root. With a name, elements whose Name child is missing or different are passed over, and the
// search goes on after a match, so several entries of one name all get the checksum.
void writeSHA1ToNodeWithName(QDomDocument &doc, QDomNodeList &elements, const QByteArray &sha1sum,
                             const QString &name)
{
    if (name.isEmpty())
        qCDebug(lcInstallerInstallLog) << "Writing sha1sum node.";
    else
        qCDebug(lcInstallerInstallLog) << "Searching sha1sum node for" << name;
    const QString value = QString::fromLatin1(sha1sum.toHex());
    for (int i = 0; i < elements.count(); ++i) {
        QDomNode element = elements.at(i);
        if (!name.isEmpty()) {
            const QDomElement nameElement = element.firstChildElement(QLatin1String("Name"));
            if (nameElement.isNull() || nameElement.text() != name)
                continue;
        }
        QDomElement old = element.firstChildElement(QLatin1String("SHA1"));
        // An empty SHA1 element counts as having no checksum: it skips the comparison and is
        // replaced below.
        if (!old.isNull() && old.hasChildNodes()) {
            const QString oldText = old.firstChild().nodeValue();
            if (oldText == value) {
                qCDebug(lcInstallerInstallLog) << "- keeping the existing sha1sum" << value;
                continue;
            }
            qCDebug(lcInstallerInstallLog) << "- clearing the old sha1sum" << oldText;
            old.removeChild(old.firstChild());
        }
        QDomElement sha1 = doc.createElement(QLatin1String("SHA1"));
        sha1.appendChild(doc.createTextNode(value));
        // Replacing the old node keeps the position of SHA1 among its siblings; appending puts a
        // new one last.
        if (old.isNull())
            element.appendChild(sha1);
        else
            element.replaceChild(sha1, old);
        qCDebug(lcInstallerInstallLog) << "- writing the sha1sum" << value;
    }
}

namespace {

// Every file the metadata directory will place, relative to it.
QStringList filesToPlace(const QString &metaDir)
{
    // The list is complete before placeMetadata moves anything, so the directory is not walked
    // while its files are being renamed away. Hidden and system files are asked for explicitly
    // because QDir filters leave them out by default.
    QStringList files;
    QDirIterator it(metaDir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir base(metaDir);
    while (it.hasNext())
        files.append(base.relativeFilePath(it.next()));
    return files;
}

// Places the new metadata so that Updates.xml always names existing archives:
// collisions are found before anything changes, Updates.xml is renamed in
// last, and the files it no longer names go after that.
void placeMetadata(const QString &metaDir, const QString &repositoryDir)
{
    const QStringList files = filesToPlace(metaDir);
    const QDir repository(repositoryDir);
    // A file in a package directory must be new. If "org.a/1.2.0meta.7z" is in the repository
    // already, the run stops here with nothing moved, while "Updates.xml" or a root "_meta.7z"
    // archive may exist and be overwritten.
    for (const QString &file : files) {
        const bool replaceable = !file.contains(QLatin1Char('/')) && isRootMetaFile(file);
        if (!replaceable && QFileInfo::exists(repository.filePath(file))) {
            throw Error(tr("Cannot move file from \"%1\" to \"%2\": %3").arg(
                QDir::toNativeSeparators(QDir(metaDir).filePath(file)),
                QDir::toNativeSeparators(repository.filePath(file)),
                tr("Destination file exists")));
        }
    }
    // Taken before the moves, so it holds what the previous state left at the root. The cleanup at
    // the end compares it with the new files.
    const QStringList oldRootFiles = repository.entryList(QDir::Files);
    auto place = [&](const QString &file) {
        const QString source = QDir(metaDir).filePath(file);
        const QString target = repository.filePath(file);
        mkpath(QFileInfo(target).absolutePath());
        // On POSIX systems std::rename replaces an existing target in one step, which Updates.xml
        // relies on; QFile::rename would refuse an existing target. Source and target must then
        // lie on the same file system, since the call does not copy.
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
            throw Error(tr("Cannot move file from \"%1\" to \"%2\": %3").arg(
                QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                QString::fromLocal8Bit(std::strerror(errno))));
        }
    };
    for (const QString &file : files) {
        if (file != updatesXml)
            place(file);
    }
    // Until this rename the old Updates.xml is still in force, and the archives it names are still
    // there because the cleanup has not run.
    if (files.contains(updatesXml))
        place(updatesXml);
    for (const QString &old : oldRootFiles) {
        // Other root files stay untouched, and so does an old name that was just written again, as
        // when two runs fall into the same minute and produce the same united archive name.
        if (isRootMetaFile(old) && !files.contains(old))
            QFile::remove(repository.filePath(old));
    }
}

} // namespace

// The keys are package names, which splitMetadata looks up by the names of the directories in
// metaDir, so the two have to agree. If a name occurs twice, the later version wins.
PathToVersionMap buildPathToVersionMapping(const PackageInfoVector &info)
{
    PathToVersionMap map;
    for (const PackageInfo &package : info)
        map.insert(package.name, package.version);
    return map;
}

// Returns the bare file name from the first MetadataName element, or an empty string if there is
// none. A named archive that is missing throws, because its contents could not be carried over
// into the next united archive.
QString existingUniteMeta7z(const QString &repositoryDir)
{
    const QDomDocument doc = readDocument(repositoryDir + QLatin1String("/Updates.xml"));
    const QDomNode node = doc.elementsByTagName(QLatin1String("MetadataName")).at(0);
    if (!node.isElement())
        return QString();
    const QString name = node.toElement().text();
    const QString path = QDir(repositoryDir).filePath(name);
    if (!QFileInfo::exists(path)) {
        throw Error(tr("Unite meta7z \"%1\" does not exist in repository \"%2\"")
            .arg(QDir::toNativeSeparators(path), repositoryDir));
    }
    return name;
}

// Packs all package directories of metaDir into one new archive together with those of the
// existing united archive that this run did not rebuild. The document is passed by value, but
// QDomDocument copies share their content, so the checksum and name set here reach the caller's
// document. The result lists the packed directories. Those under temp are deleted with it on
// return, so they no longer exist when the caller sees the list.
QStringList unifyMetadata(const QString &metaDir, const QString &existingUnite7zUrl,
                          QDomDocument doc)
{
    const QDir dir(metaDir);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList paths;
    for (const QString &name : names)
        paths.append(dir.absoluteFilePath(name));

    // Beside the metadata, so that nothing is extracted outside the run's own tree.
    QTemporaryDir temp(QDir::cleanPath(metaDir + QLatin1String("/../unite-XXXXXX")));
    if (!temp.isValid())
        throw Error(tr("Cannot create directory \"%1\".").arg(temp.path()));
    if (!existingUnite7zUrl.isEmpty()) {
        QScopedPointer<AbstractArchive> archive(ArchiveFactory::instance().create(existingUnite7zUrl));
        if (!archive) {
            throw Error(tr("Could not create handler object for archive \"%1\": \"%2\".").arg(
                existingUnite7zUrl, QLatin1String("QStringList TavloTools::unifyMetadata(const "
                                                  "QString&, const QString&, QDomDocument)")));
        }
        if (!(archive->open(QIODevice::ReadOnly) && archive->extract(temp.path()))) {
            throw Error(tr("Could not extract archive \"%1\": %2")
                .arg(QDir::toNativeSeparators(existingUnite7zUrl), archive->errorString()));
        }
        const QDir extracted(temp.path());
        const QStringList carried = extracted.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : carried) {
            // The fresh directory wins over the carried one. With A in metaDir and A and B in the
            // old archive, the list becomes A from metaDir and B from temp, so neither occurs
            // twice.
            if (!names.contains(name))
                paths.append(extracted.absoluteFilePath(name));
        }
    }

    // The ending has to match the "*_meta.7z" pattern of isRootMetaFile, or placeMetadata would
    // neither replace nor clean up these archives. The time goes down to the minute, as in
    // "2024-03-05-1407_meta.7z".
    const QString archiveName = QDateTime::currentDateTime().toString(QLatin1String("yyyy-MM-dd-hhmm"))
        + QLatin1String("_meta.7z");
    const QString archivePath = dir.absoluteFilePath(archiveName);
    createArchive(archivePath, paths, AbstractArchive::Normal);

    QDomNodeList roots = doc.elementsByTagName(QLatin1String("Updates"));
    // The hash is taken from the finished archive file, so this has to follow createArchive. The
    // empty name applies the checksum to the Updates element itself.
    writeSHA1ToNodeWithName(doc, roots, calculateHash(archivePath, QCryptographicHash::Sha1), QString());
    qCDebug(lcInstallerInstallLog) << "Updating the metadata node with name " << archiveName;
    // Readers need MetadataName beside SHA1 on the root: the name finds the archive and the
    // checksum verifies it. A document without an Updates element gets neither.
    if (roots.count() > 0) {
        QDomElement root = roots.at(0).toElement();
        QDomElement nameElement = doc.createElement(QLatin1String("MetadataName"));
        nameElement.appendChild(doc.createTextNode(archiveName));
        const QDomElement old = root.firstChildElement(QLatin1String("MetadataName"));
        if (old.isNull())
            root.appendChild(nameElement);
        else
            root.replaceChild(nameElement, old);
    }
    return paths;
}

// Turns each listed directory into one that holds a single archive. For "org.a" at version "1.2.0"
// the archive is first made as metaDir/1.2.0meta.7z, then the loose files are cleared and it is
// moved to org.a/1.2.0meta.7z. Changes to doc reach the caller, since QDomDocument copies share
// their content.
void splitMetadata(const QStringList &entryList, const QString &metaDir, QDomDocument doc,
                   const PathToVersionMap &versionMapping)
{
    QDomNodeList elements = doc.elementsByTagName(QLatin1String("PackageUpdate"));
    const QDir dir(metaDir);
    for (const QString &name : entryList) {
        const QString path = dir.absoluteFilePath(name);
        const QString archiveName = versionMapping.value(name) + QLatin1String("meta.7z");
        const QString archivePath = dir.absoluteFilePath(archiveName);
        // Made beside the directory, so that it neither packs itself nor is cleared with the loose
        // files. Packages of equal version share this interim name, which works because each
        // archive is moved away before the next one is made.
        createArchive(archivePath, QStringList(path), AbstractArchive::Normal);
        removeFiles(path, true);
        writeSHA1ToNodeWithName(doc, elements, calculateHash(archivePath, QCryptographicHash::Sha1), name);
        const QString target = path + QLatin1Char('/') + archiveName;
        if (!QFile::rename(archivePath, target)) {
            throw Error(tr("Cannot move file \"%1\" to \"%2\".").arg(
                QDir::toNativeSeparators(archivePath), QDir::toNativeSeparators(target)));
        }
    }
}

void compressMetaDirectories(const QString &metaDir, const QString &existingUnite7zUrl,
                             const PathToVersionMap &versionMapping,
                             bool createSplitMetadata, bool createUnifiedMetadata)
{
    const QString updatesPath = metaDir + QLatin1String("/Updates.xml");
    QDomDocument doc = readDocument(updatesPath);
    if (doc.isNull())
        qCDebug(lcInstallerInstallLog) << "Cannot find Updates.xml";
    // Listed before uniting and used for splitting, so that directories carried over from an old
    // united archive, which exist just in its temporary directory, are not split.
    const QStringList names = QDir(metaDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList unitedPaths;
    if (createUnifiedMetadata)
        unitedPaths = unifyMetadata(metaDir, existingUnite7zUrl, doc);
    if (createSplitMetadata) {
        splitMetadata(names, metaDir, doc, versionMapping);
    } else {
        // Without split archives the united one replaces the loose directories. With neither kind
        // requested the list is empty and the loose files stay as they are.
        for (const QString &path : qAsConst(unitedPaths))
            removeFiles(path, true);
    }
    writeDocument(updatesPath, doc);
}

void createRepository(RepositoryInfo info, PackageInfoVector *packages, const QString &metaDir,
                      bool createComponentMetadata, bool createUnifiedMetadata,
                      const QString &archiveSuffix,
                      AbstractArchive::CompressionLevel compression)
{
    // Holds the versions as they are on entry, before copyComponentData is given the packages
    // through a non-const pointer.
    const PathToVersionMap versionMapping = buildPathToVersionMapping(*packages);
    const QStringList directories = info.packages + info.repositoryPackages;

    QStringList unitedArchives;
    // Collects the united archives at the root of the source repositories, which copyMetaData
    // takes as another source of meta files.
    for (const QString &repository : qAsConst(info.repositoryPackages)) {
        const QDir dir(repository);
        const QStringList names = dir.entryList(QStringList(QLatin1String("*_meta.7z")), QDir::Files);
        for (const QString &name : names)
            unitedArchives.append(dir.absoluteFilePath(name));
    }

    copyComponentData(directories, info.repositoryDir, packages, archiveSuffix, compression);
    copyMetaData(metaDir, info.repositoryDir, *packages, QLatin1String("{AnyApplication}"),
                 QLatin1String("1.0.0"), unitedArchives);

    QString existingUnite;
    // Has to run before placeMetadata, which deletes the old united archive once the new
    // Updates.xml is in place.
    const QString uniteName = existingUniteMeta7z(info.repositoryDir);
    if (!uniteName.isEmpty())
        existingUnite = info.repositoryDir + QLatin1Char('/') + uniteName;
    compressMetaDirectories(metaDir, existingUnite, versionMapping, createComponentMetadata,
                            createUnifiedMetadata);
    placeMetadata(metaDir, info.repositoryDir);
}

void printRepositoryGenOptions()
{
    static const char *const lines[] = {
        "  -p|--packages dir         The directory containing the available packages.",
        "                            This entry can be given multiple times.",
        "  --repository dir          The directory containing the available repository.",
        "                            This entry can be given multiple times.",
        "  -e|--exclude p1,...,pn    Exclude the given packages.",
        "  -i|--include p1,...,pn    Include the given packages and their dependencies",
        "                            from the repository.",
        "  --ignore-translations     Do not use any translation",
        "  --ignore-invalid-packages Ignore all invalid packages instead of aborting.",
        "  --ignore-invalid-repositories Ignore all invalid repositories instead of aborting.",
        "  -s|--sha-update p1,...,pn List of packages which are updated using",
        "                            content sha1 instead of version number.",
    };
    // fputs prints the text literally, so a percent sign in a help line would need no escaping.
    for (const char *line : lines) {
        std::fputs(line, stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
    }
}

} // namespace TavloTools
