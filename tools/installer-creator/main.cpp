// installer-creator: writes an offline, online-only or hybrid installer, a
// maintenance tool, or only the compiled metadata, from an installer
// configuration, package directories and local repositories.

#include "binarycreator.h"
#include "errors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cstdio>

using namespace TavloTools;

namespace {

// The program path is cut down to its file name for the usage line.
void printUsage(const QString &program)
{
    std::printf("Usage: %s [options] <target>\n\n"
                "  -c|--config file          The installer configuration (config.xml).\n"
                "  -p|--packages directory   A directory whose subdirectories are packages; repeatable.\n"
                "  --repository directory    A local repository to take packages from; repeatable.\n"
                "  -t|--template file        The base binary (the \"installer\" beside this program).\n"
                "  -i|--include names        Only these packages, comma separated.\n"
                "  -e|--exclude names        All packages but these, comma separated.\n"
                "  --online-only             An installer without packages.\n"
                "  --offline-only            An installer that uses no remote repository.\n"
                "  --hybrid                  Packages inside, remote repositories kept.\n"
                "  -r|--resources files      Resource collection files (.qrc) to embed, comma separated.\n"
                "  --compile-resource        Only write the compiled metadata as ./update.rcc.\n"
                "  --create-maintenance-tool Write the maintenance tool into the current directory.\n"
                "  --archive-suffix suffix   The suffix, and so the format, of the data archives (7z).\n"
                "  --compression level       The compression level of the data archives, 0 to 9 (5).\n"
                "  -h|--help                 Show this help.\n",
                qPrintable(QFileInfo(program).fileName()));
    std::fflush(stdout);
}

// Returns the exit code 1, so a caller can report and leave in one statement: return fail(...).
int fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// Empty parts are dropped, so "a,,b" gives a and b, and "," gives an empty list. Spaces are kept:
// "a, b" gives "a" and " b".
QStringList splitList(const QString &value)
{
    return value.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

// Consumes the arguments from the front into one BinaryCreatorArgs, checks the filter options
// against each other, and then hands everything to createBinary. Options may come in any order,
// before or after the target.
int main(int argc, char *argv[])
{
    // The application object has to exist before the paths below are asked for, because
    // applicationDirPath depends on it.
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Drops the program name, which would otherwise be taken for the target.
    args.takeFirst();

    BinaryCreatorArgs creator;
    // Set before parsing so that -t can replace it.
    creator.templateFile = QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("installer"));
    // filterType remembers only the last of -i and -e, and both append to the same
    // filteredPackages list. These two flags keep track of which options were used, so that the
    // mix can be rejected after the loop.
    bool included = false;
    bool excluded = false;

    // Takes the argument after the option off the same list the loop reads, so the loop does not
    // see it again. It is taken as it stands, even with a leading dash. If nothing is left, the
    // throw ends parsing and the catch below turns it into exit code 1.
    auto value = [&](const QString &option) -> QString {
        if (args.isEmpty())
            throw Tavlo::Error(QStringLiteral("Error: Option %1 needs a value.").arg(option));
        return args.takeFirst();
    };

    try {
        while (!args.isEmpty()) {
            const QString arg = args.takeFirst();
            if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
                // Help ends the program at once with code 0; arguments after it are not looked at.
                printUsage(QCoreApplication::applicationFilePath());
                return 0;
            } else if (arg == QLatin1String("-c") || arg == QLatin1String("--config")) {
                creator.configFile = value(arg);
            } else if (arg == QLatin1String("-p") || arg == QLatin1String("--packages")) {
                creator.packageDirectories.append(value(arg));
            } else if (arg == QLatin1String("--repository")) {
                creator.repositoryDirectories.append(value(arg));
            } else if (arg == QLatin1String("-t") || arg == QLatin1String("--template")) {
                creator.templateFile = value(arg);
            } else if (arg == QLatin1String("-i") || arg == QLatin1String("--include")) {
                included = true;
                creator.filterType = Include;
                // Repeated options add up: "-i a,b -i c" filters on a, b and c.
                creator.filteredPackages.append(splitList(value(arg)));
            } else if (arg == QLatin1String("-e") || arg == QLatin1String("--exclude")) {
                excluded = true;
                creator.filterType = Exclude;
                creator.filteredPackages.append(splitList(value(arg)));
            } else if (arg == QLatin1String("--online-only")) {
                creator.onlineOnly = true;
            } else if (arg == QLatin1String("--offline-only")) {
                creator.offlineOnly = true;
            } else if (arg == QLatin1String("--hybrid")) {
                creator.hybridInstaller = true;
            } else if (arg == QLatin1String("-r") || arg == QLatin1String("--resources")) {
                creator.resources.append(splitList(value(arg)));
            } else if (arg == QLatin1String("--compile-resource")) {
                creator.compileResource = true;
            } else if (arg == QLatin1String("--create-maintenance-tool")) {
                creator.createMaintenanceTool = true;
            } else if (arg == QLatin1String("--archive-suffix")) {
                creator.archiveSuffix = value(arg);
            } else if (arg == QLatin1String("--compression")) {
                bool ok = false;
                const int level = value(arg).toInt(&ok);
                // toInt returns 0 for text that is no number, which is also a valid level, so ok
                // has to be tested too. "0" and "9" pass; "10", "-1" and "5x" are refused. The
                // check must come before the cast to the enum.
                if (!ok || level < 0 || level > 9)
                    return fail(QStringLiteral("Error: Invalid compression level."));
                creator.compressionLevel = static_cast<Tavlo::AbstractArchive::CompressionLevel>(level);
            } else if (arg == QLatin1String("--ignore-invalid-packages")
                       || arg == QLatin1String("--ignore-invalid-repositories")) {
                // Read from the process's arguments by the package collection.
            } else if (arg.startsWith(QLatin1Char('-'))) {
                // Has to stay behind the known options, since it catches whatever else starts with
                // a dash. A target can therefore not begin with one, though "./-name" works.
                return fail(QStringLiteral("Error: Unknown option \"%1\".").arg(arg));
            } else if (creator.target.isEmpty()) {
                creator.target = arg;
            } else {
                return fail(QStringLiteral("Error: Only one target can be given."));
            }
        }
    } catch (const Tavlo::Error &error) {
        return fail(error.message());
    }
    // Waits until the loop is done, so the order of the two options does not matter.
    if (included && excluded)
        return fail(QStringLiteral("Error: --include and --exclude are mutually exclusive."));

    QString errorMessage;
    // A failure with a message is printed and always exits with 1. A failure without one passes
    // its own code on: a result of 3 and an empty errorMessage exits with 3.
    const int result = createBinary(creator, errorMessage);
    if (result != 0 && !errorMessage.isEmpty())
        return fail(errorMessage);
    return result;
}
