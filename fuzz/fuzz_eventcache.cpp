// Opens arbitrary bytes as the usage tracker's event cache, an SQLite file
// kept by one of its storages (the first byte chooses: plain, zlib or zstd
// records), and does what the reporter does with it: counts, reads every
// event, adds one and removes those it read. A damaged file or a damaged
// compressed record may lose events but never crash or hang the tracker.

#include "fuzzsetup.h"
#include "qsqlitestorage.h"
#include "qsqlitezlibstorage.h"
#include "qsqlitezstdstorage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir *workDir = nullptr;

std::unique_ptr<QOvaloStorage> storageFor(uint8_t kind, const QString &path)
{
    // The reporter keeps at most this many events.
    constexpr int size = 200;
    switch (kind % 3) {
    case 0:
        return std::make_unique<QSQLiteStorage>(path, size);
    case 1:
        return std::make_unique<QSQLiteZlibStorage>(path, size);
    default:
        return std::make_unique<QSQLiteZstdStorage>(path, size);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workDir = FuzzSetup::start<QCoreApplication>("fuzz_eventcache");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path = workDir->filePath(QStringLiteral("events.db"));
    for (const char *suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(path + QLatin1String(suffix));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char *>(data) + 1, qint64(size - 1));
    }

    std::unique_ptr<QOvaloStorage> storage = storageFor(data[0], path);
    if (!storage->open())
        return 0;
    (void)storage->size();
    QSet<quint64> ids;
    for (const QOvaloStorage::EventData &event : storage->get(1000, 0))
        ids.insert(event.id);
    storage->add(QByteArrayLiteral("{\"schema\":\"iglu:example.tavlo/page/jsonschema/1-0-0\"}"));
    storage->remove(ids);
    (void)storage->get(10, 0);
    (void)storage->size();
    return 0;
}
