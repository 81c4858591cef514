#ifndef TAVLOTOOLS_GENERATORARGUMENTS_H
#define TAVLOTOOLS_GENERATORARGUMENTS_H

#include <QtCore/QStringList>

namespace TavloTools {

// The process's arguments as the generation steps read their switches
// ("--ignore-invalid-packages" and the like). Tests set their own list.
class GeneratorArguments
{
public:
    static QStringList arguments();
    static bool contains(const QString &option);

    // Replaces the process's arguments until reset() is called.
    static void setArguments(const QStringList &arguments);
    static void reset();

private:
    GeneratorArguments() = delete;
};

} // namespace TavloTools

#endif // TAVLOTOOLS_GENERATORARGUMENTS_H
