#ifndef TAVLO_COMMANDLINEPARSER_H
#define TAVLO_COMMANDLINEPARSER_H

#include <QtCore/QCommandLineOption>
#include <QtCore/QCommandLineParser>
#include <QtCore/QFlags>
#include <QtCore/QScopedPointer>
#include <QtCore/QStringList>

class CommandLineParserPrivate;

// The executable's whole command-line vocabulary.
class CommandLineParser
{
    Q_DISABLE_COPY(CommandLineParser)
    Q_DECLARE_PRIVATE(CommandLineParser)

public:
    enum OptionContextFlag {
        CommandLineOnly = 0x1,
        HiddenValue = 0x2
    };
    Q_DECLARE_FLAGS(OptionContextFlags, OptionContextFlag)

    // A word that an option took as its value although it reads as an
    // option itself: "--root --accept-licenses" sets the root to
    // "--accept-licenses". A negative number reads as no option.
    struct OptionLikeValue
    {
        QString option;     // as given: "--root", "-q", "-title"
        QString value;
        QString equalsForm; // how to give such a value on purpose ("--root=VALUE"); empty for none
    };

    CommandLineParser();
    ~CommandLineParser();

    // Parses the arguments without the options Qt's application classes take
    // themselves (-platform, -style, ...: with one dash or two, and their
    // values), which are neither ours, nor unknown, nor positional.
    bool parse(const QStringList &arguments);

    // Query and print help through the wrapped parser.
    QCommandLineParser &parser();
    const QCommandLineParser &parser() const;

    bool addOptionWithContext(const QCommandLineOption &option, OptionContextFlags flags);
    OptionContextFlags optionContextFlags(const QString &option) const;

    // The help to print: the usage line and the description, then every shown
    // option (with Qt's own ones on request) and argument, wrapped at blanks only.
    QString helpText(bool includeQtOptions = false) const;

    // The process arguments with secret option values masked, fit for the log.
    QStringList arguments() const;

    // The option-like values of the last parse, in command-line order.
    QList<OptionLikeValue> optionLikeValues() const;

private:
    QScopedPointer<CommandLineParserPrivate> d_ptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CommandLineParser::OptionContextFlags)

#endif // TAVLO_COMMANDLINEPARSER_H
