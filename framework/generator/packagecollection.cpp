/*
 * Builds the list of packages for a generation run and clears the repository directories they will
 * be written to. Names come from the subdirectories of the package directories, pass the filter,
 * and are then checked and read from meta/package.xml; packages taken over from repositories go in
 * front of them. When only new components are wanted, the versions in the repository's Updates.xml
 * decide which packages stay. Directories are removed last, so packages dropped by then keep their
 * data. The filter list is edited in place along the way: what is left in it is what no directory
 * matched.
 */
#include "packagecollection.h"

#include "archivefactory.h"
#include "directoryutils.h"
#include "errors.h"
#include "fileio.h"
#include "generatorarguments.h"
#include "generatorstrings_p.h"
#include "globals.h"
#include "pathcomponent.h"
#include "utils.h"
#include "versioncompare.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtXml/QDomDocument>

using namespace Tavlo;

namespace TavloTools {

namespace {

// When this is the first name left in the filter, createListOfPackages does not warn about names
// it could not find.
const char FakeFilterName[] = "X_fake_filter_component_for_online_only_installer_X";

// Takes the name or not; a name that matches leaves the filter list, so that
// what remains at the end is what no directory had.
bool consumeFilter(const QString &name, QStringList *filter, FilterType type)
{
    // With "A" listed, Include takes directory A and passes over B, while Exclude does the
    // reverse. An empty list therefore takes nothing with Include and everything with Exclude.
    const bool listed = filter->removeAll(name) > 0;
    return type == Include ? listed : !listed;
}

// The package described by info's meta/package.xml, or false when the
// package is invalid and invalid packages are ignored.
bool readPackage(const QFileInfo &info, bool ignoreInvalid, PackageInfo *package)
{
    // The directory name is the package's name. A differing <Name> element only leads to a warning
    // below.
    const QString name = info.fileName();
    QFile file(QString::fromLatin1("%1/meta/package.xml").arg(info.filePath()));
    const QString nativePath = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    // Either throws or gives false, so each check below can end with "return invalid(...)"
    // whatever the switch says.
    const auto invalid = [ignoreInvalid](const QString &message) {
        if (!ignoreInvalid)
            throw Error(message);
        return false;
    };

    if (!file.exists()) {
        return invalid(tr("Component \"%1\" does not contain a package description "
                          "(meta/package.xml is missing).").arg(QDir::toNativeSeparators(name)));
    }
    openForRead(&file);
    QDomDocument doc;
    QString error;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&file, &error, &line, &column)) {
        return invalid(tr("Component package description in \"%1\" is invalid. Error at line: %2, "
                          "column: %3 -> %4").arg(nativePath, QString::number(line),
                                                  QString::number(column), error));
    }

    // If there is no <Package> element, root is null and the texts read from it are empty. Such a
    // file gets as far as the version check, which turns down the empty version.
    const QDomElement root = doc.firstChildElement(QLatin1String("Package"));
    const QString givenName = root.firstChildElement(QLatin1String("Name")).text();
    if (!givenName.isEmpty() && givenName != name) {
        qCWarning(lcInstallerInstallLog).noquote().nospace()
            << "The <Name> tag in the file " << nativePath
            << " is ignored - the installer uses the path element right before the 'meta'"
            << " (" << name << ")";
    }

    QString releaseDate = root.firstChildElement(QLatin1String("ReleaseDate")).text();
    if (releaseDate.isEmpty()) {
        qCWarning(lcInstallerInstallLog).noquote()
            << QString::fromLatin1("Release date for \"%1\" is empty! Using the current date "
                                   "instead.").arg(nativePath);
        // Written in the same format as a given date, so that the fallback passes through the same
        // check and conversion.
        releaseDate = QDate::currentDate().toString(Qt::ISODate);
    }
    if (!QDate::fromString(releaseDate, Qt::ISODate).isValid()) {
        return invalid(tr("Release date for \"%1\" is invalid! <ReleaseDate>%2</ReleaseDate>. "
                          "Supported format: YYYY-MM-DD").arg(nativePath, releaseDate));
    }

    // The expression refuses an empty version and one that starts with a comparison sign or white
    // space; comparing with the trimmed text also refuses white space at the end. So ">=1.0" and
    // "1.0 " are invalid, while "1.0-2" passes.
    static const QRegularExpression versionRegExp(QLatin1String("^(?![<=>\\s]+)(.+)$"));
    const QString version = root.firstChildElement(QLatin1String("Version")).text();
    if (!versionRegExp.match(version).hasMatch() || version != version.trimmed()) {
        return invalid(tr("Component version for \"%1\" is invalid! <Version>%2</Version>")
                           .arg(nativePath, version));
    }

    package->name = name;
    package->version = version;
    package->releaseDate = QDate::fromString(releaseDate, Qt::ISODate);
    package->dependencies = root.firstChildElement(QLatin1String("Dependencies")).text()
                                .split(commaRegExp(), Qt::SkipEmptyParts);
    package->directory = info.filePath();
    // The checks all come before the first assignment, so a package that was turned down leaves
    // *package untouched.
    return true;
}

} // namespace

QString packageDirectory(const QString &base, const QString &name)
{
    // collectPackages removes the directory returned here, so an unsuitable name has to throw
    // before a path is built from it.
    if (!isSafePathComponent(name))
        throw Error(tr("Invalid package name \"%1\": it must be one path element.").arg(name));
    return QString::fromLatin1("%1/%2").arg(base, name);
}

bool isArchiveOrChecksum(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".sha1")))
        return true;
    // copyMetaData uses this test to leave data archives and their checksums out of the metadata
    // files it copies.
    const QStringList types = ArchiveFactory::supportedTypes();
    for (const QString &type : types) {
        if (fileName.endsWith(type))
            return true;
    }
    return false;
}

PackageInfoVector createListOfPackages(const QStringList &packagesDirectories,
                                       QStringList *packagesToFilter, FilterType filterType,
                                       QStringList packagesUpdatedWithSha)
{
    qCDebug(lcInstallerInstallLog) << "Collecting information about available packages...";
    const bool ignoreInvalid =
        GeneratorArguments::contains(QLatin1String("--ignore-invalid-packages"));

    // A null filter is replaced by a local empty list, so the code below need not test the
    // pointer. Include then finds nothing and Exclude finds every directory.
    QStringList noFilter;
    QStringList *filter = packagesToFilter ? packagesToFilter : &noFilter;

    // The order of the result is fixed here: package directories in the order given, and within
    // each one the subdirectories by name, ignoring case.
    QFileInfoList entries;
    for (const QString &directory : packagesDirectories) {
        entries.append(QDir(directory).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::IgnoreCase));
    }

    PackageInfoVector result;
    for (const QFileInfo &entry : std::as_const(entries)) {
        const QString name = entry.fileName();
        if (!consumeFilter(name, filter, filterType))
            continue;

        qCDebug(lcInstallerInstallLog) << "Found subdirectory" << name;
        if (name.contains(QLatin1Char('-'))) {
            qCDebug(lcInstallerInstallLog).noquote()
                << QString::fromLatin1("When using the component \"%1\" as a dependency, to ensure "
                                       "backward compatibility, you must add a colon symbol at the "
                                       "end, even if you do not specify a version.").arg(name);
        }

        PackageInfo package;
        // A package skipped here has already been struck from the filter, so it is not reported as
        // missing. Its name does stay in packagesUpdatedWithSha, and if it was listed there the
        // check at the end throws.
        if (!readPackage(entry, ignoreInvalid, &package))
            continue;
        package.createContentSha1Node = packagesUpdatedWithSha.removeOne(name);
        qCDebug(lcInstallerInstallLog) << "- it provides the package" << package.name << " - "
                                       << package.version;
        result.append(package);
    }

    // Unmatched filter names only cause a warning, whereas names left in packagesUpdatedWithSha
    // end the run with an Error.
    if (!filter->isEmpty() && filter->constFirst() != QLatin1String(FakeFilterName)) {
        qCWarning(lcInstallerInstallLog) << "The following explicitly given packages could not be "
                                            "found\n in package directory:" << *filter;
    }
    if (result.isEmpty())
        qCDebug(lcInstallerInstallLog) << "No available packages found at the specified location.";
    if (!packagesUpdatedWithSha.isEmpty()) {
        throw Error(tr("The following packages could not be found in package directory:  %1")
                        .arg(packagesUpdatedWithSha.join(QLatin1String(", "))));
    }
    return result;
}

void filterNewComponents(const QString &repositoryDir, PackageInfoVector &packages)
{
    QFile file(repositoryDir + QLatin1String("/Updates.xml"));
    // With no index that can be opened or parsed there is nothing to compare against, and all
    // packages stay. A readable document with another root element is an error instead.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument doc;
    if (!doc.setContent(&file))
        return;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("Updates"))
        throw Error(tr("Invalid content in \"%1\".").arg(QDir::toNativeSeparators(file.fileName())));

    // Both tables are keyed by package name. If a name occurs twice in the index, the later
    // element replaces the earlier one.
    QHash<QString, QString> versions;
    QHash<QString, QDate> releaseDates;
    for (QDomElement update = root.firstChildElement(QLatin1String("PackageUpdate"));
         !update.isNull(); update = update.nextSiblingElement(QLatin1String("PackageUpdate"))) {
        const QString name = update.firstChildElement(QLatin1String("Name")).text();
        versions.insert(name, update.firstChildElement(QLatin1String("Version")).text());
        releaseDates.insert(name, QDate::fromString(
            update.firstChildElement(QLatin1String("ReleaseDate")).text(), Qt::ISODate));
    }

    // Decided from the last package to the first, removed in one pass.
    QList<bool> keep(packages.size(), true);
    for (qsizetype i = packages.size() - 1; i >= 0; --i) {
        const PackageInfo &package = packages.at(i);
        const auto known = versions.constFind(package.name);
        // A result below 1 means the same or a lower version. With 1.2.0 in the repository, 1.1.0
        // and 1.2.0 are dropped and 1.3.0 is kept; a name the repository does not have is kept
        // without comparing.
        if (known != versions.constEnd()
                && LumoUpdater::compareVersion(package.version, known.value()) < 1) {
            keep[i] = false;
        } else {
            qCDebug(lcInstallerInstallLog) << "Update component" << package.name << "in"
                                           << repositoryDir << ".";
            // Installations are offered an update only when it was released
            // after they were last updated.
            const QDate previous = releaseDates.value(package.name);
            // Needs a known earlier version and two valid dates, so new packages and records
            // without a release date cause no warning. The same day as the previous release warns,
            // one day later does not. The package is kept either way.
            if (known != versions.constEnd() && package.releaseDate.isValid() && previous.isValid()
                && package.releaseDate <= previous) {
                qCWarning(lcInstallerInstallLog).noquote()
                    << QString::fromLatin1("Package \"%1\" rises from version %2 to %3, but its "
                                           "release date %4 does not move past the previous one "
                                           "(%5): installations updated after %5 will not be offered "
                                           "this update. Move <ReleaseDate> forward.")
                           .arg(package.name, known.value(), package.version,
                                package.releaseDate.toString(Qt::ISODate),
                                previous.toString(Qt::ISODate));
            }
        }
    }
    PackageInfoVector kept;
    kept.reserve(packages.size());
    // The kept packages are moved out in ascending order, so the list keeps its order although the
    // decisions were made backwards.
    for (qsizetype i = 0; i < packages.size(); ++i) {
        if (keep.at(i))
            kept.append(std::move(packages[i]));
    }
    packages = std::move(kept);
}

PackageInfoVector collectPackages(RepositoryInfo info, QStringList *filteredPackages,
                                  FilterType filterType, bool updateNewComponents,
                                  QStringList packagesUpdatedWithSha)
{
    // This call has to come first: createListOfPackages strikes the names it matches from the same
    // filter, and the repositories must be matched against the whole list.
    PackageInfoVector packages =
        createListOfRepositoryPackages(info.repositoryPackages, filteredPackages, filterType);
    packages.append(createListOfPackages(info.packages, filteredPackages, filterType,
                                         packagesUpdatedWithSha));
    // Has to run before the removal below. A package dropped here is not written again, so its
    // directory in the repository must stay.
    if (updateNewComponents)
        filterNewComponents(info.repositoryDir, packages);

    // packageDirectory throws on an unsuitable name before anything is removed for that package. A
    // package that is not in the repository yet has no directory, and nothing is removed for it.
    for (const PackageInfo &package : std::as_const(packages)) {
        const QString directory = packageDirectory(info.repositoryDir, package.name);
        if (QFileInfo(directory).isDir())
            removeDirectory(directory, false);
    }
    return packages;
}

} // namespace TavloTools
