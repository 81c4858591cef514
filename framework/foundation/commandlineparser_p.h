#ifndef TAVLO_COMMANDLINEPARSER_P_H
#define TAVLO_COMMANDLINEPARSER_P_H

#include "commandlineparser.h"

#include <QtCore/QHash>

class CommandLineParserPrivate
{
public:
    QCommandLineParser parser;
    QHash<QString, CommandLineParser::OptionContextFlags> optionContextFlags;
};

#endif // TAVLO_COMMANDLINEPARSER_P_H
