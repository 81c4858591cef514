// Feeds arbitrary bytes to the metadata cache as its manifest.json and to a
// cache item as its Updates.xml. Whatever the manifest names, clearing the
// cache must leave everything outside its root alone.

#include "metadata.h"
#include "metadatacache.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Folders and sentinel file that all inputs of one process share. The base path must stay the
// first member, because the other three are built from it during initialization.
struct Scratch
{
    const QString base = QDir::temp().filePath(
        QStringLiteral("fuzz_cachemanifest_%1").arg(QCoreApplication::applicationPid()));
    const QString root = base + QStringLiteral("/cache");
    const QString sentinel = base + QStringLiteral("/outside/keep");
    const QString item = base + QStringLiteral("/item");

    Scratch()
    {
        // Drops all Qt messages, which damaged input could otherwise print on every run.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        // Opening a file for writing does not create its folder, so the folders come first.
        QDir().mkpath(base + QStringLiteral("/outside"));
        QDir().mkpath(item);
        writeFile(sentinel, "keep");
    }
    ~Scratch() { QDir(base).removeRecursively(); }

    static void writeFile(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(data);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Scratch scratch;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    // Repeated for each input, because clearing the cache may have removed the root.
    QDir().mkpath(scratch.root);
    Scratch::writeFile(scratch.root + QStringLiteral("/manifest.json"), input);
    {
        // The scope destroys the cache before the sentinel is checked, so the check covers its
        // destructor too.
        Tavlo::MetadataCache cache(scratch.root);
        if (cache.isValid()) {
            const QList<Tavlo::Metadata *> items = cache.items();
            for (Tavlo::Metadata *item : items) {
                // The added slash keeps a sibling such as "cache2" from passing as a path inside
                // "cache".
                if (!item->path().startsWith(scratch.root + QLatin1Char('/')))
                    std::abort();
                (void)item->isValid();
            }
            (void)cache.obsoleteItems();
            cache.clear();
        }
    }
    // The sentinel is written once, by the constructor, so its loss during an input is noticed
    // here.
    if (!QFile::exists(scratch.sentinel))
        std::abort();

    Scratch::writeFile(scratch.item + QStringLiteral("/Updates.xml"), input);
    Tavlo::Metadata item(scratch.item);
    (void)item.isValid();
    (void)item.containsRepositoryUpdates();
    (void)item.updatesDocument();
    (void)item.checksum();
    return 0;
}
