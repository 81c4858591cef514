// Feeds arbitrary bytes to the alias definition reader as XML and as JSON.

#include "aliasfinder.h"
#include "aliassource.h"
#include "componentalias.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

#include <cstdint>
#include <unistd.h>

namespace {

// The process id keeps fuzzers running side by side from overwriting each other's input.
QString definitionPath()
{
    static const QString path = QDir::tempPath()
        + QStringLiteral("/fuzz_aliasdefinitions_%1").arg(::getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        // The inner scope closes the file, which flushes it, before the finder is given its path.
        QFile file(definitionPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    // No core: values are taken as they are, nothing is resolved.
    Tavlo::AliasFinder finder(nullptr);
    // Both sources name the same file, so one run takes the same bytes through both formats.
    finder.setAliasSources({ Tavlo::AliasSource(Tavlo::AliasSource::Xml, definitionPath(), 1),
                             Tavlo::AliasSource(Tavlo::AliasSource::Json, definitionPath(), 2) });
    finder.run();
    for (Tavlo::ComponentAlias *alias : finder.aliases()) {
        (void)alias->name();
        (void)alias->isVirtual();
        // Selecting comes after the getters, so each alias is first queried in the state the run
        // left it in.
        alias->setSelected(true);
    }
    QFile::remove(definitionPath());
    return 0;
}
