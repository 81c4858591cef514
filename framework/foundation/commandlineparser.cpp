/*
 * Sets up the command line options from tables, parses arguments against them, and produces the
 * help text and a masked copy of the command line. The constructor fills Qt's parser and, beside
 * it, lists of the options to show, the options that take a value and the context flags. parse()
 * first takes out what Qt's application classes consume, notes values that look like options, and
 * gives the remaining words to Qt's parser. helpText() lays out its own rows beneath Qt's usage
 * text, and arguments() uses the context flags to decide which values to hide.
 */
#include "commandlineparser.h"
#include "commandlineparser_p.h"

#include "constants.h"
#include "globals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/private/qcoreapplication_p.h>

namespace {

// Its length also enters the column arithmetic in helpRows(), so a change here shifts the
// descriptions along with the names.
const QString indent = QStringLiteral("  ");
// A fixed number of stars, so the output does not tell how long the hidden value was.
const QString masked = QStringLiteral("******");

// A password in the user part of a URL, such as a repository given on the command line.
QString maskUrlPasswords(const QString &argument)
{
    static const QRegularExpression userInfo(
        QStringLiteral("([a-zA-Z][a-zA-Z0-9+.-]*://[^/?#@:,]*:)[^/?#@,]*@"));
    QString result = argument;
    return result.replace(userInfo, QStringLiteral("\\1******@"));
}

QString commandLine(const QString &pattern, QLatin1String shortWord, QLatin1String longWord)
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside an inserted word
    // would not be replaced again.
    return indent + pattern.arg(shortWord, longWord);
}

// The text carries its own line feeds and is not wrapped by helpRows(), so long lines must be
// broken here. The last command has no line feed because Qt's help text puts one after the
// description.
QString buildDescription()
{
    using namespace CommandLineOptions;
    // A template used twice below, for the two options that refine a search.
    const QString note = QStringLiteral("Note: The --%1 option can be used to specify\n");
    return QStringLiteral("\nTavlo supports both GUI and headless mode. The installation operations can be "
                          "invoked with the following commands and options. Note that the options marked "
                          "with \"CLI\" are available in the headless mode only.\n")
        + QStringLiteral("\nCommands:\n")
        + commandLine(QStringLiteral("%1, %2 - install default or selected packages and aliases - <pkg|alias ...>\n"),
                      scInstallShort, scInstallLong)
        + commandLine(QStringLiteral("%1, %2 - show available updates information on maintenance tool\n"),
                      scCheckUpdatesShort, scCheckUpdatesLong)
        + commandLine(QStringLiteral("%1, %2 - update all or selected packages - <pkg ...>\n"),
                      scUpdateShort, scUpdateLong)
        + commandLine(QStringLiteral("%1, %2 - uninstall packages and their child components - <pkg ...>\n"),
                      scRemoveShort, scRemoveLong)
        + commandLine(QStringLiteral("%1, %2 - list currently installed packages - <regexp for pkg>\n"),
                      scListShort, scListLong)
        + commandLine(QStringLiteral("%1, %2 - search available aliases or packages - <regexp for pkg|alias>\n"),
                      scSearchShort, scSearchLong)
        + indent + indent + note.arg(QLatin1String("filter-packages"))
        + indent + indent + QStringLiteral("additional filters for the search operation\n")
        + indent + indent + note.arg(QLatin1String("type"))
        + indent + indent + QStringLiteral("the content type to search\n")
        + commandLine(QStringLiteral("%1, %2 - create offline installer from selected packages - <pkg ...>\n"),
                      scCreateOfflineShort, scCreateOfflineLong)
        + commandLine(QStringLiteral("%1, %2 - clear contents of the local metadata cache\n"),
                      scClearCacheShort, scClearCacheLong)
        + commandLine(QStringLiteral("%1, %2 - uninstall all packages and remove entire program directory"),
                      scPurgeShort, scPurgeLong);
}

const QString &preformatted()
{
    // Built on the first call and kept, so the returned reference stays valid afterwards.
    static const QString description = buildDescription();
    return description;
}

struct OptionRow
{
    QStringList names;
    QString description;
    // Empty for a plain switch; a name here makes the option take a value and appears in angle
    // brackets in the help.
    QString valueName;
    // If empty, the constructor adds the option straight to Qt's parser and no context flags are
    // stored.
    CommandLineParser::OptionContextFlags flags;
};

// For options with both forms. An option with just a long name lists it directly, so that no empty
// name gets in.
QStringList names(const char *shortName, const char *longName)
{
    return { QLatin1String(shortName), QLatin1String(longName) };
}

// The help shows the options in the order of these rows. A new row needs nothing else: the
// constructor adds it to the parser, the help and, if it has a value name, the check for
// option-like values.
QList<OptionRow> optionTable()
{
    using namespace CommandLineOptions;
    const auto cli = CommandLineParser::CommandLineOnly;
    // Marks options whose value arguments() replaces with stars.
    const auto hidden = CommandLineParser::HiddenValue;
    // Shared by the three rows that start the application in a given mode.
    const QString modeOverride = QStringLiteral(" This will override the internal marker that is used "
                                                "to distinguish which kind of binary is currently running.");
    return {
        { names("v", "version"), QStringLiteral("Displays version information."), {}, {} },
        { QStringList{ scVerboseShort, scVerboseLong },
          QStringLiteral("Verbose mode. Prints out more information. Adding -%1 or --%2 more than once "
                         "increases verbosity.").arg(scVerboseShort, scVerboseLong), {}, {} },
        { names("g", "logging-rules"),
          QStringLiteral("Enables logging according to passed rules. Comma separated logging rules have the "
                         "following syntax: loggingCategory=true/false. Passing empty logging rules enables "
                         "all logging categories. The following rules enable a single category: "
                         "tavlo.*=false, tavlo.category=true. The following logging categories are "
                         "available:\n") + Tavlo::loggingCategories().join(QLatin1Char('\n')),
          QStringLiteral("rules"), {} },
        { names("ar", "add-repository"),
          QStringLiteral("Add a local or remote repository to the list of user defined repositories."),
          QStringLiteral("URI,..."), {} },
        { names("at", "add-temp-repository"),
          QStringLiteral("Add a local or remote repository to the list of temporary available repositories."),
          QStringLiteral("URI,..."), {} },
        { names("st", "set-temp-repository"),
          QStringLiteral("Set a local or remote repository as temporary repository, it is the only one used "
                         "during fetch.\nNote: URI must be prefixed with the protocol, i.e. file:///, "
                         "https://, http:// or ftp://."),
          QStringLiteral("URI,..."), {} },
        { { QStringLiteral("mirror") },
          QStringLiteral("Download from the given mirror: its address replaces the scheme, host and port "
                         "of the default repositories and goes in front of their paths."),
          QStringLiteral("address"), {} },
        { names("sp", "system-proxy"),
          QStringLiteral("Use system proxy on Windows and Linux. This option has no effect on macOS. (Default)"),
          {}, {} },
        { names("np", "no-proxy"), QStringLiteral("Do not use system proxy."), {}, {} },
        { names("su", "start-updater"), QStringLiteral("Start application in updater mode.") + modeOverride,
          {}, {} },
        { names("sm", "start-package-manager"),
          QStringLiteral("Start application in package manager mode.") + modeOverride, {}, {} },
        { names("sr", "start-uninstaller"),
          QStringLiteral("Start application in uninstaller mode.") + modeOverride, {}, {} },
        { names("t", "root"), QStringLiteral("[CLI] Set installation root directory."),
          QStringLiteral("directory"), cli },
        { names("oi", "offline-installer-name"),
          QStringLiteral("[CLI] Set custom filename for the generated offline installer. Without this the "
                         "original filename is used with an added \"_offline-yyyy-MM-dd\" suffix."),
          QStringLiteral("filename"), cli },
        { names("hb", "hybrid"),
          QStringLiteral("[CLI] Create hybrid offline installer from selected packages. Is used together with "
                         "command create-offline.Hybrid installer is an offline installer, but after "
                         "installation maintenance tool can be used for online updates."), {}, {} },
        { names("p", "platform"), QStringLiteral("Use the specified platform plugin."),
          QStringLiteral("plugin"), {} },
        { names("nf", "no-force-installations"),
          QStringLiteral("Allow deselecting components that are marked as forced."), {}, {} },
        { names("nd", "no-default-installations"),
          QStringLiteral("Deselects components that are marked as default."), {}, {} },
        { names("ns", "no-size-checking"),
          QStringLiteral("Disable checking of free space for installation target."), {}, {} },
        { names("sv", "show-virtual-components"),
          QStringLiteral("Show virtual components in installer and package manager."), {}, {} },
        { names("i", "install-compressed-repository"),
          QStringLiteral("Installs VMPK or 7z file. The VMPK (Board Support Package) file must be a .7z file "
                         "which contains a valid repository."),
          QStringLiteral("URI,..."), {} },
        { names("cl", "create-local-repository"),
          QStringLiteral("Create a local repository inside the installation directory. This option has no "
                         "effect on online installers."), {}, {} },
        { names("fp", "filter-packages"),
          QStringLiteral("[CLI] Comma separated list of additional key-value pair filters used to query "
                         "packages with the search command. The keys can be any of the possible package "
                         "information elements, like \"DisplayName\" and \"Description\"."),
          QStringLiteral("element=regex,..."), cli },
        { names("cp", "cache-path"),
          QStringLiteral("Sets the path used for local metadata cache. The path must be writable by the "
                         "current user."),
          QStringLiteral("path"), {} },
        { { QStringLiteral("type") },
          QStringLiteral("[CLI] Sets the type of the given arguments for commands supporting multiple argument "
                         "types, like \"search\". By default aliases are searched first, and if no matching "
                         "aliases are found, then packages are searched with the same search pattern."),
          QStringLiteral("package|alias"), {} },
        { names("am", "accept-messages"),
          QStringLiteral("[CLI] Accepts all message queries without user input."), {}, cli },
        { names("rm", "reject-messages"),
          QStringLiteral("[CLI] Rejects all message queries without user input."), {}, cli },
        { names("aa", "auto-answer"),
          QStringLiteral("[CLI] Automatically answers the message queries with the message identifier and "
                         "button value. Several identifier=value pairs can be given separated with comma, "
                         "for example --auto-answer message.id=Ok,message.id2=Cancel."),
          QStringLiteral("identifier=value"), cli },
        { names("da", "default-answer"),
          QStringLiteral("[CLI] Automatically answers to message queries with their default values."), {}, cli },
        { names("al", "accept-licenses"),
          QStringLiteral("[CLI] Accepts all licenses without user input."), {}, cli },
        { { QStringLiteral("file-query") },
          QStringLiteral("[CLI] Automatically sets the QFileDialog values getExistingDirectory() or "
                         "getOpenFileName() requested by install script. Several identifier=value pairs can "
                         "be given separated with comma, for example --file-query "
                         "filedialog.id=C:/Temp,filedialog.id2=C:/Temp2"),
          QStringLiteral("identifier=value"), cli },
        { names("c", "confirm-command"),
          QStringLiteral("[CLI] Confirms starting of installation, update or removal of components without "
                         "user input."), {}, cli },
        { names("s", "script"), QStringLiteral("Execute the script given as argument."),
          QStringLiteral("file"), {} },
        { QStringList{ QStringLiteral("ss"), scStartServerLong },
          QStringLiteral("Starts the application as headless process waiting for commands to execute. Mode "
                         "can be DEBUG or PRODUCTION. In DEBUG mode, the option values can be omitted. Note: "
                         "The server will not shutdown on his own, you need to quit the process by hand."),
          QStringLiteral("mode, socketname, key"), hidden },
        { names("sc", "start-client"),
          QStringLiteral("Starts the application to debug the client-server communication. If a value is "
                         "omitted, the client will use a default instead. Note: The server process is not "
                         "started by the client application in that case, you need to start it on your own."),
          QStringLiteral("socketname, key"), hidden },
        { names("q", "wexel-port"),
          QStringLiteral("Give a port where Wexel can connect to. If no port is given, attach to wexel not "
                         "done. Note: The installer must be built with the test hook's support for this "
                         "option to take effect."),
          QStringLiteral("port number"), {} },
        { names("mco", "max-concurrent-operations"),
          QStringLiteral("Specifies the maximum number of threads used to perform concurrent operations in "
                         "the unpacking phase of components. Set to a positive number, or 0 (default) to let "
                         "the application determine the ideal thread count from the amount of logical "
                         "processor cores in the system."),
          QStringLiteral("threads"), {} },
        { { QStringLiteral("lang") }, QStringLiteral("Override installer language for testing"),
          QStringLiteral("language"), {} },
    };
}

// Accepted so that command lines carrying them still parse; not shown in the help.
QList<QCommandLineOption> hiddenOptions()
{
    // The second entry is the value name; an empty one makes the option a switch.
    const QList<QPair<QString, QString>> rows = {
        { QStringLiteral("cleanup-update"), QStringLiteral("path") },
        { QStringLiteral("cleanup-update-only"), QStringLiteral("path") },
        { QStringLiteral("update-maintenancetool"), QStringLiteral("arguments") },
        { QStringLiteral("maintenancetool-arguments"), QStringLiteral("arguments") },
        { QStringLiteral("updater"), QString() },
        { QStringLiteral("checkupdates"), QString() },
    };
    QList<QCommandLineOption> options;
    for (const auto &row : rows) {
        QCommandLineOption option(row.first);
        // Qt's parser expects a value for an option exactly when its value name is set.
        if (!row.second.isEmpty())
            option.setValueName(row.second);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.append(option);
    }
    return options;
}

// The help's layout: lines of at most 79 characters, option names in a column
// of at most 50.
const int helpLineWidth = 79;
const int helpNameWidth = 50;

// A one-letter name gets one dash and a longer one two, even if it is the short form: "-t, --root
// <directory>", but "--ar, --add-repository <URI,...>".
QString helpNames(const QCommandLineOption &option)
{
    QStringList names;
    const QStringList optionNames = option.names();
    for (const QString &name : optionNames)
        names.append(QLatin1String(name.size() == 1 ? "-" : "--") + name);
    QString text = names.join(QLatin1String(", "));
    if (!option.valueName().isEmpty())
        text += QLatin1String(" <") + option.valueName() + QLatin1Char('>');
    return text;
}

// Breaks at blanks and at the text's own line feeds only: a word longer than
// the width stands whole on a line of its own rather than being cut.
QStringList wrapped(const QString &text, int width)
{
    QStringList lines;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QString line;
        // Skipping empty parts folds runs of blanks into one, so a text cannot be indented with
        // leading blanks.
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &word : words) {
            // The 1 is the blank before the word. At width 10, "alpha beta gamma" gives "alpha
            // beta" (5 + 1 + 4 fits exactly) and then "gamma". Testing for an empty line first
            // avoids a blank line in front of an overlong word.
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines.append(line);
                line.clear();
            }
            if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += word;
        }
        // Runs for an empty paragraph too, which preserves blank lines and gives an empty text one
        // line. helpRows() relies on that to print a name that has no description.
        lines.append(line);
    }
    return lines;
}

// Sets names on the left and wrapped descriptions on the right. The columns are measured for each
// call, so options and arguments can start their texts at different positions.
QString helpRows(const QList<QPair<QString, QString>> &rows)
{
    int nameWidth = 0;
    for (const auto &row : rows)
        nameWidth = qMax(nameWidth, int(row.first.size()));
    // Short names make the column shrink; the limit stops one long name from squeezing the
    // descriptions.
    nameWidth = qMin(nameWidth, helpNameWidth);
    // Indent, names and one blank. With names of up to 20 characters the text starts after 23
    // columns and has 56 left; at the limit of 50 it is 53 and 26.
    const int textColumn = int(indent.size()) + nameWidth + 1;
    QString text;
    for (const auto &row : rows) {
        QString lead = indent + row.first;
        // A name wider than the column stands on its own line, and the emptied lead makes the
        // description start in its usual column below.
        if (row.first.size() > nameWidth) {
            text += lead + QLatin1Char('\n');
            lead.clear();
        }
        const QStringList lines = wrapped(row.second, helpLineWidth - textColumn);
        for (const QString &line : lines) {
            // Padding does not cut, and the lead is at least one character shorter than the text
            // column, so a blank always separates name and text.
            QString out = lead.leftJustified(textColumn) + line;
            // An empty description line would otherwise consist of padding alone.
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            text += out + QLatin1Char('\n');
            // The name belongs to the first line; the following ones are padded with blanks.
            lead.clear();
        }
    }
    return text;
}

// What Qt's application classes take from the command line (Qt 6.4: the GUI
// application, the widgets and the X11 platform plug-in), by name, and
// whether a value follows.
struct QtOption
{
    // Without dashes, since qtOptionAt() strips them before comparing.
    const char *name;
    // The value is the next argument, unless it is attached with "=" where the row allows that.
    bool takesValue;
    bool takesValueAfterEquals; // also "-name=value"
};

// "platform" is also in optionTable(). parse() takes out "--platform x" as Qt's option, while
// "--platform=x" matches no row, as its equals form is off, and goes on to the parser.
constexpr QtOption qtOptions[] = {
    { "platform", true, false },   { "platformpluginpath", true, false },
    { "platformtheme", true, false }, { "plugin", true, false },
    { "qwindowgeometry", true, false }, { "qwindowicon", true, false },
    { "qwindowtitle", true, false }, { "session", true, false },
    { "style", true, true },       { "stylesheet", true, true },
    { "qmljsdebugger", true, true }, { "display", true, false },
    { "geometry", true, false },   { "name", true, false },
    { "title", true, false },      { "visual", true, false },
    { "reverse", false, false },   { "widgetcount", false, false },
    { "testability", false, false }, { "nograb", false, false },
    { "dograb", false, false },
};

// The Qt option that the argument at index names, or null.
const QtOption *qtOptionAt(const QStringList &arguments, int index)
{
    const QString &argument = arguments.at(index);
    if (!argument.startsWith(QLatin1Char('-')))
        return nullptr;
    // One or two dashes are accepted, so "-style" and "--style" name the same option.
    const QStringView word = QStringView(argument).mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    for (const QtOption &option : qtOptions) {
        const QLatin1String name(option.name);
        if (word == name)
            return &option;
        // The "=" must follow the name directly. "stylesheet=a" also begins with "style", but the
        // next character is an "s", so the search goes on to the right row.
        if (option.takesValueAfterEquals && word.startsWith(name)
            && word.mid(name.size()).startsWith(QLatin1Char('='))) {
            return &option;
        }
    }
    return nullptr;
}

// How many arguments from index on form one of Qt's own options; 0 for none.
int qtOptionLength(const QStringList &arguments, int index)
{
    const QtOption *option = qtOptionAt(arguments, index);
    if (!option)
        return 0;
    // An "=" means the value is in the same word: "-style=x" has length 1, "-style x" has length
    // 2.
    const bool valueFollows = option->takesValue && !arguments.at(index).contains(QLatin1Char('='));
    // A value option at the very end has nothing after it and counts as one word, so parse() does
    // not read beyond the list.
    return valueFollows && index + 1 < arguments.size() ? 2 : 1;
}

// Whether a word given as a value reads as an option. No option is named by
// digits, so a negative number is a value.
bool readsAsOption(const QString &word)
{
    // A lone "-" and an empty word are values.
    if (word.size() < 2 || !word.startsWith(QLatin1Char('-')))
        return false;
    bool number = false;
    // "-5" converts and is a value; "-5x" does not and reads as an option.
    word.toLongLong(&number);
    return !number;
}

} // namespace

CommandLineParser::CommandLineParser()
    : d_ptr(new CommandLineParserPrivate)
{
    Q_D(CommandLineParser);
    d->parser.setApplicationDescription(preformatted());
    // Kept in shownOptions because helpText() writes the option rows itself and does not take them
    // from Qt's parser.
    d->shownOptions.append(d->parser.addHelpOption());
    // Qt adds this one along with the help option.
    d->shownOptions.append(QCommandLineOption(QStringLiteral("help-all"),
        QCoreApplication::translate("QCommandLineParser", "Displays help including Qt specific options.")));

    const QList<OptionRow> rows = optionTable();
    for (const OptionRow &row : rows) {
        const QCommandLineOption option(row.names, row.description, row.valueName);
        // Options with flags take the longer way, so that the flags are stored under each of their
        // names.
        if (row.flags)
            addOptionWithContext(option, row.flags);
        else
            d->parser.addOption(option);
        d->shownOptions.append(option);
        d->addValueOption(option);
    }
    // These are parsed and checked for option-like values as well, but stay out of shownOptions
    // and so out of the help.
    const QList<QCommandLineOption> hidden = hiddenOptions();
    for (const QCommandLineOption &option : hidden) {
        d->parser.addOption(option);
        d->addValueOption(option);
    }

    const QStringList positional[] = {
        { QStringLiteral("Command"),
          QStringLiteral("Command to be run by installer. Note that this feature may be disabled by vendor."),
          QStringLiteral("command") },
        { QStringLiteral("Args"), QStringLiteral("Extra arguments for command, each separated by space."),
          QStringLiteral("<args>") },
        { QStringLiteral("InstallerValue"), QStringLiteral("Key-value pair to be set internally by the framework."),
          QStringLiteral("<key=value>") },
    };
    // Each list must hold three texts: name, description and the form for the usage line. The help
    // rows need the first two, and the usage line comes from Qt's parser.
    for (const QStringList &argument : positional) {
        d->parser.addPositionalArgument(argument.at(0), argument.at(1), argument.at(2));
        d->positionalArguments.append({ argument.at(0), argument.at(1) });
    }
}

QString CommandLineParser::helpText(bool includeQtOptions) const
{
    Q_D(const CommandLineParser);
    QList<QCommandLineOption> options = d->shownOptions;
    // Qt's options are obtained from the application object, so without one the help lists just
    // the options of this parser.
    if (includeQtOptions && QCoreApplication::instance()) {
        // The call is virtual, so a GUI application adds its own options to those of the core
        // class. It works on the local copy, and shownOptions stays as it is.
        auto *application = static_cast<QCoreApplicationPrivate *>(
            QObjectPrivate::get(QCoreApplication::instance()));
        application->addQtOptions(&options);
    }
    QList<QPair<QString, QString>> rows;
    for (const QCommandLineOption &option : qAsConst(options)) {
        if (!option.flags().testFlag(QCommandLineOption::HiddenFromHelp))
            rows.append({ helpNames(option), option.description() });
    }

    // Qt's usage line and the description as they stand; the rows are laid out here.
    const QString qtHelp = d->parser.helpText();
    // Keeps Qt's text up to the line feed before its "Options:" heading, and the + 1 includes that
    // line feed. The search depends on the heading's exact wording; from there on the rows come
    // from this class.
    return qtHelp.left(qtHelp.indexOf(QLatin1String("\nOptions:\n")) + 1) + QLatin1String("Options:\n")
        + helpRows(rows) + QLatin1String("\nArguments:\n") + helpRows(d->positionalArguments);
}

CommandLineParser::~CommandLineParser() = default;

// Takes a list that starts with the program. For "app -style -v install" Qt's option and its value
// are taken out, "-v" is noted as an option-like value, and the parser gets "app install". The
// result is that of Qt's parser alone; option-like values do not make it false.
bool CommandLineParser::parse(const QStringList &arguments)
{
    Q_D(CommandLineParser);
    // Each call starts afresh, so notes from an earlier command line do not pile up.
    d->optionLikeValues.clear();
    QStringList ours = arguments.mid(0, 1); // the program
    for (int i = 1; i < arguments.size(); ++i) {
        // After "--" nothing is an option.
        if (arguments.at(i) == QLatin1String("--")) {
            // The "--" goes along, because Qt's parser must see it too to treat the rest as
            // positional.
            ours += arguments.mid(i);
            break;
        }
        const int length = qtOptionLength(arguments, i);
        if (length == 0) {
            ours.append(arguments.at(i));
            continue;
        }
        // Length 2 means the value is a word of its own, which may be an option the user meant to
        // give separately. The form with "=" is passed on only for options that accept it, and is
        // an empty string otherwise.
        if (length == 2) {
            const QtOption *option = qtOptionAt(arguments, i);
            d->noteValue(arguments.at(i), arguments.at(i + 1),
                         option->takesValueAfterEquals
                             ? QLatin1Char('-') + QLatin1String(option->name) + QLatin1String("=VALUE")
                             : QString());
        }
        // The loop adds the remaining 1, so an option of two words moves the index by two.
        i += length - 1;
    }
    // Runs on the words left after the loop, so notes about Qt's options come first in the list,
    // whatever their place on the command line.
    d->findOptionLikeValues(ours);
    return d->parser.parse(ours);
}

QList<CommandLineParser::OptionLikeValue> CommandLineParser::optionLikeValues() const
{
    Q_D(const CommandLineParser);
    return d->optionLikeValues;
}

// Records under every name of a value-taking option its longest name. "ar" thus leads to
// "add-repository", which findOptionLikeValues() needs for the form "--add-repository=VALUE".
void CommandLineParserPrivate::addValueOption(const QCommandLineOption &option)
{
    // Switches stay out, so finding a name in the map means that the option takes a value.
    if (option.valueName().isEmpty())
        return;
    const QStringList names = option.names();
    QString longest;
    for (const QString &name : names) {
        // The strict comparison keeps the first of several names of equal length.
        if (name.size() > longest.size())
            longest = name;
    }
    for (const QString &name : names)
        valueOptions.insert(name, longest);
}

// Keeps the entry only if the value reads as an option, so callers can pass every value they come
// across.
void CommandLineParserPrivate::noteValue(const QString &option, const QString &value,
                                         const QString &equalsForm)
{
    if (readsAsOption(value))
        optionLikeValues.append({ option, value, equalsForm });
}

// Walks the words as Qt's parser takes them (single-dash words are compacted
// short options, the first one that takes a value takes the rest of the word
// or the next word) and notes each next word taken as a value.
void CommandLineParserPrivate::findOptionLikeValues(const QStringList &ours)
{
    // Index 0 is the program.
    for (int i = 1; i < ours.size(); ++i) {
        const QString &word = ours.at(i);
        // What follows is positional and cannot be an option's value.
        if (word == QLatin1String("--"))
            return;
        // Positional words and a lone "-" take no value.
        if (word.size() < 2 || !word.startsWith(QLatin1Char('-')))
            continue;
        QString name;
        QString given = word;
        if (word.startsWith(QLatin1String("--"))) {
            // With an "=" the value is part of the word, so the next word is not taken. Names that
            // are unknown or belong to switches are passed over.
            if (!word.contains(QLatin1Char('=')) && valueOptions.contains(word.mid(2)))
                name = word.mid(2);
        } else {
            // In "-vt" the "v" is a switch and the "t" takes the next word. In "-tdir" the "t"
            // takes "dir", so name stays empty and the next word is left alone.
            for (int at = 1; at < word.size(); ++at) {
                const QString letter = word.mid(at, 1);
                if (!valueOptions.contains(letter))
                    continue;
                if (at + 1 == word.size()) {
                    name = letter;
                    // Reports the letter that takes the value and not the whole word: "-t" for
                    // "-vt".
                    given = QLatin1Char('-') + letter;
                }
                // The first letter that takes a value ends the word; what follows it is value text
                // and not further options.
                break;
            }
        }
        // Nothing to note if no next word is taken or none is left; Qt's parser reports the
        // missing value itself.
        if (name.isEmpty() || i + 1 == ours.size())
            continue;
        // Steps onto the value, so that it is not examined as an option in turn. In "--root
        // --script x", "--script" is the value of "--root" and "x" is positional.
        ++i;
        noteValue(given, ours.at(i), QLatin1String("--") + valueOptions.value(name) + QLatin1String("=VALUE"));
    }
}

// An option added directly through this reference is parsed, but it is missing from the help rows,
// the context flags and the check for option-like values, which live beside Qt's parser.
QCommandLineParser &CommandLineParser::parser()
{
    Q_D(CommandLineParser);
    return d->parser;
}

const QCommandLineParser &CommandLineParser::parser() const
{
    Q_D(const CommandLineParser);
    return d->parser;
}

// Adds to the parser and stores the flags; the help and the value check are filled separately by
// the constructor.
bool CommandLineParser::addOptionWithContext(const QCommandLineOption &option, OptionContextFlags flags)
{
    Q_D(CommandLineParser);
    // Qt refuses an option if one of its names is already in use. Returning here leaves the flags
    // of the earlier option untouched.
    if (!d->parser.addOption(option))
        return false;
    const QStringList optionNames = option.names();
    for (const QString &name : optionNames)
        d->optionContextFlags.insert(name, flags);
    return true;
}

// Expects a name without dashes. A name with no stored flags gives an empty set, which tests false
// for each flag.
CommandLineParser::OptionContextFlags CommandLineParser::optionContextFlags(const QString &option) const
{
    Q_D(const CommandLineParser);
    return d->optionContextFlags.value(option);
}

// Gives the command line in a form for display, with URL passwords and the values of HiddenValue
// options replaced by stars. It starts from the application's arguments and not from the list last
// given to parse().
QStringList CommandLineParser::arguments() const
{
    const QStringList args = QCoreApplication::arguments();
    QStringList result;
    result.reserve(args.size());
    for (int i = 0; i < args.size(); ++i) {
        // Done before any other test, so it covers option values and positional words alike, also
        // where an address is attached with "=".
        const QString argument = maskUrlPasswords(args.at(i));
        if (!argument.startsWith(QLatin1Char('-'))) {
            result.append(argument);
            continue;
        }
        QString name = argument;
        // The flags are stored without dashes, so "--start-client=a,b" has to be cut down to
        // "start-client" before the lookup.
        while (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        const int equals = name.indexOf(QLatin1Char('='));
        if (equals >= 0)
            name.truncate(equals);
        if (!optionContextFlags(name).testFlag(HiddenValue)) {
            result.append(argument);
            continue;
        }

        // Searched again in the full argument, because the earlier position was counted without
        // the dashes. "--start-client=a,b" becomes "--start-client=******".
        const int valueStart = argument.indexOf(QLatin1Char('='));
        if (valueStart >= 0) {
            result.append(argument.left(valueStart + 1) + masked);
            continue;
        }
        result.append(argument);
        // The value may be a word of its own: "--start-client a,b" becomes "--start-client
        // ******". If the next word starts with a dash, it is taken as another option and handled
        // in the next round.
        if (i + 1 < args.size()) {
            const QString &next = args.at(i + 1);
            if (!next.isEmpty() && !next.startsWith(QLatin1Char('-'))) {
                result.append(masked);
                // Steps over the value just replaced; otherwise the next round would append it in
                // the clear.
                ++i;
            }
        }
    }
    return result;
}
