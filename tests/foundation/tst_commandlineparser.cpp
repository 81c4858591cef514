#include "commandlineparser.h"
#include "constants.h"
#include "utils.h"

#include "childprocess.h"

#include <QtTest/QtTest>

#include <cstring>

Q_DECLARE_METATYPE(CommandLineParser::OptionContextFlags)

namespace {

const char separator = '\x1f';

const QString description = QStringLiteral(
    "\nTavlo supports both GUI and headless mode. The installation operations can be invoked with the "
    "following commands and options. Note that the options marked with \"CLI\" are available in the "
    "headless mode only.\n"
    "\nCommands:\n"
    "  in, install - install default or selected packages and aliases - <pkg|alias ...>\n"
    "  ch, check-updates - show available updates information on maintenance tool\n"
    "  up, update - update all or selected packages - <pkg ...>\n"
    "  rm, remove - uninstall packages and their child components - <pkg ...>\n"
    "  li, list - list currently installed packages - <regexp for pkg>\n"
    "  se, search - search available aliases or packages - <regexp for pkg|alias>\n"
    "    Note: The --filter-packages option can be used to specify\n"
    "    additional filters for the search operation\n"
    "    Note: The --type option can be used to specify\n"
    "    the content type to search\n"
    "  co, create-offline - create offline installer from selected packages - <pkg ...>\n"
    "  cc, clear-cache - clear contents of the local metadata cache\n"
    "  pr, purge - uninstall all packages and remove entire program directory");

int argumentsHelper(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CommandLineParser parser;
    const QByteArray out = parser.arguments().join(QLatin1Char(separator)).toLocal8Bit();
    fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}

} // namespace

class tst_CommandLineParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void descriptionIsSharedAndExact()
    {
        CommandLineParser first;
        CommandLineParser second;
        QCOMPARE(first.parser().applicationDescription(), description);
        QCOMPARE(second.parser().applicationDescription(), description);
        QVERIFY(first.parser().helpText().contains(description));
    }

    void helpTextOmitsHiddenOptions()
    {
        CommandLineParser parser;
        const QString help = parser.parser().helpText();
        for (const char *name : { "cleanup-update", "update-maintenancetool", "maintenancetool-arguments",
                                  "--updater", "checkupdates" }) {
            QVERIFY2(!help.contains(QLatin1String(name)), name);
        }
        for (const char *name : { "--logging-rules <rules>", "--start-server <mode, socketname, key>",
                                  "--lang <language>", "--type <package|alias>", "-mco,",
                                  "tavlo.developer.build" }) {
            QVERIFY2(help.contains(QLatin1String(name)), name);
        }
        QVERIFY2(help.contains(QLatin1String("command <args> <key=value>")), qPrintable(help.left(200)));
        QVERIFY(help.contains(QLatin1String("InstallerValue")));
    }

    // What main prints: every text whole and verbatim, no word cut by the wrapping.
    void printedHelpKeepsTextsWhole()
    {
        CommandLineParser parser;
        const QString help = parser.helpText();
        QVERIFY(help.contains(description));
        const QString flowing = help.simplified();
        for (const char *text : {
                 "[CLI] Create hybrid offline installer from selected packages. Is used together with command "
                 "create-offline.Hybrid installer is an offline installer, but after installation maintenance "
                 "tool can be used for online updates.",
                 "for example --auto-answer message.id=Ok,message.id2=Cancel.",
                 "for example --file-query filedialog.id=C:/Temp,filedialog.id2=C:/Temp2",
                 "--ss, --start-server <mode, socketname, key> Starts the application as headless process",
                 "InstallerValue Key-value pair to be set internally by the framework." }) {
            QVERIFY2(flowing.contains(QLatin1String(text)), text);
        }
        const QStringList lines = help.mid(help.indexOf(QLatin1String("\nOptions:\n"))).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // Only a word longer than the column may overrun the line.
            const bool oneWord = !line.trimmed().contains(QLatin1Char(' '));
            QVERIFY2(line.size() <= 79 || oneWord, qPrintable(line));
            QVERIFY2(!line.endsWith(QLatin1Char(' ')), qPrintable(line));
        }
        for (const char *hidden : { "cleanup-update", "checkupdates", "--updater", "qmljsdebugger" })
            QVERIFY2(!help.contains(QLatin1String(hidden)), hidden);

        const QString all = parser.helpText(true);
        QVERIFY(all.startsWith(help.left(help.indexOf(QLatin1String("\nArguments:\n")))));
        QVERIFY2(all.simplified().contains(QLatin1String("--qmljsdebugger <value> Activates the QML/JS debugger")),
                 qPrintable(all.right(600)));
        QVERIFY(all.simplified().contains(QLatin1String("--help-all Displays help including Qt specific options.")));
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("set");
        QTest::addColumn<QStringList>("positional");
        QTest::newRow("hidden options parse")
            << QStringList{ "prog", "--cleanup-update", "/tmp/x", "--checkupdates" }
            << QStringList{ "cleanup-update", "checkupdates" } << QStringList{};
        QTest::newRow("rm word and option")
            << QStringList{ "prog", "rm", "--rm", "pkg" } << QStringList{ "reject-messages", "rm" }
            << QStringList{ "rm", "pkg" };
        QTest::newRow("short and long names")
            << QStringList{ "prog", "-t", "/opt", "--verbose", "-d", "--start-server=PRODUCTION,s,k", "li" }
            << QStringList{ "t", "root", "verbose", "d", "ss", "start-server" } << QStringList{ "li" };
        QTest::newRow("key value")
            << QStringList{ "prog", "in", "a", "TargetDir=/x" } << QStringList{}
            << QStringList{ "in", "a", "TargetDir=/x" };
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, set);
        QFETCH(QStringList, positional);
        CommandLineParser parser;
        QVERIFY2(parser.parser().parse(arguments), qPrintable(parser.parser().errorText()));
        QCOMPARE(parser.parser().unknownOptionNames(), QStringList());
        for (const QString &name : set)
            QVERIFY2(parser.parser().isSet(name), qPrintable(name));
        QCOMPARE(parser.parser().positionalArguments(), positional);
    }

    // Qt's application classes take these themselves: with one dash or two
    // and with their values they are neither our options, nor unknown ones,
    // nor positional words ("-style fusion" is no script "tyle" given with
    // -s, nor a package named "fusion").
    void qtOwnOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("set"); // our options, as given
        QTest::addColumn<QStringList>("unknown");
        QTest::addColumn<QStringList>("positional");
        QTest::newRow("platform and style")
            << QStringList{ "prog", "install", "-platform", "offscreen", "-style", "fusion", "a" }
            << QStringList{} << QStringList{} << QStringList{ "install", "a" };
        QTest::newRow("two dashes") << QStringList{ "prog", "--platform", "offscreen", "--reverse", "li" }
                                    << QStringList{} << QStringList{} << QStringList{ "li" };
        QTest::newRow("value after equals") << QStringList{ "prog", "-style=fusion", "--stylesheet=a.qss", "li" }
                                            << QStringList{} << QStringList{} << QStringList{ "li" };
        QTest::newRow("flags") << QStringList{ "prog", "-reverse", "-widgetcount", "-nograb", "li" }
                               << QStringList{} << QStringList{} << QStringList{ "li" };
        QTest::newRow("window and session")
            << QStringList{ "prog", "-qwindowtitle", "T", "-qwindowgeometry", "10x10", "-session", "s", "-display",
                            ":1", "in", "--root", "/opt" }
            << QStringList{ "root" } << QStringList{} << QStringList{ "in" };
        QTest::newRow("ours beside") << QStringList{ "prog", "-platform", "xcb", "-s", "c.qs", "--frobnicate" }
                                     << QStringList{ "s" } << QStringList{ "frobnicate" } << QStringList{};
        QTest::newRow("a value that looks like an option")
            << QStringList{ "prog", "-qwindowtitle", "--root", "li" } << QStringList{} << QStringList{}
            << QStringList{ "li" };
        QTest::newRow("after two dashes") << QStringList{ "prog", "li", "--", "-platform", "x" }
                                          << QStringList{} << QStringList{}
                                          << QStringList{ "li", "-platform", "x" };
        QTest::newRow("an equals Qt does not take") << QStringList{ "prog", "--platform=x" } << QStringList{ "platform" }
                                                    << QStringList{} << QStringList{};
        QTest::newRow("a longer name") << QStringList{ "prog", "--stylesheets" } << QStringList{}
                                       << QStringList{ "stylesheets" } << QStringList{};
    }
    void qtOwnOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, set);
        QFETCH(QStringList, unknown);
        QFETCH(QStringList, positional);
        CommandLineParser parser;
        // The wrapped parser fails on an unknown option, and only then.
        QCOMPARE(parser.parse(arguments), unknown.isEmpty());
        QCOMPARE(parser.parser().optionNames(), set);
        QCOMPARE(parser.parser().unknownOptionNames(), unknown);
        QCOMPARE(parser.parser().positionalArguments(), positional);
    }

    // The words that an option takes as its value although they read as
    // options, the way Qt's parser hands them out.
    void optionLikeValues_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("found"); // option, value, form on purpose; three a case
        QTest::newRow("long name") << QStringList{ "prog", "in", "--root", "--accept-licenses", "a" }
                                   << QStringList{ "--root", "--accept-licenses", "--root=VALUE" };
        QTest::newRow("short name") << QStringList{ "prog", "in", "-q", "--root", "/opt" }
                                    << QStringList{ "-q", "--root", "--wexel-port=VALUE" };
        QTest::newRow("short name with two dashes") << QStringList{ "prog", "se", "--q", "-d" }
                                                    << QStringList{ "--q", "-d", "--wexel-port=VALUE" };
        QTest::newRow("last of compacted letters") << QStringList{ "prog", "rm", "-dt", "-x" }
                                                   << QStringList{ "-t", "-x", "--root=VALUE" };
        QTest::newRow("Qt's option") << QStringList{ "prog", "in", "-title", "--root", "/opt" }
                                     << QStringList{ "-title", "--root", "" };
        QTest::newRow("Qt's option with an equals form") << QStringList{ "prog", "in", "-style", "-x" }
                                                         << QStringList{ "-style", "-x", "-style=VALUE" };
        QTest::newRow("two dashes as the value") << QStringList{ "prog", "in", "--root", "--" }
                                                 << QStringList{ "--root", "--", "--root=VALUE" };
        QTest::newRow("each one") << QStringList{ "prog", "in", "--root", "-c", "-g", "-d" }
                                  << QStringList{ "--root", "-c", "--root=VALUE", "-g", "-d", "--logging-rules=VALUE" };
        QTest::newRow("given after equals") << QStringList{ "prog", "in", "--root=-x", "-style=-y" } << QStringList{};
        QTest::newRow("rest of a compacted word") << QStringList{ "prog", "in", "-t-x" } << QStringList{};
        QTest::newRow("negative number") << QStringList{ "prog", "in", "--mco", "-1", "-q", "-80" } << QStringList{};
        QTest::newRow("a dash alone") << QStringList{ "prog", "in", "--root", "-" } << QStringList{};
        QTest::newRow("a switch before an option") << QStringList{ "prog", "in", "--verbose", "--root", "/opt" }
                                                   << QStringList{};
        QTest::newRow("the last word") << QStringList{ "prog", "in", "--root" } << QStringList{};
        QTest::newRow("after two dashes") << QStringList{ "prog", "in", "--", "--root", "-x" } << QStringList{};
    }
    void optionLikeValues()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, found);
        CommandLineParser parser;
        parser.parse(arguments);
        QStringList seen;
        for (const CommandLineParser::OptionLikeValue &value : parser.optionLikeValues())
            seen << value.option << value.value << value.equalsForm;
        QCOMPARE(seen, found);
    }

    void contextFlags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<CommandLineParser::OptionContextFlags>("flags");
        const CommandLineParser::OptionContextFlags none;
        const CommandLineParser::OptionContextFlags cli(CommandLineParser::CommandLineOnly);
        const CommandLineParser::OptionContextFlags hidden(CommandLineParser::HiddenValue);
        QTest::newRow("t") << "t" << cli;
        QTest::newRow("root") << "root" << cli;
        QTest::newRow("--root") << "--root" << none;
        QTest::newRow("hybrid") << "hybrid" << none;
        QTest::newRow("type") << "type" << none;
        QTest::newRow("oi") << "oi" << cli;
        QTest::newRow("filter-packages") << "filter-packages" << cli;
        QTest::newRow("rm") << "rm" << cli;
        QTest::newRow("file-query") << "file-query" << cli;
        QTest::newRow("c") << "c" << cli;
        QTest::newRow("accept-licenses") << "accept-licenses" << cli;
        QTest::newRow("default-answer") << "default-answer" << cli;
        QTest::newRow("auto-answer") << "aa" << cli;
        QTest::newRow("accept-messages") << "am" << cli;
        QTest::newRow("ss") << "ss" << hidden;
        QTest::newRow("start-client") << "start-client" << hidden;
        QTest::newRow("script") << "script" << none;
        QTest::newRow("unknown") << "no-such-option" << none;
    }
    void contextFlags()
    {
        QFETCH(QString, name);
        QFETCH(CommandLineParser::OptionContextFlags, flags);
        CommandLineParser parser;
        QCOMPARE(parser.optionContextFlags(name), flags);
    }

    void addOptionWithTakenName()
    {
        CommandLineParser parser;
        const QCommandLineOption taken({ QStringLiteral("root"), QStringLiteral("zz") }, QStringLiteral("x"));
        QTest::ignoreMessage(QtWarningMsg, "QCommandLineParser: already having an option named \"root\"");
        QVERIFY(!parser.addOptionWithContext(taken, CommandLineParser::HiddenValue));
        QCOMPARE(parser.optionContextFlags(QStringLiteral("root")),
                 CommandLineParser::OptionContextFlags(CommandLineParser::CommandLineOnly));
        QCOMPARE(parser.optionContextFlags(QStringLiteral("zz")), CommandLineParser::OptionContextFlags());

        const QCommandLineOption fresh({ QStringLiteral("yy"), QStringLiteral("fresh") }, QStringLiteral("x"));
        QVERIFY(parser.addOptionWithContext(fresh, CommandLineParser::HiddenValue));
        QCOMPARE(parser.optionContextFlags(QStringLiteral("yy")),
                 CommandLineParser::OptionContextFlags(CommandLineParser::HiddenValue));
    }

    void maskedArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("no hidden value") << QStringList{ "--root", "/opt" } << QStringList{ "--root", "/opt" };
        QTest::newRow("separate value") << QStringList{ "--start-client", "s,k", "pos" }
                                        << QStringList{ "--start-client", "******", "pos" };
        QTest::newRow("single dash") << QStringList{ "-start-client", "s,k" }
                                     << QStringList{ "-start-client", "******" };
        QTest::newRow("short name") << QStringList{ "-ss", "PRODUCTION,sock,key", "in" }
                                    << QStringList{ "-ss", "******", "in" };
        QTest::newRow("followed by option") << QStringList{ "--start-client", "--verbose" }
                                            << QStringList{ "--start-client", "--verbose" };
        QTest::newRow("trailing") << QStringList{ "--start-client" } << QStringList{ "--start-client" };
        QTest::newRow("with equals") << QStringList{ "--start-client=s,k" } << QStringList{ "--start-client=******" };
        QTest::newRow("server with equals") << QStringList{ "--start-server=PRODUCTION,s,k=v" }
                                            << QStringList{ "--start-server=******" };
        QTest::newRow("url password") << QStringList{ "--add-repository", "https://u:pw@example.com/r" }
                                      << QStringList{ "--add-repository", "https://u:******@example.com/r" };
        QTest::newRow("url passwords in a list")
            << QStringList{ "--at=file:///x,ftp://a:b@h/r,http://c@h/s", "-st", "https://d:e%40f@h:8080/t" }
            << QStringList{ "--at=file:///x,ftp://a:******@h/r,http://c@h/s", "-st", "https://d:******@h:8080/t" };
        QTest::newRow("empty value") << QStringList{ "--start-client", "", "x" }
                                     << QStringList{ "--start-client", "", "x" };
    }
    void maskedArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, logged);
        QScopedPointer<QProcess> child(TestChild::start(QStringList{ QStringLiteral("--arguments-helper") }
                                                        + arguments));
        QVERIFY(child->waitForFinished());
        QCOMPARE(child->exitCode(), 0);
        const QStringList result = QString::fromLocal8Bit(child->readAllStandardOutput())
                                       .split(QLatin1Char(separator));
        QCOMPARE(result.first(), QCoreApplication::applicationFilePath());
        QCOMPARE(result.mid(1), QStringList{ QStringLiteral("--arguments-helper") } + logged);
    }

    void mutualOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("group");
        QTest::addColumn<QStringList>("conflicts");
        const QStringList group = { "updater", "start-updater", "start-package-manager", "start-uninstaller" };
        QTest::newRow("none set") << QStringList{ "prog" } << group << QStringList{};
        QTest::newRow("one set") << QStringList{ "prog", "--su" } << group << QStringList{};
        QTest::newRow("three in group order")
            << QStringList{ "prog", "--sr", "--updater", "--start-package-manager" } << group
            << QStringList{ "updater", "start-package-manager", "start-uninstaller" };
        QTest::newRow("short names")
            << QStringList{ "prog", "--am", "--rm" } << QStringList{ "rm", "am", "da" }
            << QStringList{ "rm", "am" };
    }
    void mutualOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, group);
        QFETCH(QStringList, conflicts);
        CommandLineParser parser;
        QVERIFY(parser.parser().parse(arguments));
        QCOMPARE(Tavlo::checkMutualOptions(parser, group), conflicts);
    }

    void constantLists()
    {
        using namespace CommandLineOptions;
        const QStringList words = { "in", "install", "ch", "check-updates", "up", "update", "rm", "remove",
                                    "li", "list", "se", "search", "co", "create-offline", "pr", "purge",
                                    "cc", "clear-cache" };
        QCOMPARE(scCommandLineInterfaceOptions, words);
        QCOMPARE(QString(scVerboseShort), QStringLiteral("d"));
        QCOMPARE(QString(scStartServerLong), QStringLiteral("start-server"));
        QCOMPARE(Tavlo::scMetaElements, (QStringList{ "Script", "Licenses", "UserInterfaces", "Translations" }));
        QCOMPARE(scReservedCharsInComponentName, (QStringList{ ":", "-" }));
    }
};

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--arguments-helper") == 0)
        return argumentsHelper(argc, argv);

    QCoreApplication app(argc, argv);
    tst_CommandLineParser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commandlineparser.moc"
