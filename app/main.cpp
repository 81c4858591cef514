#include "commandlineparser.h"
#include "constants.h"
#include "loggingutils.h"
#include "utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

#include <cstdio>

namespace {

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Tavlo::LoggingHandler::instance().messageHandler(type, context, message);
}

// Conflicting options, first conflict wins.
QString firstMutualConflict(const CommandLineParser &parser)
{
    const QList<QStringList> groups = {
        { QStringLiteral("start-updater"), QStringLiteral("start-package-manager"),
          QStringLiteral("start-uninstaller"), QStringLiteral("updater") },
        { QStringLiteral("system-proxy"), QStringLiteral("no-proxy") },
        { QStringLiteral("accept-messages"), QStringLiteral("reject-messages"),
          QStringLiteral("default-answer") },
        { QStringLiteral("start-server"), QStringLiteral("start-client") },
    };
    for (const QStringList &group : groups) {
        const QStringList set = Tavlo::checkMutualOptions(parser, group);
        if (!set.isEmpty())
            return set.join(QLatin1String(", "));
    }
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    if (QThread::idealThreadCount() == 1)
        QThreadPool::globalInstance()->setMaxThreadCount(2);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVLO_VERSION));
    qInstallMessageHandler(messageHandler);

    CommandLineParser parser;
    QCommandLineParser &options = parser.parser();
    if (!options.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(options.errorText()));
        return 1;
    }
    const bool helpAll = options.isSet(QStringLiteral("help-all"));
    if (helpAll || options.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText(helpAll)), stdout);
        return 0;
    }
    if (options.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }

    const QString conflict = firstMutualConflict(parser);
    if (!conflict.isEmpty()) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(QCoreApplication::translate("Tavlo",
                         "The following options are mutually exclusive: %1.").arg(conflict)));
        return 1;
    }

    const QStringList positional = options.positionalArguments();
    for (int i = 1; i < positional.size(); ++i) {
        if (CommandLineOptions::scCommandLineInterfaceOptions.contains(positional.at(i))) {
            std::fprintf(stderr, "%s\n", qPrintable(QCoreApplication::translate("Tavlo",
                "A command must be the first positional argument: %1.").arg(positional.at(i))));
            return 1;
        }
    }

    // Each -d raises the verbosity one level.
    for (const QString &name : options.optionNames()) {
        if (name == QLatin1String("d") || name == QLatin1String("verbose"))
            Tavlo::LoggingHandler::instance().setVerbose(true);
    }

    // Installer values (key=value) are no command; any other first word is one we do not know.
    const QString word = positional.value(0);
    if (!word.isEmpty() && !word.contains(QLatin1Char('='))
        && !CommandLineOptions::scCommandLineInterfaceOptions.contains(word)) {
        std::fprintf(stderr, "%s\n", qPrintable(QCoreApplication::translate("Tavlo",
            "Unknown command: %1. Run with --help to see the commands.").arg(word)));
        return 1;
    }

    std::fprintf(stderr, "%s\n", qPrintable(QCoreApplication::translate("Tavlo",
        "Installing and maintaining packages is not available in this build.")));
    return 1;
}
