/*
 * Answers questions about the command line, preferring a replacement list that the static methods
 * share through one function-local optional.
 */
#include "generatorarguments.h"

#include <QtCore/QCoreApplication>

#include <optional>

namespace TavloTools {

namespace {

std::optional<QStringList> &overridden()
{
    static std::optional<QStringList> arguments;
    return arguments;
}

} // namespace

QStringList GeneratorArguments::arguments()
{
    // An empty replacement list still counts as set and hides the process's arguments.
    if (overridden())
        return *overridden();
    return QCoreApplication::arguments();
}

bool GeneratorArguments::contains(const QString &option)
{
    return arguments().contains(option);
}

void GeneratorArguments::setArguments(const QStringList &arguments)
{
    overridden() = arguments;
}

void GeneratorArguments::reset()
{
    overridden().reset();
}

} // namespace TavloTools
