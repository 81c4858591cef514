#include "commandlineinterface.h"
#include "commandlineparser.h"
#include "constants.h"
#include "creationtime.h"
#include "displayprobe.h"
#include "errors.h"
#include "interruptsignalhandler.h"
#include "loggingutils.h"
#include "protocol.h"
#include "remoteserver.h"
#include "sdkapp.h"
#include "selfrestarter.h"
#include "tavlobase.h"
#include "utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QThreadPool>
#include <QtNetwork/QNetworkProxyFactory>

#include <archive.h>

#include <cstdio>
#include <exception>
#include <memory>

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

namespace {

void printLine(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void printVersion(bool withDetails)
{
    printLine(stdout, QStringLiteral("TAVLO Version: " TAVLO_VERSION ", built with Qt " QT_VERSION_STR "."));
    printLine(stdout, QStringLiteral("Build date: " __DATE__));
    printLine(stdout, QStringLiteral("Tavlo SHA1: " TAVLO_SHA1));
    if (!withDetails)
        return;
    printLine(stdout, QLatin1String("Libarchive version: ")
                          + QString::fromLatin1(archive_version_details()));
    const QString creationTime = Tavlo::installerCreationTime();
    if (!creationTime.isEmpty())
        printLine(stdout, QLatin1String("Installer creation time: ") + creationTime);
}

// Detaches the production server from the authorization tool that started
// it: the parent ends at once, the child leads a session of its own. Its
// standard streams point at /dev/null, so that no file it opens later
// becomes one of them and catches Qt's messages.
bool detachServer(bool *isParent)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    *isParent = pid > 0;
    if (*isParent)
        return true;
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream)
            ::dup2(null, stream);
        if (null > STDERR_FILENO)
            ::close(null);
    }
    return true;
}

// The elevated-rights server: its arguments are checked before anything forks.
int startServer(int &argc, char **argv, const CommandLineParser &parser)
{
    const QCommandLineParser &options = parser.parser();
    const QStringList parts = options.value(QLatin1String("start-server"))
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString mode = parts.value(0);
    QString socketName = parts.value(1);
    QString key = parts.value(2);
    bool valid = false;
    Tavlo::Protocol::Mode serverMode = Tavlo::Protocol::Mode::Debug;
    if (mode.compare(QLatin1String(Tavlo::Protocol::ModeDebug), Qt::CaseInsensitive) == 0) {
        valid = true;
        if (socketName.isEmpty())
            socketName = QLatin1String(Tavlo::Protocol::DefaultSocket);
        if (key.isEmpty())
            key = QLatin1String(Tavlo::Protocol::BuiltinAuthorizationKey);
    } else if (mode.compare(QLatin1String(Tavlo::Protocol::ModeProduction), Qt::CaseInsensitive) == 0) {
        valid = !socketName.isEmpty() && !key.isEmpty();
        serverMode = Tavlo::Protocol::Mode::Production;
    }
    if (!valid) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        printLine(stderr, QLatin1String("Wrong argument(s) for option --start-server"));
        return 1;
    }

    // Told before the fork, the one who started the server learns it from the
    // exit code instead of waiting for a socket that never comes.
    const QString socketPath = Tavlo::socketPathName(socketName);
    if (!Tavlo::socketPathFits(socketPath)) {
        printLine(stderr, QLatin1String("Socket path too long: ") + socketPath);
        return 1;
    }

    if (serverMode == Tavlo::Protocol::Mode::Production) {
        bool isParent = false;
        if (!detachServer(&isParent)) {
            printLine(stderr, QLatin1String("Fatal cannot fork and detach server."));
            return 1;
        }
        if (isParent)
            return 0;
    }

    SDKApp<QCoreApplication> app(argc, argv);
    // The server ends the event loop by deleting itself.
    auto *server = new Tavlo::RemoteServer;
    QObject::connect(server, &QObject::destroyed, &app, &QCoreApplication::quit);
    server->init(socketName, key, serverMode);
    if (!server->start()) {
        delete server;
        return 1;
    }
    return app.exec();
}

int commandResult(CommandLineInterface &cli, const QStringList &positional, const QCommandLineParser &options)
{
    using namespace CommandLineOptions;
    auto has = [&positional](QLatin1String word) { return positional.contains(word); };
    if (has(scCheckUpdatesShort) || has(scCheckUpdatesLong) || options.isSet(QLatin1String("checkupdates")))
        return cli.checkUpdates();
    if (has(scListShort) || has(scListLong))
        return cli.listInstalledPackages();
    if (has(scSearchShort) || has(scSearchLong))
        return cli.searchAvailablePackages();
    if (has(scUpdateShort) || has(scUpdateLong))
        return cli.updatePackages();
    if (has(scInstallShort) || has(scInstallLong))
        return cli.installPackages();
    if (has(scRemoveShort) || has(scRemoveLong))
        return cli.uninstallPackages();
    if (has(scPurgeShort) || has(scPurgeLong))
        return cli.removeInstallation();
    if (has(scCreateOfflineShort) || has(scCreateOfflineLong)) {
        const bool hybrid = options.isSet(QLatin1String("hb")) || options.isSet(QLatin1String("hybrid"));
        return cli.createOfflineInstaller(hybrid ? 1 : 0);
    }
    return cli.clearLocalCache();
}

int runCommand(CommandLineInterface &cli, const QStringList &positional, const QCommandLineParser &options)
{
    const int result = commandResult(cli, positional, options);
    cli.reportFailures(result);
    return result;
}

bool isCommand(const QStringList &positional, const QCommandLineParser &options)
{
    if (options.isSet(QLatin1String("checkupdates")))
        return true;
    for (const QString &argument : positional) {
        if (CommandLineOptions::scCommandLineInterfaceOptions.contains(argument))
            return true;
    }
    return false;
}

// Why a command that changes the machine must not start with the values it
// was given, or an empty text. A value that reads as an option is mostly a
// value left out ("--root --accept-licenses"), with the next option taken in
// its place; a test hook port that is no number is a word taken from the
// command ("remove -q sample.docs").
QString valueRefusal(const CommandLineParser &parser)
{
    const QList<CommandLineParser::OptionLikeValue> values = parser.optionLikeValues();
    if (!values.isEmpty()) {
        const CommandLineParser::OptionLikeValue &first = values.first();
        QString text = QCoreApplication::translate("Tavlo",
            "Nothing was done: %1 takes a value, and the word after it, \"%2\", is an option.")
                .arg(first.option, first.value);
        if (!first.equalsForm.isEmpty()) {
            text += QLatin1Char(' ') + QCoreApplication::translate("Tavlo",
                "Write %1 for a value that begins with \"-\".").arg(first.equalsForm);
        }
        return text;
    }
    const QCommandLineParser &options = parser.parser();
    const QLatin1String port("wexel-port");
    if (options.isSet(port)) {
        bool number = false;
        const QString value = options.value(port);
        if (value.toUShort(&number) == 0 || !number) {
            return QCoreApplication::translate("Tavlo",
                "Nothing was done: --%1 takes a port number, and \"%2\" is none.").arg(port, value);
        }
    }
    return QString();
}

int ordinaryRun(int &argc, char **argv, const CommandLineParser &parser)
{
    const QCommandLineParser &options = parser.parser();
    const QStringList positional = options.positionalArguments();

    Tavlo::LoggingHandler &logging = Tavlo::LoggingHandler::instance();
    for (const QString &name : options.optionNames()) {
        if (name == CommandLineOptions::scVerboseShort || name == CommandLineOptions::scVerboseLong)
            logging.setVerbose(true);
    }
    for (const QString &argument : positional) {
        if (CommandLineOptions::scCommandLineInterfaceOptions.contains(argument)) {
            logging.setVerbose(true);
            break;
        }
    }

    const bool changes = isCommand(positional, options) && !SDKApp<QCoreApplication>::readsOnly(options);
    if (changes) {
        const QString refusal = valueRefusal(parser);
        if (!refusal.isEmpty()) {
            printLine(stderr, refusal);
            return 1;
        }
    }

    const QStringList unknown = options.unknownOptionNames();
    if (!unknown.isEmpty()) {
        printLine(stderr, QLatin1String("Unknown option: ") + unknown.join(QLatin1String(", ")));
        // A mistyped option of a command that changes the machine may have
        // been meant to limit what it does (a root, a dry run): not a guess
        // to go ahead on.
        if (changes) {
            printLine(stderr, QCoreApplication::translate("Tavlo",
                "Nothing was done: %1 runs only with the options it knows. Run with --help to see "
                "the options.").arg(positional.value(0)));
            return 1;
        }
    }

    if (options.isSet(QLatin1String("system-proxy")))
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    else if (options.isSet(QLatin1String("no-proxy")))
        QNetworkProxyFactory::setUseSystemConfiguration(false);

    SelfRestarter restarter(argc, argv);
    if (isCommand(positional, options)) {
        CommandLineInterface cli(argc, argv);
        return runCommand(cli, positional, options);
    }

    // Told before the application object exists: without a display Qt
    // would end the process with an abort before anything could be said.
    if (!DisplayProbe(argc, argv).displayAvailable()) {
        printLine(stderr, DisplayProbe::missingDisplayMessage());
        return 1;
    }

    if (logging.isVerbose())
        printVersion(false);
    TavloBase gui(argc, argv);
    return gui.run();
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef __GLIBC__
    // Extraction threads come and go, each with a megabyte of read buffer:
    // with the allocator's sliding threshold those land in per-thread arenas
    // that keep them, and the resident size grows with the number of
    // archives. Large blocks mapped of their own go back when freed. The
    // network layer's read blocks (256 KiB) stay below: mapping and unmapping
    // one per read halves the download rate.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
#endif
    // From the first line on, a signal waits to cancel or finish the command
    // or the wizard instead of ending the process.
    InterruptSignalHandler::catchSignals();
    if (QThread::idealThreadCount() == 1)
        QThreadPool::globalInstance()->setMaxThreadCount(2);

    CommandLineParser parser;
    const QCommandLineParser &options = parser.parser();
    const QStringList arguments = Tavlo::parseCommandLineArgs(argc, argv);
    parser.parse(arguments);

    QString errorMessage;
    bool valid = false;
    const QList<QStringList> groups = {
        { QStringLiteral("start-updater"), QStringLiteral("start-package-manager"),
          QStringLiteral("start-uninstaller"), QStringLiteral("updater") },
        { QStringLiteral("system-proxy"), QStringLiteral("no-proxy") },
        { QStringLiteral("accept-messages"), QStringLiteral("reject-messages"),
          QStringLiteral("default-answer") },
        { QStringLiteral("start-server"), QStringLiteral("start-client") },
    };
    for (const QStringList &group : groups) {
        const QStringList given = Tavlo::checkMutualOptions(parser, group);
        if (!given.isEmpty()) {
            errorMessage = QCoreApplication::translate("Tavlo",
                "The following options are mutually exclusive: %1.").arg(given.join(QLatin1String(", ")));
            break;
        }
    }
    valid = errorMessage.isEmpty();

    const QStringList positional = options.positionalArguments();
    QStringList commands;
    for (const QString &argument : positional) {
        if (CommandLineOptions::scCommandLineInterfaceOptions.contains(argument) && !commands.contains(argument))
            commands.append(argument);
    }
    if (commands.size() > 1) {
        errorMessage = QCoreApplication::translate("Tavlo",
            "%1 commands provided, only one can be used at a time.").arg(commands.size());
        valid = false;
    } else if (commands.size() == 1 && positional.first() != commands.first()) {
        errorMessage = QCoreApplication::translate("Tavlo",
            "Found command but it is not given as the first positional argument. \"%1\" given.")
                .arg(positional.first());
        valid = false;
    }

    const bool help = options.isSet(QLatin1String("help")) || options.isSet(QLatin1String("help-all"));
    const bool version = options.isSet(QLatin1String("version"));
    if (help || version || !valid) {
        QCoreApplication app(argc, argv);
        if (version) {
            printVersion(true);
            return 0;
        }
        std::fputs(parser.helpText(options.isSet(QLatin1String("help-all"))).toLocal8Bit().constData(),
                   stdout);
        std::fflush(stdout);
        if (!valid)
            printLine(stderr, errorMessage);
        return help ? 0 : 1;
    }

    // The elevated-rights server ends by the signals as any daemon does.
    if (options.isSet(QLatin1String("start-server"))) {
        InterruptSignalHandler::releaseSignals();
        return startServer(argc, argv, parser);
    }

    // A positional word that is neither a command word nor an installer value
    // is a typing error here, not something to hand to the wizard.
    const QString word = positional.value(0);
    if (!word.isEmpty() && !word.contains(QLatin1Char('='))
        && !CommandLineOptions::scCommandLineInterfaceOptions.contains(word)) {
        QCoreApplication app(argc, argv);
        printLine(stderr, QCoreApplication::translate("Tavlo",
            "Unknown command: %1. Run with --help to see the commands.").arg(word));
        return 1;
    }

    try {
        return ordinaryRun(argc, argv, parser);
    } catch (const Tavlo::Error &e) {
        printLine(stderr, e.message());
    } catch (const std::exception &e) {
        printLine(stderr, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        printLine(stderr, QLatin1String("Unknown exception caught."));
    }
    return 1;
}
