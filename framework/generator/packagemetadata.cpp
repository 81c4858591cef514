/*
 * Writes the metadata of a repository: the scripts, user interfaces, translations and licences of
 * the packages, and the Updates.xml that describes them. copyMetaData starts from the repository's
 * existing index or a new one and sends each package down one of two routes. Records with a
 * metaFile or metaNode are restored from what they carry; for the others copyPackageDirectory
 * turns meta/package.xml into a PackageUpdate element and copies the files it names. Sizes are
 * measured in repositoryDir, so the data must be in place there, and copiedFiles and contentSha1
 * filled in, before copyMetaData is called. Updates.xml is written after all the files.
 */
#include "packagemetadata.h"

#include "archivefactory.h"
#include "errors.h"
#include "fileio.h"
#include "fileutils.h"
#include "generatorarguments.h"
#include "generatorstrings_p.h"
#include "globals.h"
#include "packagecollection.h"
#include "scriptengine.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopedPointer>
#include <QtQml/QJSValue>
#include <QtXml/QDomDocument>

#include <memory>
#include <mutex>

using namespace Tavlo;

namespace TavloTools {

namespace {

// Stands in for a reason in extractArchive's first message, where there is no archive object that
// could be asked for an error string.
const char copyMetaDataSignature[] = "void TavloTools::copyMetaData(const QString&, const QString&, "
    "const PackageInfoVector&, const QString&, const QString&, const QStringList&)";

void extractArchive(const QString &path, const QString &targetDir)
{
    // The scoped pointer also frees the handler when one of the errors below is thrown.
    QScopedPointer<AbstractArchive> archive(ArchiveFactory::instance().create(path));
    if (!archive) {
        throw Error(tr("Could not create handler object for archive \"%1\": \"%2\".")
            .arg(path, QLatin1String(copyMetaDataSignature)));
    }
    // extract() runs only if open() succeeded, so errorString() belongs to whichever of the two
    // failed.
    if (!(archive->open(QIODevice::ReadOnly) && archive->extract(targetDir))) {
        throw Error(tr("Could not extract archive \"%1\": %2")
            .arg(QDir::toNativeSeparators(path), archive->errorString()));
    }
}

// One engine, created on first use, evaluates the scripts of all packages. Global state a script
// leaves behind is visible to the next one, which is why copyScriptFiles wraps each script in a
// function.
ScriptEngine *scriptEngine()
{
    static std::once_flag once;
    static std::unique_ptr<ScriptEngine> engine;
    std::call_once(once, [] { engine.reset(new ScriptEngine(nullptr)); });
    return engine.get();
}

// Copies the files named by the childNode elements under parentNode from the package's meta
// directory to targetDir/<name>, and returns their bare file names in the order copied. The name
// is taken from the attribute if one is given, otherwise from the element's text. A package
// without parentNode yields an empty list, not an error.
QStringList copyFilesFromNode(const QString &parentNode, const QString &childNode,
    const QString &attribute, const QString &kind, const QDomNode &package,
    const PackageInfo &info, const QString &targetDir)
{
    QStringList copied;
    const QDomNodeList nodes = package.firstChildElement(parentNode).childNodes();
    const QString metaDir = info.directory + QLatin1String("/meta");
    for (int i = 0; i < nodes.count(); ++i) {
        const QDomNode node = nodes.at(i);
        if (node.nodeName() != childNode)
            continue;
        const QString pattern = attribute.isEmpty() ? node.toElement().text()
                                                    : node.toElement().attribute(attribute);
        // The text is a wildcard pattern, so "*.ui" can stand for several files. A pattern without
        // any match throws below. If two patterns match the same file, the second copy throws,
        // because copyWithException does not overwrite.
        const QStringList files = QDir(metaDir).entryList(QStringList(pattern), QDir::Files);
        if (files.isEmpty()) {
            throw Error(tr("Cannot find any %1 matching \"%2\" while copying %1 of \"%3\".")
                .arg(kind, pattern, info.name));
        }
        for (const QString &file : files) {
            copyWithException(QString::fromLatin1("%1/%2").arg(metaDir, file),
                QString::fromLatin1("%1/%2/%3").arg(targetDir, info.name, file), kind);
            copied.append(file);
        }
    }
    return copied;
}

// Adds to both totals instead of setting them, so the caller can sum over many entries. An archive
// of 40 bytes holding files of 100 and 50 bytes adds 40 and 150; a plain file of 30 bytes adds 30
// to both.
void addSizes(const QString &path, quint64 *compressed, quint64 *uncompressed)
{
    const QFileInfo entry(path);
    if (entry.isDir()) {
        // Files only: a directory's own size is the file system's, not data.
        QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // Files below a directory are not opened as archives; their size on disk counts
            // towards both totals.
            const qint64 size = fileSize(it.fileInfo());
            *compressed += size;
            *uncompressed += size;
        }
        return;
    }
    QScopedPointer<AbstractArchive> archive(ArchiveFactory::instance().create(path));
    if (archive && archive->open(QIODevice::ReadOnly) && archive->isSupported()) {
        *compressed += fileSize(entry);
        const QList<ArchiveEntry> entries = archive->list();
        for (const ArchiveEntry &archived : entries)
            *uncompressed += archived.uncompressedSize;
        return;
    }
    // Reached when there is no handler for the file, or the handler cannot open it or does not
    // support it: the file counts as plain data.
    const qint64 size = fileSize(entry);
    *compressed += size;
    *uncompressed += size;
}

QDomElement textElement(QDomDocument &doc, const QString &name, const QString &text)
{
    QDomElement element = doc.createElement(name);
    element.appendChild(doc.createTextNode(text));
    return element;
}

void copyPackageDirectory(QDomDocument &doc, QDomElement &root, const QString &targetDir,
    const QString &repositoryDir, const PackageInfo &info)
{
    // The directory is made even if the package turns out to have no files to copy.
    if (!QDir(targetDir).mkpath(info.name))
        throw Error(tr("Cannot create directory \"%1\".").arg(info.name));

    const QString packageXml = QString::fromLatin1("%1/meta/package.xml").arg(info.directory);
    qCDebug(lcInstallerInstallLog) << "Copy meta data for package" << info.name << "using"
                                   << packageXml;
    QFile file(packageXml);
    openForRead(&file);
    QDomDocument packageDoc;
    QString message;
    int line = 0;
    int column = 0;
    // An unparsable description throws here in every case; "--ignore-invalid-packages" has no
    // influence on this step.
    if (!packageDoc.setContent(&file, &message, &line, &column)) {
        throw Error(tr("Cannot parse \"%1\": line: %2, column: %3: %4 (%5)")
            .arg(QDir::toNativeSeparators(packageXml)).arg(line).arg(column).arg(message, info.name));
    }
    file.close();

    QDomElement update = doc.createElement(QLatin1String("PackageUpdate"));
    update.appendChild(textElement(doc, QLatin1String("Name"), info.name));

    const QDomElement package = packageDoc.firstChildElement(QLatin1String("Package"));
    const QDomNodeList children = package.childNodes();
    bool foundDefault = false;
    bool foundVirtual = false;
    bool foundDisplayName = false;
    bool foundDownloadableArchives = false;
    bool foundCheckable = false;
    // These elements are not copied as plain text. Name was already written from info.name, and
    // the others hold nested elements or name files, so they are added further down, once their
    // files have been copied.
    static const QStringList blocked = { QLatin1String("UserInterfaces"),
        QLatin1String("Translations"), QLatin1String("Licenses"), QLatin1String("Name"),
        QLatin1String("Operations") };
    for (int i = 0; i < children.count(); ++i) {
        const QDomNode node = children.at(i);
        const QString name = node.nodeName();
        // The flags are set before the skip below and record only that an element is present, not
        // its value.
        foundDefault |= name == QLatin1String("Default");
        foundVirtual |= name == QLatin1String("Virtual");
        foundDisplayName |= name == QLatin1String("DisplayName");
        foundDownloadableArchives |= name == QLatin1String("DownloadableArchives");
        foundCheckable |= name == QLatin1String("Checkable");
        if (node.isComment() || !node.isElement() || blocked.contains(name))
            continue;
        // text() joins the text of all nested elements, so this suits flat elements only. The
        // attributes are not part of it and are carried over one by one.
        QDomElement element = textElement(doc, name, node.toElement().text());
        const QDomNamedNodeMap attributes = node.attributes();
        for (int j = 0; j < attributes.count(); ++j) {
            const QDomAttr attribute = attributes.item(j).toAttr();
            element.setAttribute(attribute.name(), attribute.value());
        }
        update.appendChild(element);
    }

    // Presence alone counts: <Default>false</Default> next to <Virtual> is still an error.
    if (foundDefault && foundVirtual) {
        throw Error(tr("Error: <Default> and <Virtual> elements are mutually exclusive in file \"%1\".")
            .arg(QDir::toNativeSeparators(packageXml)));
    }
    if (foundDefault && foundCheckable) {
        throw Error(tr("Error: <Default> and <Checkable>elements are mutually exclusive in file \"%1\".")
            .arg(QDir::toNativeSeparators(packageXml)));
    }
    if (!foundDisplayName) {
        qCWarning(lcInstallerInstallLog) << "No DisplayName tag found at" << info.name
                                         << ", using component Name instead.";
        update.appendChild(textElement(doc, QLatin1String("DisplayName"), info.name));
    }

    quint64 compressed = 0;
    quint64 uncompressed = 0;
    const QString dataDir = QString::fromLatin1("%1/%2/data").arg(repositoryDir, info.name);
    const QString componentDir = QString::fromLatin1("%1/%2").arg(repositoryDir, info.name);
    QFileInfoList entries;
    // With a data directory, its files and subdirectories are measured. Without one, only the
    // files directly in the component directory count, and its subdirectories are left out.
    if (QFileInfo(dataDir).isDir()) {
        entries = QDir(dataDir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    } else {
        entries = QDir(componentDir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    }
    qCDebug(lcInstallerInstallLog) << "calculate size of directory" << QFileInfo(dataDir).absoluteFilePath();
    for (const QFileInfo &entry : qAsConst(entries)) {
        // An entry whose size cannot be found is logged and passed over, so it does not stop the
        // generation.
        try {
            addSizes(entry.absoluteFilePath(), &compressed, &uncompressed);
        } catch (const Error &error) {
            qCDebug(lcInstallerInstallLog) << error.message();
        }
    }

    QDomElement updateFile = doc.createElement(QLatin1String("UpdateFile"));
    updateFile.setAttribute(QLatin1String("UncompressedSize"), QString::number(uncompressed));
    updateFile.setAttribute(QLatin1String("CompressedSize"), QString::number(compressed));
    updateFile.setAttribute(QLatin1String("OS"), QLatin1String("Any"));
    update.appendChild(updateFile);
    if (info.createContentSha1Node)
        update.appendChild(textElement(doc, QLatin1String("ContentSha1"), info.contentSha1));
    // A QDomElement is a handle to a shared node, so what is appended to update further down still
    // ends up under root.
    root.appendChild(update);

    bool mentionsArchives = foundDownloadableArchives;
    // Has to run before the test below, because a script that handles downloadable archives itself
    // also sets mentionsArchives.
    copyScriptFiles(children, info, mentionsArchives, targetDir);
    // The list is made up only if neither package.xml nor a script deals with archives. Copied
    // archives have the version in front of their name, and mid() cuts it off: with version
    // "1.0.0", "1.0.0data.7z" is listed as "data.7z".
    if (!mentionsArchives && !info.copiedFiles.isEmpty()) {
        QStringList archives;
        for (const QString &copied : info.copiedFiles) {
            if (!copied.endsWith(QLatin1String(".sha1")))
                archives.append(QFileInfo(copied).fileName().mid(info.version.size()));
        }
        update.appendChild(textElement(doc, QLatin1String("DownloadableArchives"),
                                       archives.join(QLatin1Char(','))));
    }

    const QStringList userInterfaces = copyFilesFromNode(QLatin1String("UserInterfaces"),
        QLatin1String("UserInterface"), QString(), QLatin1String("user interface"), package, info,
        targetDir);
    if (!userInterfaces.isEmpty()) {
        update.appendChild(textElement(doc, QLatin1String("UserInterfaces"),
                                       userInterfaces.join(QLatin1Char(','))));
    }

    // Stays empty with "--ignore-translations", and then no translated licences are looked for
    // below either.
    QStringList translations;
    if (!GeneratorArguments::contains(QLatin1String("--ignore-translations"))) {
        translations = copyFilesFromNode(QLatin1String("Translations"), QLatin1String("Translation"),
            QString(), QLatin1String("translation"), package, info, targetDir);
        if (!translations.isEmpty()) {
            update.appendChild(textElement(doc, QLatin1String("Translations"),
                                           translations.join(QLatin1Char(','))));
        }
    }

    const QStringList licenses = copyFilesFromNode(QLatin1String("Licenses"),
        QLatin1String("License"), QLatin1String("file"), QLatin1String("license"), package, info,
        targetDir);
    if (!licenses.isEmpty()) {
        for (const QString &translation : qAsConst(translations)) {
            for (const QString &license : licenses) {
                const QFileInfo licenseInfo(license);
                // Translation "de.qm" and licence "license.txt" give "license_de.txt". The result
                // of the copy is not checked, as a missing file is normal here.
                const QString name = QString::fromLatin1("%2_%3.%4").arg(licenseInfo.baseName(),
                    QFileInfo(translation).baseName(), licenseInfo.completeSuffix());
                // A licence need not exist in every language.
                QFile::copy(QString::fromLatin1("%1/meta/%2").arg(info.directory, name),
                    QString::fromLatin1("%1/%2/%3").arg(targetDir, info.name, name));
            }
        }
        // A clone, because appending the element itself would take it out of the package's
        // document. It keeps the nested License elements with their attributes, which textElement
        // would lose.
        update.appendChild(package.firstChildElement(QLatin1String("Licenses")).cloneNode());
    }

    const QDomElement operations = package.firstChildElement(QLatin1String("Operations"));
    if (!operations.isNull())
        update.appendChild(operations.cloneNode());
}

} // namespace

QString makePathAbsolute(const QString &path)
{
    // Relative paths are resolved against the current directory: "out" in /work becomes /work/out.
    if (QFileInfo(path).isRelative())
        return QDir::current().absoluteFilePath(path);
    return path;
}

void copyWithException(const QString &source, const QString &target, const QString &kind)
{
    qCDebug(lcInstallerInstallLog) << "Copying associated" << kind << "file" << source;
    const QFileInfo targetInfo(target);
    // Creates missing parent directories, which a script name such as "sub/install.qs" depends on.
    if (!targetInfo.dir().exists())
        mkpath(targetInfo.absolutePath());

    QFile file(source);
    // QFile::copy never overwrites, so a target that already exists ends in the error below, with
    // its own explanation.
    if (file.copy(target)) {
        qCDebug(lcInstallerInstallLog) << "done.";
        return;
    }
    qCDebug(lcInstallerInstallLog) << "failed!\n";
    throw Error(tr("Cannot copy the %1 file from \"%2\" to \"%3\": %4").arg(kind,
        QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
        targetInfo.exists() ? tr("Target already exist.") : file.errorString()));
}

// Checks and copies the file of each Script element. mentionsArchives is only ever set to true, so
// a value the caller passes in as true survives.
void copyScriptFiles(const QDomNodeList &childNodes, const PackageInfo &info,
                     bool &mentionsArchives, const QString &targetDir)
{
    for (int i = 0; i < childNodes.count(); ++i) {
        const QDomNode node = childNodes.at(i);
        if (node.nodeName() != QLatin1String("Script"))
            continue;
        const QString scriptName = node.toElement().text();
        if (scriptName.isEmpty())
            continue;
        // The name becomes a path under meta/ and under the target: keep it there.
        const QString cleaned = QDir::cleanPath(scriptName);
        // The test works on the cleaned path because ".." can hide in the middle: "sub/../../a.qs"
        // becomes "../a.qs" and is refused, while "sub/./a.qs" becomes "sub/a.qs" and is accepted.
        if (QDir::isAbsolutePath(cleaned) || cleaned == QLatin1String("..")
                || cleaned.startsWith(QLatin1String("../"))) {
            throw Error(tr("Cannot open component script at \"%1\".").arg(scriptName));
        }

        QFile script(QString::fromLatin1("%1/meta/%2").arg(info.directory, cleaned));
        if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
            throw Error(tr("Cannot open component script at \"%1\".")
                .arg(QDir::toNativeSeparators(script.fileName())));
        }
        const QString content = QString::fromUtf8(script.readAll());
        script.close();
        // A plain text search: the name counts wherever it occurs in the script, even in a
        // comment.
        if (content.contains(QLatin1String("addDownloadableArchive"))
                || content.contains(QLatin1String("removeDownloadableArchive"))) {
            mentionsArchives = true;
        }

        // The function keeps the script's declarations local, so a Component declared by an
        // earlier script in the shared engine cannot satisfy the check for this one. The opening
        // part adds no line break, so reported line numbers match the file.
        const QJSValue value = scriptEngine()->evaluate(QLatin1String("(function() {") + content
            + QLatin1String(";    if (typeof Component == \"undefined\")        throw \"Missing "
                            "Component constructor. Please check your script.\";})();"),
            script.fileName(), 1);
        if (value.isError()) {
            const QString text = value.toString();
            throw Error(tr("Exception while loading component script at \"%1\": %2")
                .arg(QDir::toNativeSeparators(script.fileName()),
                     text.isEmpty() ? tr("Unknown error.")
                                    : text + tr(" on line number: ")
                                          + value.property(QLatin1String("lineNumber")).toString()));
        }
        // Reached only after the script was evaluated without an error, so a broken script is not
        // copied.
        copyWithException(script.fileName(),
            QString::fromLatin1("%1/%2/%3").arg(targetDir, info.name, cleaned), tr("script"));
    }
}

void copyMetaData(const QString &outDir, const QString &repositoryDir,
                  const PackageInfoVector &packages, const QString &appName,
                  const QString &appVersion, const QStringList &uniteMetadatas)
{
    const QString targetDir = makePathAbsolute(outDir);
    if (!QFileInfo::exists(targetDir))
        mkpath(targetDir);

    QDomDocument doc;
    QDomElement root;
    QFile existing(repositoryDir + QLatin1String("/Updates.xml"));
    // A missing index and one that cannot be parsed both lead to a new document. appName and
    // appVersion are used only there; an existing index keeps its own values.
    if (existing.open(QIODevice::ReadOnly) && doc.setContent(&existing)) {
        root = doc.documentElement();
        for (const PackageInfo &info : packages) {
            const QDomNodeList children = root.childNodes();
            // Goes backwards because removing a child shifts the ones after it, while those still
            // to be visited keep their index. Without the removal, a package generated again would
            // be listed twice.
            for (int i = children.count() - 1; i >= 0; --i) {
                const QDomNode node = children.at(i);
                if (node.nodeName() == QLatin1String("PackageUpdate")
                        && node.firstChildElement(QLatin1String("Name")).text() == info.name) {
                    root.removeChild(node);
                }
            }
        }
        root = doc.documentElement();
        // The root is taken out of the document while packages are added, and put back just before
        // writing, as it is for a new document.
        doc.removeChild(root);
    } else {
        // Drops whatever a failed parse may have left in doc.
        doc = QDomDocument();
        root = doc.createElement(QLatin1String("Updates"));
        root.appendChild(textElement(doc, QLatin1String("ApplicationName"), appName));
        root.appendChild(textElement(doc, QLatin1String("ApplicationVersion"), appVersion));
        root.appendChild(textElement(doc, QLatin1String("Checksum"), QLatin1String("true")));
    }
    existing.close();

    for (const PackageInfo &info : packages) {
        if (!info.metaFile.isEmpty() || !info.metaNode.isEmpty()) {
            if (!info.metaFile.isEmpty()) {
                extractArchive(info.metaFile, targetDir);
            } else {
                const QStringList files = QDir(info.directory).entryList(QDir::Files);
                for (const QString &file : files) {
                    // Only files directly in the directory are considered, and data archives with
                    // their checksums are not metadata, so they are left out.
                    if (!isArchiveOrChecksum(file)) {
                        copyWithException(QString::fromLatin1("%1/%2").arg(info.directory, file),
                            QString::fromLatin1("%1/%2/%3").arg(targetDir, info.name, file),
                            QLatin1String("cached metadata"));
                    }
                }
            }
            QDomDocument node;
            // Both kinds of record need metaNode: one that has only a metaFile fails here, after
            // its archive was extracted.
            if (!node.setContent(info.metaNode)) {
                throw Error(tr("Cannot restore \"PackageUpdate\" description for node %1")
                    .arg(info.name));
            }
            // The element belongs to the temporary document, so a deep copy owned by doc is added
            // instead.
            root.appendChild(doc.importNode(node.documentElement(), true));
            continue;
        }
        copyPackageDirectory(doc, root, targetDir, repositoryDir, info);
    }

    // Comes after the packages because copyWithException refuses existing targets: a file of the
    // same name unpacked earlier would make a package's copy fail.
    for (const QString &unite : uniteMetadatas)
        extractArchive(QDir(repositoryDir).absoluteFilePath(unite), targetDir);

    doc.appendChild(root);
    // An error in any step above ends the run before this file is opened, though files already
    // copied stay in targetDir.
    QFile updates(targetDir + QLatin1String("/Updates.xml"));
    openForWrite(&updates);
    blockingWrite(&updates, doc.toByteArray(1));
}

} // namespace TavloTools
