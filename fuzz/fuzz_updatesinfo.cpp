// Feeds arbitrary bytes as a repository's Updates.xml to the parser.

#include "updatesinfo.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstddef>
#include <cstdint>

namespace {

// The parser reads files only; one scratch file per process, removed at exit.
struct ScratchFile
{
    const QString path = QDir::temp().filePath(
        QStringLiteral("fuzz_updatesinfo_%1.xml").arg(QCoreApplication::applicationPid()));
    ~ScratchFile() { QFile::remove(path); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const ScratchFile scratch;
    const QString &path = scratch.path;

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    for (bool postLoad : { false, true }) {
        LumoUpdater::UpdatesInfo info(postLoad);
        info.setFileName(path);
        // The meta files are recorded alongside in one of the two passes.
        info.setRecordMetaFiles(postLoad);
        info.parseFile();
        QList<LumoUpdater::PackageMetaFiles> metaFiles;
        if (info.metaFiles(&metaFiles)) {
            for (const LumoUpdater::PackageMetaFiles &package : std::as_const(metaFiles))
                (void)package.files.join(QLatin1Char(',')).size();
        }
        const int count = info.updateInfoCount();
        for (int i = -1; i <= count; ++i) {
            const LumoUpdater::UpdateInfo record = info.updateInfo(i);
            for (auto it = record.data.cbegin(); it != record.data.cend(); ++it)
                (void)it.value().toString();
        }
        (void)info.isValid();
        (void)info.errorString().size();
    }
    return 0;
}
