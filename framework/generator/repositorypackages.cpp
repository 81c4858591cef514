/*
 * Collects the packages that existing repositories offer, as records from which a new repository
 * can be built. createListOfRepositoryPackages passes each directory to readRepository, which
 * parses its Updates.xml, filters the entries by name and has readPackageUpdate fill in paths,
 * dependencies and the raw XML. The records end up in one RepositoryPackageList shared by all
 * directories, which settles which version of a name survives. The order of the directories
 * therefore matters when versions are equal. Names that become part of file paths are checked
 * before the paths are built.
 */
#include "packagecollection.h"

#include "errors.h"
#include "generatorarguments.h"
#include "generatorstrings_p.h"
#include "globals.h"
#include "pathcomponent.h"
#include "utils.h"
#include "versioncompare.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTextStream>
#include <QtXml/QDomDocument>

using namespace Tavlo;

namespace TavloTools {

namespace {

// The packages found so far, one per name. A record that loses to a greater
// version is only marked, so that the name index stays valid; the live ones
// are returned in order at the end.
class RepositoryPackageList
{
public:
    // A result of zero or less keeps the known record, so the repository read first wins unless a
    // later one compares greater. After A 1.0, B 1.0 and A 2.0 the records are A 1.0, B 1.0, A 2.0
    // with the live flags false, true, true, and the index points A to 2 and B to 1.
    void add(PackageInfo &&package)
    {
        const auto found = m_indexByName.constFind(package.name);
        if (found == m_indexByName.constEnd()) {
            qCDebug(lcInstallerInstallLog) << "- it provides the package" << package.name << " - "
                                           << package.version;
        } else if (LumoUpdater::compareVersion(package.version,
                                               m_packages.at(found.value()).version) < 1) {
            qCDebug(lcInstallerInstallLog) << "- it provides an old version of the package"
                                           << package.name << " - " << package.version
                                           << "- ignored";
            return;
        } else {
            qCDebug(lcInstallerInstallLog) << "- it provides a new version of the package"
                                           << package.name << " - " << package.version
                                           << "- replaced";
            // Has to precede the insert below, which overwrites the index that found refers to.
            m_live[found.value()] = false;
        }
        // The size before the append is the position the record is about to get, and the name must
        // be read before the record is moved away.
        m_indexByName.insert(package.name, m_packages.size());
        m_packages.append(std::move(package));
        m_live.append(true);
    }

    // Moves the surviving records out, so the list must not be used afterwards. A package that
    // replaced an older version stands where the newer one was found, not in the place of the old
    // one.
    PackageInfoVector take()
    {
        PackageInfoVector result;
        result.reserve(m_indexByName.size());
        for (qsizetype i = 0; i < m_packages.size(); ++i) {
            if (m_live.at(i))
                result.append(std::move(m_packages[i]));
        }
        return result;
    }

private:
    PackageInfoVector m_packages;
    // Runs parallel to m_packages: one flag for each record, appended together with it.
    QList<bool> m_live;
    QHash<QString, qsizetype> m_indexByName;
};

// Looks at the files directly in the directory, not below it. One that is neither an archive nor a
// checksum is enough.
bool holdsMetaFiles(const QString &directory)
{
    const QStringList files = QDir(directory).entryList(QDir::Files);
    for (const QString &file : files) {
        if (!isArchiveOrChecksum(file))
            return true;
    }
    return false;
}

// The metadata archive of a package of a repository that keeps one per
// package; empty when its meta files lie in its directory already.
QString findMetaFile(const QString &repositoryDir, const PackageInfo &package,
                     const QDomElement &update)
{
    // The multi-argument arg call fills the places in one pass, so a percent sign in a path or
    // version is not taken for another place. For version 1.2.0 this gives directory/1.2.0meta.7z,
    // the name splitMetadata produces.
    const QString beside = QString::fromLatin1("%1/%3%2").arg(package.directory,
        QLatin1String("meta.7z"), package.version);
    if (QFileInfo::exists(beside))
        return beside;
    // The second layout keeps the archive at the root, as in repositoryDir/org.a-1.2.0-meta.7z.
    const QString atRoot = QString::fromLatin1("%1/%2-%3-%4").arg(repositoryDir, package.name,
        package.version, QLatin1String("meta.7z"));
    if (QFileInfo::exists(atRoot))
        return atRoot;
    if (holdsMetaFiles(package.directory))
        return QString();
    // Nothing was found, which is an error just when the entry refers to content that would have
    // come from the meta files. A package without these elements can do without an archive.
    for (const char *tag : { "Script", "Licenses", "UserInterfaces", "Translations" }) {
        if (!update.firstChildElement(QLatin1String(tag)).isNull()) {
            throw Error(tr("Could not find metadata archive for component %1 %2 in repository %3.")
                            .arg(package.name, package.version, repositoryDir));
        }
    }
    return QString();
}

// Fills package from its PackageUpdate element. The name and version must be set already, as every
// path here is built from them, and the directory has to be set before findMetaFile reads it. With
// united set, no archive is looked up for the single package, because its meta files are in the
// repository's common one.
void readPackageUpdate(const QString &repositoryDir, bool united, const QDomElement &update,
                       PackageInfo *package)
{
    // The version and the archive names become file names in the package's
    // directory.
    if (!package->version.isEmpty() && !isSafePathComponent(package->version)) {
        throw Error(tr("Invalid version \"%1\" of component %2.")
                        .arg(package->version, package->name));
    }
    package->directory = packageDirectory(repositoryDir, package->name);
    if (!united && !update.firstChildElement(QLatin1String("SHA1")).isNull())
        package->metaFile = findMetaFile(repositoryDir, *package, update);

    for (QDomElement child = update.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("Dependencies")) {
            package->dependencies = child.text().split(commaRegExp(), Qt::SkipEmptyParts);
        } else if (child.tagName() == QLatin1String("DownloadableArchives")) {
            const QStringList archives = child.text().split(commaRegExp(), Qt::SkipEmptyParts);
            // Each archive brings its checksum file along: "content.7z" at version 1.2.0 adds
            // directory/1.2.0content.7z and the same path with ".sha1". The name is checked first,
            // since it becomes part of both paths.
            for (const QString &archive : archives) {
                if (!isSafePathComponent(archive)) {
                    throw Error(tr("Invalid archive name \"%1\" of component %2.")
                                    .arg(archive, package->name));
                }
                const QString path = QString::fromLatin1("%1/%3%2").arg(package->directory,
                                                                        archive, package->version);
                package->copiedFiles.append(path);
                package->copiedFiles.append(path + QLatin1String(".sha1"));
            }
        }
    }

    // Keeps the complete element as XML text, children included, so that elements not read above
    // are preserved too.
    QTextStream stream(&package->metaNode);
    update.save(stream, 0);
}

// Reads one repository into packages, or skips it with a debug line.
void readRepository(const QString &repositoryDir, bool ignoreInvalid,
                    const QSet<QString> &filter, FilterType filterType,
                    RepositoryPackageList *packages)
{
    const QString repositoryName = QDir(repositoryDir).dirName();
    qCDebug(lcInstallerInstallLog) << "Process repository" << repositoryName;

    QFile file(QString::fromLatin1("%1/Updates.xml").arg(repositoryDir));
    if (!file.exists()) {
        // The option covers a missing Updates.xml. A file that exists but cannot be opened or
        // parsed is skipped with or without it, and a wrong root element throws in either case.
        if (ignoreInvalid) {
            qCDebug(lcInstallerInstallLog) << "- skip invalid repository";
            return;
        }
        throw Error(tr("Repository \"%1\" does not contain a update description (Updates.xml is "
                       "missing).").arg(QDir::toNativeSeparators(repositoryName)));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcInstallerInstallLog) << "Cannot open Updates.xml for reading:"
                                       << file.errorString();
        return;
    }
    QDomDocument doc;
    QString error;
    if (!doc.setContent(&file, &error)) {
        qCDebug(lcInstallerInstallLog).noquote().nospace()
            << "Cannot fetch a valid version of Updates.xml from repository " << repositoryName
            << ": " << error;
        return;
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("Updates"))
        throw Error(tr("Invalid content in \"%1\".").arg(QDir::toNativeSeparators(file.fileName())));

    // Both elements have to be direct children of the root, the pair that unifyMetadata writes. A
    // SHA1 inside a PackageUpdate does not count here; it marks a package with an archive of its
    // own.
    const bool united = !root.firstChildElement(QLatin1String("SHA1")).isNull()
        && !root.firstChildElement(QLatin1String("MetadataName")).isNull();

    for (QDomElement update = root.firstChildElement(QLatin1String("PackageUpdate"));
         !update.isNull(); update = update.nextSiblingElement(QLatin1String("PackageUpdate"))) {
        const QDomElement name = update.firstChildElement(QLatin1String("Name"));
        // Entries without a Name or Version element are passed over silently. A Version element
        // that is present but empty is accepted.
        if (name.isNull())
            continue;
        PackageInfo package;
        package.name = name.text();
        // With Include, a listed name gives true != true and is kept, while an unlisted one gives
        // false != true and is skipped. With another filter type the right side is false, so the
        // listed names are the ones skipped. Filtering comes before readPackageUpdate, so a bad
        // version or archive name in an unwanted package does not stop the run.
        if (filter.contains(package.name) != (filterType == Include))
            continue;
        const QDomElement version = update.firstChildElement(QLatin1String("Version"));
        if (version.isNull())
            continue;
        package.version = version.text();
        readPackageUpdate(repositoryDir, united, update, &package);
        packages->add(std::move(package));
    }
}

} // namespace

PackageInfoVector createListOfRepositoryPackages(const QStringList &repositoryDirectories,
                                                 const QStringList *packagesToFilter,
                                                 FilterType filterType)
{
    qCDebug(lcInstallerInstallLog) << "Collecting information about available repository "
                                      "packages...";
    const bool ignoreInvalid =
        GeneratorArguments::contains(QLatin1String("--ignore-invalid-repositories"));
    // A null list behaves like an empty one: Include then lets nothing through, and any other
    // filter type lets everything through.
    QSet<QString> filter;
    if (packagesToFilter)
        filter = QSet<QString>(packagesToFilter->cbegin(), packagesToFilter->cend());

    // One list for all directories, so that versions are compared across repositories.
    RepositoryPackageList packages;
    for (const QString &repositoryDir : repositoryDirectories)
        readRepository(repositoryDir, ignoreInvalid, filter, filterType, &packages);
    return packages.take();
}

} // namespace TavloTools
