// repository-generator: turns package directories (and existing local
// repositories) into an online repository, or updates one in place.

#include "errors.h"
#include "fileutils.h"
#include "generatorarguments.h"
#include "packagemanagercore.h"
#include "packagemetadata.h"
#include "packagecollection.h"
#include "repositorygen.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <cstdio>

using namespace TavloTools;
using Tavlo::PackageManagerCore;

namespace {

// The text is put together from three parts. The options in the middle come from
// printRepositoryGenOptions, so a change to those does not belong here.
void printUsage(const QString &program)
{
    std::printf("Usage: %s [options] <repository directory>\n\n",
                qPrintable(QFileInfo(program).fileName()));
    printRepositoryGenOptions();
    std::printf("  --unite-metadata          Create one metadata archive for the whole repository.\n"
                "  --no-component-metadata   Create no metadata archive per component.\n"
                "  --update                  Only add components newer than the repository has.\n"
                "  --archive-suffix suffix   The suffix, and so the format, of the data archives (7z).\n"
                "  --compression level       The compression level of the data archives, 0 to 9 (5).\n"
                "  -h|--help                 Show this help.\n");
    std::fflush(stdout);
}

// Returns the exit code 1 so that main can report and leave in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// The included names and, transitively, the names they depend on.
QStringList withDependencies(const RepositoryInfo &info, const QStringList &names)
{
    // An Exclude filter without names leaves nothing out, so both calls below list all packages
    // and dependencies can be found beyond the included names.
    QStringList noFilter;
    PackageInfoVector all = createListOfRepositoryPackages(info.repositoryPackages, &noFilter, Exclude);
    all.append(createListOfPackages(info.packages, &noFilter, Exclude, QStringList()));
    // Packages from directories come after those from repositories in the list, and insert
    // overwrites. When both have a package of the same name, the dependencies from the directory
    // count.
    QHash<QString, QStringList> dependencies;
    for (const PackageInfo &package : qAsConst(all))
        dependencies.insert(package.name, package.dependencies);

    QStringList result;
    QSet<QString> seen;
    // A work list, taken from the front and extended at the back. With a needing b and c, and b
    // needing a, the names [a] grow to a, b, c; the second a is skipped as seen.
    QStringList pending = names;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        // Skipping seen names is what ends the loop when packages depend on each other in a
        // circle.
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        // A name without a package is kept too: its dependency lookup just gives an empty list. It
        // thus stays in the filter that main passes on to collectPackages.
        result.append(name);
        // Read as the installer reads them: "name", "name:", "name:1.6", "name:>=1.6", "name-1.6".
        for (const QString &dependency : PackageManagerCore::parseNames(dependencies.value(name)))
            pending.append(dependency.trimmed());
    }
    return result;
}

// The error for the first of the directories that is none, else empty.
QString missingDirectory(const QStringList &directories, const char *kind)
{
    for (const QString &directory : directories) {
        const QFileInfo info(directory);
        // Tested before isDir, which is also false for a path that does not exist, so that the two
        // cases get different messages.
        if (!info.exists()) {
            return QStringLiteral("Error: %1 directory %2 not found at the specified location.")
                .arg(QLatin1String(kind), directory);
        }
        if (!info.isDir())
            return QStringLiteral("Error: %1 directory %2 is not a directory.").arg(QLatin1String(kind), directory);
    }
    return QString();
}

// Empty parts are dropped, so "a,,b" gives a and b. Spaces around names are kept.
QStringList splitList(const QString &value)
{
    return value.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

// Parses the options, checks them and the input directories, widens an include filter by its
// dependencies, collects the packages and writes the repository. The order matters: nothing is
// created on disk here until the arguments and inputs have passed their checks.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const QString program = args.takeFirst();

    RepositoryInfo info;
    QStringList filter;
    // Exclude with an empty filter is the default and means no filtering. The conflict checks
    // below therefore look at the type and at whether the filter holds names.
    FilterType filterType = Exclude;
    QStringList shaUpdate;
    bool unite = false;
    bool componentMetadata = true;
    bool update = false;
    QString suffix = QStringLiteral("7z");
    // Kept as a plain int so that the range can be checked before the cast to the enum.
    int compression = Tavlo::AbstractArchive::Normal;

    // Takes the option's value off the list the loop reads, as it stands, even with a leading
    // dash. With nothing left it throws, and the catch at the end of main reports it.
    auto value = [&](const QString &option) -> QString {
        if (args.isEmpty())
            throw Tavlo::Error(QStringLiteral("Error: Option %1 needs a value.").arg(option));
        return args.takeFirst();
    };

    try {
        while (!args.isEmpty()) {
            const QString arg = args.takeFirst();
            if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
                printUsage(program);
                return 0;
            } else if (arg == QLatin1String("-p") || arg == QLatin1String("--packages")) {
                info.packages.append(value(arg));
            } else if (arg == QLatin1String("--repository")) {
                info.repositoryPackages.append(value(arg));
            } else if (arg == QLatin1String("-e") || arg == QLatin1String("--exclude")) {
                // Names already gathered by -i make this a conflict, so "-i a -e b" fails here and
                // "-e b -i a" fails in the next branch. Repeating the same option is fine and adds
                // to the list.
                if (filterType == Include && !filter.isEmpty())
                    return fail(QStringLiteral("Error: --include and --exclude are mutually exclusive."));
                filterType = Exclude;
                filter.append(splitList(value(arg)));
            } else if (arg == QLatin1String("-i") || arg == QLatin1String("--include")) {
                if (filterType == Exclude && !filter.isEmpty())
                    return fail(QStringLiteral("Error: --include and --exclude are mutually exclusive."));
                filterType = Include;
                filter.append(splitList(value(arg)));
            } else if (arg == QLatin1String("-s") || arg == QLatin1String("--sha-update")) {
                shaUpdate.append(splitList(value(arg)));
            } else if (arg == QLatin1String("--unite-metadata")) {
                unite = true;
            } else if (arg == QLatin1String("--no-component-metadata")) {
                componentMetadata = false;
            } else if (arg == QLatin1String("--update")) {
                update = true;
            } else if (arg == QLatin1String("--archive-suffix")) {
                suffix = value(arg);
            } else if (arg == QLatin1String("--compression")) {
                bool ok = false;
                compression = value(arg).toInt(&ok);
                // ok tells a real 0 from text that is no number, for which toInt also returns 0.
                // Levels 0 to 9 pass, while "10" and "fast" are refused.
                if (!ok || compression < 0 || compression > 9)
                    return fail(QStringLiteral("Error: Invalid compression level."));
            } else if (arg == QLatin1String("--ignore-translations")
                       || arg == QLatin1String("--ignore-invalid-packages")
                       || arg == QLatin1String("--ignore-invalid-repositories")) {
                // Read from the process's arguments by the generation steps.
            } else if (arg.startsWith(QLatin1Char('-'))) {
                return fail(QStringLiteral("Error: Unknown option \"%1\".").arg(arg));
            } else if (info.repositoryDir.isEmpty()) {
                info.repositoryDir = arg;
            } else {
                return fail(QStringLiteral("Error: Only one repository directory can be given."));
            }
        }
        // Unlike -h, a missing repository directory prints the usage with exit code 1.
        if (info.repositoryDir.isEmpty()) {
            printUsage(program);
            return 1;
        }
        if (info.packages.isEmpty() && info.repositoryPackages.isEmpty())
            return fail(QStringLiteral("Error: Package directory not found."));
        // Without the archives per component, the united one is the only metadata archive left, so
        // it must have been asked for.
        if (!componentMetadata && !unite)
            return fail(QStringLiteral("Error: --no-component-metadata needs --unite-metadata."));

        // cleanPath also removes a trailing slash, which the temporary directory below relies on:
        // for "/srv/repo/" QFileInfo::fileName would be empty, for "/srv/repo" it is "repo".
        info.repositoryDir = QDir::cleanPath(makePathAbsolute(info.repositoryDir));
        for (QString &dir : info.packages)
            dir = QDir::cleanPath(makePathAbsolute(dir));
        for (QString &dir : info.repositoryPackages)
            dir = QDir::cleanPath(makePathAbsolute(dir));
        // A mistyped folder would publish an empty repository.
        const QString missing = missingDirectory(info.packages, "Package");
        if (!missing.isEmpty())
            return fail(missing);
        const QString missingRepository = missingDirectory(info.repositoryPackages, "Repository");
        if (!missingRepository.isEmpty())
            return fail(missingRepository);
        // Comes after the input checks, so a mistyped package path does not leave a new, empty
        // output directory behind.
        Tavlo::mkpath(info.repositoryDir);

        // Only an include list is widened; excluded names are used as given, without their
        // dependencies.
        if (filterType == Include && !filter.isEmpty())
            filter = withDependencies(info, filter);

        // The filter goes in by pointer, and for Include any name still in it afterwards counts as
        // not found and stops the run. Excluded names that are left over are no error.
        PackageInfoVector packages = collectPackages(info, &filter, filterType, update, shaUpdate);
        if (!filter.isEmpty() && filterType == Include) {
            return fail(QStringLiteral("Error: Cannot find the included packages: %1.")
                            .arg(filter.join(QLatin1String(", "))));
        }

        // Beside the repository, so that placing the metadata is renames on one file system.
        const QFileInfo repository(info.repositoryDir);
        // For "/srv/repo" the template is "/srv/.repo-meta-XXXXXX", where QTemporaryDir replaces
        // the X's to get a unique name. The directory is deleted when metaDir goes out of scope,
        // also after an exception, so createRepository must be done with it on return.
        QTemporaryDir metaDir(repository.absolutePath() + QLatin1String("/.")
                              + repository.fileName() + QLatin1String("-meta-XXXXXX"));
        if (!metaDir.isValid())
            return fail(QStringLiteral("Error: Cannot create a temporary directory beside \"%1\".")
                            .arg(info.repositoryDir));
        createRepository(info, &packages, metaDir.path(), componentMetadata, unite, suffix,
                         static_cast<Tavlo::AbstractArchive::CompressionLevel>(compression));
    } catch (const Tavlo::Error &error) {
        // Covers the option values as well as the collecting and writing steps, since all of them
        // run inside the try block.
        return fail(error.message());
    }
    return 0;
}
