/*
 * Builds an offline installer in stages, each leaving files below the target directory that later
 * stages read: the package repository, then a staging folder with the metadata, then one compiled
 * resource made from that folder, and last the installer itself. Paths and packages gather in one
 * local result, which reaches the caller only when every stage has passed. Failures travel as
 * false plus a message, and a Tavlo::Error thrown while the installer is put together is turned
 * into that same form.
 */
#include "offlineinstallerbuilder.h"

#include "binarycontent.h"
#include "binaryformat.h"
#include "errors.h"
#include "libarchivearchive.h"
#include "resourcewriter.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>

namespace TestSupport {

namespace {

// Returns false in every case, so that a caller can set the message and leave in a single return
// statement. A null errorString just drops the message.
bool failed(QString *errorString, const QString &message)
{
    if (errorString)
        *errorString = message;
    return false;
}

// Makes the parent folders first, because opening a file does not create them. WriteOnly
// truncates, so a second write to a path replaces the first; empty data leaves an empty file and
// counts as success.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

bool OfflineInstallerBuilder::compileResources(const QString &directory, const QString &rccPath,
                                               QString *errorString)
{
    QByteArray qrc = "<RCC><qresource prefix=\"/\">\n";
    // Hidden files must be asked for, since QDir filters them out otherwise. Only files are
    // listed, so an empty folder leaves no entry in the resource.
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(directory).relativeFilePath(path);
        // Alias and path both land inside XML, so the characters special to it are escaped; an
        // unescaped ampersand in a file name would make the list malformed.
        qrc += "<file alias=\"" + relative.toHtmlEscaped().toUtf8() + "\">"
            + path.toHtmlEscaped().toUtf8() + "</file>\n";
    }
    qrc += "</qresource></RCC>\n";
    // The list lives outside the directory, so that it does not list itself.
    const QString qrcPath = rccPath + QLatin1String(".qrc");
    if (!writeFile(qrcPath, qrc))
        return failed(errorString, QStringLiteral("Cannot write \"%1\"").arg(qrcPath));

    QString error;
    if (!TavloTools::compileResourceProject(qrcPath, rccPath, &error))
        return failed(errorString, QStringLiteral("Cannot compile the resources: %1").arg(error));
    return true;
}

bool OfflineInstallerBuilder::write(const OfflineInstallerSpec &spec, const QString &directory,
                                    OfflineInstaller *written, QString *errorString)
{
    OfflineInstaller result;
    result.repository = directory + QLatin1String("/source-repository");
    result.installer = directory + QLatin1String("/installer");
    result.metaResource = directory + QLatin1String("/metadata.rcc");
    if (!RepositoryBuilder::write(spec.repository, result.repository, errorString, &result.packages))
        return false;

    // The metadata as an installer carries it: the description, each
    // package's meta files unpacked, and the configuration.
    // The installer's description names no metadata checksums: its meta
    // files travel unpacked.
    const QString metadata = directory + QLatin1String("/metadata");
    QFile updates(result.repository + QLatin1String("/Updates.xml"));
    QDomDocument description;
    if (!updates.open(QIODevice::ReadOnly) || !description.setContent(&updates))
        return failed(errorString, QStringLiteral("Cannot read \"%1\"").arg(updates.fileName()));
    const QDomNodeList checksums = description.elementsByTagName(QStringLiteral("SHA1"));
    // The node list is live and shrinks with each removal. Counting down keeps the remaining
    // indexes valid: three checksums go as 2, 1, 0, while counting up would skip some.
    for (int i = checksums.count() - 1; i >= 0; --i)
        checksums.at(i).parentNode().removeChild(checksums.at(i));
    if (!writeFile(metadata + QLatin1String("/Updates.xml"), description.toByteArray()))
        return failed(errorString, QStringLiteral("Cannot stage the metadata in \"%1\"").arg(metadata));
    // All meta archives unpack into the same root, so their contents merge into one tree beside
    // Updates.xml.
    for (const WrittenPackage &package : qAsConst(result.packages)) {
        if (package.metaArchive.isEmpty())
            continue;
        Tavlo::LibArchiveArchive archive(package.metaArchive);
        if (!archive.open(QIODevice::ReadOnly) || !archive.extract(metadata))
            return failed(errorString, QStringLiteral("Cannot unpack \"%1\": %2")
                                           .arg(package.metaArchive, archive.errorString()));
        archive.close();
    }
    for (const RepositoryPackage &package : spec.repository.packages)
        QDir().mkpath(metadata + QLatin1Char('/') + package.name);
    QList<RepositoryFile> files = spec.metadataFiles;
    // The configuration goes first, so an entry of metadataFiles with the same path overwrites it.
    // Both are written after the archives are unpacked and so win over files those brought.
    files.prepend(RepositoryFile{ QStringLiteral("installer-config/config.xml"), spec.configXml,
                                  0644, {} });
    for (const RepositoryFile &file : qAsConst(files)) {
        if (!writeFile(metadata + QLatin1Char('/') + file.path, file.data))
            return failed(errorString, QStringLiteral("Cannot write \"%1\"").arg(file.path));
    }
    if (!compileResources(metadata, result.metaResource, errorString))
        return false;

    try {
        // Being local to the try block, the file is closed, and its buffered data flushed, before
        // write() reports success.
        QFile out(result.installer);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(spec.codePart) != spec.codePart.size()) {
            return failed(errorString, QStringLiteral("Cannot write \"%1\"").arg(result.installer));
        }
        Tavlo::ResourceCollectionManager manager;
        Tavlo::ResourceCollection meta("QResources");
        meta.appendResource(QSharedPointer<Tavlo::Resource>::create(result.metaResource));
        manager.insertCollection(meta);
        for (int i = 0; i < result.packages.count(); ++i) {
            // Names come from the specification and archives from the written packages, matched by
            // index alone, so both lists must keep the same order.
            Tavlo::ResourceCollection collection(spec.repository.packages.at(i).name.toUtf8());
            // Each archive with its checksum file, as in a repository.
            for (const QString &archive : qAsConst(result.packages.at(i).contentArchives)) {
                for (const QString &path : { archive, archive + QLatin1String(".sha1") }) {
                    collection.appendResource(QSharedPointer<Tavlo::Resource>::create(
                        path, QFileInfo(path).fileName().toUtf8()));
                }
            }
            manager.insertCollection(collection);
        }
        Tavlo::BinaryContent::writeBinaryContent(&out, {}, manager,
                                                 Tavlo::BinaryContent::InstallerMarker,
                                                 Tavlo::BinaryContent::BinaryCookie);
    } catch (const Tavlo::Error &error) {
        return failed(errorString, error.message());
    }
    // After a failure the caller's structure is still as it was; a null pointer is accepted.
    if (written)
        *written = result;
    return true;
}

} // namespace TestSupport
