#ifndef TAVLO_COMMANDLINEPARSER_P_H
#define TAVLO_COMMANDLINEPARSER_P_H

#include "commandlineparser.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>

class CommandLineParserPrivate
{
public:
    QCommandLineParser parser;
    QHash<QString, CommandLineParser::OptionContextFlags> optionContextFlags;
    // What the help lists, in order: options, then name and description of each argument.
    QList<QCommandLineOption> shownOptions;
    QList<QPair<QString, QString>> positionalArguments;
    // Every name of each of our options that take a value, to its longest name.
    QHash<QString, QString> valueOptions;
    QList<CommandLineParser::OptionLikeValue> optionLikeValues;

    void addValueOption(const QCommandLineOption &option);
    void noteValue(const QString &option, const QString &value, const QString &equalsForm);
    void findOptionLikeValues(const QStringList &ours);
};

#endif // TAVLO_COMMANDLINEPARSER_P_H
