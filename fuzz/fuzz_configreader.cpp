// Feeds arbitrary bytes to the config.xml reader in both parse modes.

#include "errors.h"
#include "settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

#include <cstdint>
#include <unistd.h>

namespace {

// The name is built on the first call and then reused; the process id keeps parallel fuzzers
// apart.
QString configPath()
{
    static const QString path = QDir::tempPath()
        + QStringLiteral("/fuzz_configreader_%1.xml").arg(::getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    // Done here because this hook runs once, before the first input is parsed.
    Tavlo::Repository::registerMetaType();
    Tavlo::RepositoryCategory::registerMetaType();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        // Closing the file at the end of this scope flushes the bytes before the settings are read
        // from the path.
        QFile file(configPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    for (const auto mode : { Tavlo::Settings::Strict, Tavlo::Settings::Relaxed }) {
        // The try sits inside the loop, so a file rejected in strict mode is still parsed in
        // relaxed mode. It also covers the getters, so a Tavlo::Error from one of them is accepted
        // as well.
        try {
            const Tavlo::Settings settings =
                Tavlo::Settings::fromFileAndPrefix(configPath(), QStringLiteral("/prefix"), mode);
            // Walk what was read the way later code does.
            (void)settings.repositories();
            (void)settings.organizedRepositoryCategories();
            (void)settings.runProgramArguments();
            (void)settings.translations();
            (void)settings.productImages();
            (void)settings.logo();
            (void)settings.localCacheDir();
        } catch (const Tavlo::Error &) {
        }
    }
    QFile::remove(configPath());
    return 0;
}
