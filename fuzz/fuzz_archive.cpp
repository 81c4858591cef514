// Lists and extracts arbitrary bytes as an archive into a temporary folder;
// aborts when anything appears beside the target folder.

#include "libarchivearchive.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *workDir = nullptr;

QStringList entriesOf(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_archive";
    static char *argv[] = { name, nullptr };
    new QCoreApplication(argc, argv);
    // Removed when the run ends.
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    workDir = &dir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString base = workDir->path();
    const QString input = base + QStringLiteral("/input.bin");
    const QString root = base + QStringLiteral("/run");
    const QString target = root + QStringLiteral("/target");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QDir().mkpath(root);

    // One handler for all inputs, as the Extract operation reuses one
    // opened handle for several passes.
    static Tavlo::LibArchiveArchive archive(input);
    if (archive.open(QIODevice::ReadOnly)) {
        archive.list();
        archive.extract(target);
        archive.close();
    }

    const QStringList beside = entriesOf(root);
    if (!beside.isEmpty() && beside != QStringList(QStringLiteral("target")))
        std::abort();
    if (entriesOf(base) != QStringList({ QStringLiteral("input.bin"), QStringLiteral("run") }))
        std::abort();

    QDir(root).removeRecursively();
    return 0;
}
