/*
 * Tests MetadataCache, and briefly the plain GenericDataCache, on real directories: what is loaded
 * from manifest.json, when it is written back, how items enter and leave, and how the lock file
 * keeps a second user out. Most tests prepare a fresh root, open a cache on it and then check both
 * the object and the files. Several use inner blocks, because destroying a cache releases its lock
 * and may write the manifest, and the next cache on that root depends on both. Two tests need
 * another process; main() therefore tries the helper modes of this same program before it runs the
 * tests.
 */
#include "../updater/lockholder.h"
#include "cachefixture.h"
#include "metadatacache.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace Tavlo;
using namespace CacheFixture;

namespace {

// The argument that turns this program into the helper process of manifestSurvivesKills().
const char syncForeverMode[] = "--sync-forever";
// Large enough to make the manifest a text of many kilobytes, so that a kill has a real chance to
// hit the writing of it. Both processes rely on this count.
const int manyItems = 400;

// The digests of the texts "0" to "399": valid item names, distinct and the same in each process.
// No directories exist for them, and the cache still loads them, since loading goes by the names
// in the manifest.
QStringList manyChecksums()
{
    QStringList names;
    for (int i = 0; i < manyItems; ++i)
        names.append(QString::fromLatin1(sha1Hex(QByteArray::number(i))));
    return names;
}

// A second process that rewrites the manifest of a large cache until killed.
int syncForeverMain(int argc, char *argv[])
{
    // -1 tells main() that the arguments are not meant for this mode. Results from 0 up are exit
    // codes.
    if (argc != 3 || std::strcmp(argv[1], syncForeverMode) != 0)
        return -1;
    QCoreApplication app(argc, argv);
    MetadataCache cache(QString::fromLocal8Bit(argv[2]));
    // Leaves before "ready" is printed, so a manifest damaged in an earlier round shows up in the
    // parent as a missing line.
    if (!cache.isValid() || cache.items().size() != manyItems)
        return 2;
    std::printf("ready\n");
    // Output to a pipe is buffered, and this process does not end by itself, so without the flush
    // the parent would wait in vain.
    std::fflush(stdout);
    for (;;)
        cache.sync();
}

} // namespace

class tst_GenericDataCache : public QObject
{
    Q_OBJECT

private:
    CaseDirectories m_temp;

    // Gives each call a directory of its own, so tests and data rows do not share a cache root or
    // its lock.
    QString freshDir() { return m_temp.fresh(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
    }

    void emptyRootInitializesAndSyncWritesManifest()
    {
        // Neither "a" nor "b" exists yet, so the cache has to create the whole path.
        const QString root = freshDir() + "/a/b";
        {
            // The constructor with a path initializes the cache at once, and isValid() tells
            // whether that worked.
            MetadataCache cache(root);
            QVERIFY2(cache.isValid(), qPrintable(cache.errorString()));
            QVERIFY(cache.items().isEmpty());
            // The lock file exists as long as the cache object holds the root; the check after the
            // block shows that the destructor removes it.
            QVERIFY(QFile::exists(root + "/cache.lock"));
            QVERIFY(cache.sync());
            const QJsonObject manifest = CacheFixture::manifest(root);
            QCOMPARE(manifest.value("items").toArray().size(), 0);
            QCOMPARE(manifest.value("type").toString(), QString("Metadata"));
            QCOMPARE(manifest.value("version").toString(), QString("1.2.0"));
        }
        QVERIFY(!QFile::exists(root + "/cache.lock"));

        // The plain cache: version 1.0.0 and no type key.
        GenericDataCache<Metadata> plain;
        // A cache made without a path is not usable until setPath() and then initialize() have
        // been called, in this order.
        plain.setPath(freshDir());
        QVERIFY(plain.initialize());
        QVERIFY(plain.sync());
        const QJsonObject manifest = CacheFixture::manifest(plain.path());
        QVERIFY(!manifest.contains("type"));
        QCOMPARE(manifest.value("version").toString(), QString("1.0.0"));

        // The same without setPath(): initialize() has no directory to work on and must say so.
        MetadataCache empty;
        QVERIFY(!empty.initialize());
        QCOMPARE(empty.errorString(), QString("Cannot initialize cache with empty path."));
    }

    void manifestDecidesWhatIsLoaded_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        // How many items the cache must hold after loading. A wrong type, version or JSON form
        // drops the whole list, while a bad name drops just itself.
        QTest::addColumn<int>("items");

        const QString item = QString::fromLatin1(sha1Hex("item"));
        QTest::newRow("matching") << manifestText({ item }) << 1;
        QTest::newRow("other type") << manifestText({ item }, "Other") << 0;
        // The version has to match exactly; the next row shows that a newer manifest is turned
        // down as well.
        QTest::newRow("older version") << manifestText({ item }, "Metadata", "1.1.0") << 0;
        QTest::newRow("newer version") << manifestText({ item }, "Metadata", "1.3.0") << 0;
        QTest::newRow("invalid json") << QByteArray("{ \"items\": [") << 0;
        QTest::newRow("array, not object") << QByteArray("[\"" + item.toLatin1() + "\"]") << 0;
        QTest::newRow("duplicate names") << manifestText({ item, item }) << 1;
        // Only checksums name items: anything else could lead clear() out of the root.
        QTest::newRow("parent directory") << manifestText({ "..", item }) << 1;
        QTest::newRow("path out of the root") << manifestText({ "../outside" }) << 0;
        QTest::newRow("absolute path") << manifestText({ "/tmp" }) << 0;
        QTest::newRow("short hex") << manifestText({ "abc123" }) << 0;
        // Ten times "../" and "outside/xx" make 30 + 10 = 40 characters, the length of a SHA-1
        // digest in hex. A check of the length alone would let this path through.
        QTest::newRow("40 characters, not hex")
            << manifestText({ "../../../../../../../../../../outside/xx" }) << 0;
        // Again 40 characters, but Greek letters, which must neither count as hex digits nor
        // become a valid name when converted to bytes.
        QTest::newRow("non-latin1") << manifestText({ QString(40, QChar(0x3b1)) }) << 0;
    }

    void manifestDecidesWhatIsLoaded()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(int, items);

        const QString base = freshDir();
        const QString root = base + "/cache";
        // Lies beside the root, just where "../outside" would lead, so a clear() that followed the
        // name would take this file with it.
        QVERIFY(writeFile(base + "/outside/keep.txt", "keep"));
        // The content does not match the directory name. That is no obstacle here, because
        // counting and clearing items does not depend on it.
        QVERIFY(writeFile(root + "/" + QString::fromLatin1(sha1Hex("item")) + "/Updates.xml", "x"));
        QVERIFY(writeFile(root + "/manifest.json", manifest));

        MetadataCache cache(root);
        // A manifest that cannot be used is no error: the cache starts empty and valid.
        QVERIFY2(cache.isValid(), qPrintable(cache.errorString()));
        QCOMPARE(cache.items().size(), items);
        QVERIFY(cache.clear());
        QVERIFY(QFile::exists(base + "/outside/keep.txt"));
        // Discarded items stay on disk, so the root stays too.
        QCOMPARE(QFileInfo::exists(root), items == 0);
    }

    // A run that changes nothing writes nothing: a warm start only reads.
    void manifestIsRewrittenOnlyWhenItChanges_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<bool>("removeItem");
        // Tells whether the bytes of the manifest differ once the first cache has synced and gone.
        QTest::addColumn<bool>("rewritten");
        QTest::addColumn<int>("items");

        const QString item = QString::fromLatin1(sha1Hex("item"));
        // Compact text differs from the indented form that toJson() gives by default, so a
        // needless rewrite in that form would show in the comparison even with the same items.
        const auto compact = [](const QStringList &items) {
            return QJsonDocument::fromJson(manifestText(items)).toJson(QJsonDocument::Compact);
        };
        QTest::newRow("unchanged") << compact({ item }) << false << false << 1;
        QTest::newRow("item removed") << compact({ item }) << true << true << 0;
        // One item is left, as in the unchanged row, but the file no longer says what the cache
        // holds, so it has to be written.
        QTest::newRow("duplicate names") << compact({ item, item }) << false << true << 1;
        QTest::newRow("invalid name") << compact({ "..", item }) << false << true << 1;
        // Nothing is loaded from the other version, and the sync replaces the old manifest with an
        // empty list.
        QTest::newRow("other version")
            << QJsonDocument::fromJson(manifestText({ item }, "Metadata", "1.1.0")).toJson(QJsonDocument::Compact)
            << false << true << 0;
    }

    void manifestIsRewrittenOnlyWhenItChanges()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(bool, removeItem);
        QFETCH(bool, rewritten);
        QFETCH(int, items);

        const QString root = freshDir() + "/cache";
        const QByteArray item = sha1Hex("item");
        QVERIFY(writeFile(root + "/" + QString::fromLatin1(item) + "/Updates.xml", "x"));
        QVERIFY(writeFile(root + "/manifest.json", manifest));
        {
            MetadataCache cache(root);
            QVERIFY2(cache.isValid(), qPrintable(cache.errorString()));
            if (removeItem)
                QVERIFY(cache.removeItem(item));
            QVERIFY(cache.sync());
        }
        // Read after the block, so that a write made on destruction counts too.
        QCOMPARE(readFile(root + "/manifest.json") != manifest, rewritten);
        // A manifest removed behind the cache's back is written again.
        {
            MetadataCache cache(root);
            // The cache has loaded its items before the file disappears, so they are still known
            // in memory and sync() can write them again.
            QVERIFY(QFile::remove(root + "/manifest.json"));
            QVERIFY(cache.sync());
        }
        QCOMPARE(CacheFixture::manifest(root).value("items").toArray().size(), items);
    }

    // A process ending with the cache leaves its items unfreed, but the
    // manifest and the lock are handled as on destruction.
    void itemsLeftToProcessExit()
    {
        const QString root = freshDir() + "/cache";
        const QByteArray kept = sha1Hex("kept");
        const QByteArray removed = sha1Hex("removed");
        // Both items get a directory and a manifest entry; one is removed before the cache lets
        // go, to show that this change is still written.
        QVERIFY(writeFile(root + "/" + QString::fromLatin1(kept) + "/Updates.xml", "x"));
        QVERIFY(writeFile(root + "/" + QString::fromLatin1(removed) + "/Updates.xml", "x"));
        QVERIFY(writeFile(root + "/manifest.json",
                          manifestText({ QString::fromLatin1(kept), QString::fromLatin1(removed) })));
        // Declared outside the block because the item has to outlive the cache that loaded it.
        std::unique_ptr<Metadata> item;
        {
            MetadataCache cache(root);
            QVERIFY2(cache.isValid(), qPrintable(cache.errorString()));
            QVERIFY(cache.removeItem(removed));
            // From here the cache and the pointer both refer to the item as owners.
            // leaveItemsToProcessExit() makes the cache give up its part; without that call the
            // item would be freed twice.
            item.reset(cache.itemByChecksum(kept));
            QVERIFY(item);
            cache.leaveItemsToProcessExit();
            QVERIFY(!cache.isValid());
            QVERIFY(!QFile::exists(root + "/cache.lock"));
            cache.leaveItemsToProcessExit(); // once is all it does
        }
        // Not freed: still readable after the cache is gone.
        QCOMPARE(item->path(), root + "/" + QString::fromLatin1(kept));
        const QJsonArray items = CacheFixture::manifest(root).value("items").toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.at(0).toString(), QString::fromLatin1(kept));
        // A new cache can open the root, so the lock was really released and the manifest left
        // behind is one it accepts.
        MetadataCache again(root);
        QVERIFY2(again.isValid(), qPrintable(again.errorString()));
        QCOMPARE(again.items().size(), 1);
    }

    // The manifest keeps what an item saw of its files: a later run reads
    // only files without a usable stamp, then records them once; a run that
    // reads nothing writes nothing.
    void fileStampsAreKeptInTheManifest_data()
    {
        QTest::addColumn<QJsonValue>("stamps");
        // The files the first run has to open. The later runs must open none.
        QTest::addColumn<QStringList>("read");

        const QStringList both{ "l0.txt", "l1.txt" };
        QTest::newRow("manifest without stamps") << QJsonValue() << both;
        // One value is a string in the wrong form, the other not even a string. Both must count as
        // no stamp rather than as an error.
        QTest::newRow("stamp not of the form")
            << QJsonValue(QJsonObject{ { "pkg/l0.txt", "x" }, { "pkg/l1.txt", 3 } }) << both;
        // Forty dots have the length of a digest but are not hex digits, so the stamp must not be
        // believed and the file is read.
        QTest::newRow("digest out of the item")
            << QJsonValue(QJsonObject{ { "pkg/l0.txt", QString(40, '.') + " 9 1 2 3" } }) << both;
        // The digest is the right one for l1.txt, but the rest of the stamp does not fit the file
        // on disk. l0.txt has no stamp at all, so both are read.
        QTest::newRow("stamp of other times")
            << QJsonValue(QJsonObject{ { "pkg/l1.txt", QString::fromLatin1(sha1Hex("licence 1")) + " 9 1 2 3" } })
            << both;
    }

    void fileStampsAreKeptInTheManifest()
    {
        QFETCH(QJsonValue, stamps);
        QFETCH(QStringList, read);

        const QString root = freshDir() + "/cache";
        // An item is named by the SHA-1 of its Updates.xml. The name is computed here and then
        // compared with what the fixture reports, because the stamps are filed under it.
        const QString name = QString::fromLatin1(sha1Hex(updatesXml("licences",
            "<PackageUpdate><Name>pkg</Name><Version>1.0</Version><Licenses><License file=\"l0.txt\"/>"
            "<License file=\"l1.txt\"/></Licenses></PackageUpdate>")));
        QCOMPARE(QString::fromLatin1(makeItemWithLicences(root + "/" + name, 2)), name);
        QJsonObject manifest = QJsonDocument::fromJson(manifestText({ name })).object();
        if (!stamps.isUndefined())
            manifest.insert("stamps", QJsonObject{ { name, stamps } });
        QVERIFY(writeFile(root + "/manifest.json", QJsonDocument(manifest).toJson()));
        QVERIFY(waitUntilSettled(root + "/" + name + "/pkg/l1.txt"));
        // Set up after the files and the manifest are written, so the preparations are not counted
        // as reads by the cache.
        OpenedFiles opened(root + "/" + name + "/pkg");
        QVERIFY(opened.isValid());

        // The first round reads what the row says and records the stamps; the second and third
        // show that these are used and stay as they are.
        for (const QStringList &expected : { read, QStringList(), QStringList() }) {
            const QByteArray before = readFile(root + "/manifest.json");
            {
                // sync() is not called here: the stamps gained by the item are written when the
                // cache is destroyed at the end of the block.
                MetadataCache cache(root);
                QVERIFY2(cache.isValid(), qPrintable(cache.errorString()));
                Metadata *item = cache.itemByChecksum(name.toLatin1());
                QVERIFY(item);
                QVERIFY(item->isValid());
            }
            // Sorted because the order in which the files are opened is not part of the rule.
            // take() also empties the record, ready for the next round.
            QStringList names = opened.take();
            names.sort();
            QCOMPARE(names, expected);
            const QByteArray after = readFile(root + "/manifest.json");
            // The manifest changes exactly in a round that read files.
            QCOMPARE(after != before, !expected.isEmpty());
            const QJsonObject written = CacheFixture::manifest(root).value("stamps").toObject()
                .value(name).toObject();
            QCOMPARE(written.keys(), QStringList({ "pkg/l0.txt", "pkg/l1.txt" }));
            // A stamp starts with the digest of the content and its size: "licence 0" is nine
            // bytes long. The times that follow vary from run to run and are not compared.
            QVERIFY(written.value("pkg/l0.txt").toString().startsWith(QString::fromLatin1(sha1Hex("licence 0")) + " 9 "));
        }
    }

    void secondProcessCannotUseTheCache()
    {
        const QString root = freshDir();
        QVERIFY(QDir().mkpath(root));
        {
            // A real second process holds the lock, so this does not rest on what one process
            // knows about its own locks.
            LockHolder holder;
            QVERIFY(holder.start(LockHolderMode::lockFile, root + "/cache.lock"));
            MetadataCache cache(root);
            QVERIFY(!cache.isValid());
            QVERIFY2(cache.errorString().startsWith("Cannot initialize cache: Cannot obtain the lock"),
                     qPrintable(cache.errorString()));
            QVERIFY(holder.release());
            // A refused cache is not lost: the same object can be initialized once the other
            // process has let go.
            QVERIFY2(cache.initialize(), qPrintable(cache.errorString()));
        }

        MetadataCache first(root);
        QVERIFY(first.isValid());
        // Inside one process the lock works as well: first is still alive, so second must be
        // refused.
        MetadataCache second(root);
        QVERIFY(!second.isValid());
        QVERIFY(second.errorString().startsWith("Cannot initialize cache: "));
    }

    void unwritableLocationGivesInvalidCache()
    {
        // A plain file stands where the parent directory should be, so creating the path fails
        // whatever rights the user running the test has.
        const QString file = freshDir() + "/plain-file";
        QVERIFY(writeFile(file, "x"));
        MetadataCache cache(file + "/cache");
        QVERIFY(!cache.isValid());
        QCOMPARE(cache.errorString(),
                 QString("Cannot create directory \"%1\" for cache.").arg(file + "/cache"));
    }

    void registerItemCopiesOrMoves()
    {
        const QString base = freshDir();
        MetadataCache cache(base + "/cache");
        QVERIFY(cache.isValid());

        // The unique_ptr keeps the item until registration has succeeded; release() then leaves it
        // to the cache. On failure the test still owns it.
        auto copied = std::make_unique<Metadata>(base + "/source-a");
        const QByteArray a = makeItem(copied->path(), updatesXml("a"));
        QVERIFY2(cache.registerItem(copied.get(), false, MetadataCache::Copy), qPrintable(cache.errorString()));
        Metadata *item = copied.release();
        // Registration changes the item's path to the directory in the cache named by its
        // checksum.
        QCOMPARE(item->path(), base + "/cache/" + QString::fromLatin1(a));
        QVERIFY(QFile::exists(base + "/source-a/Updates.xml"));
        QCOMPARE(cache.itemByChecksum(a), item);
        QCOMPARE(cache.itemByPath(base + "/cache/" + QString::fromLatin1(a)), item);

        auto moved = std::make_unique<Metadata>(base + "/source-b");
        const QByteArray b = makeItem(moved->path(), updatesXml("b"));
        QVERIFY(cache.registerItem(moved.get(), false, MetadataCache::Move));
        moved.release();
        QVERIFY(!QFileInfo::exists(base + "/source-b"));
        QVERIFY(QFile::exists(base + "/cache/" + QString::fromLatin1(b) + "/Updates.xml"));

        // Same checksum: refused without replace; with replace the old one goes first.
        Metadata duplicate(base + "/source-a");
        // The duplicate is a local object. A refused item stays with the caller, so the cache must
        // not have kept the pointer.
        QVERIFY(!cache.registerItem(&duplicate, false, MetadataCache::Copy));
        QCOMPARE(cache.errorString(), QString("Cannot register item with checksum %1. An item with "
            "the same checksum already exists in cache.").arg(QString::fromLatin1(a)));
        QCOMPARE(cache.itemByChecksum(a), item);

        // source-a is still there because the first registration copied it, so the replacement has
        // the same Updates.xml and with it the same checksum.
        auto replacement = std::make_unique<Metadata>(base + "/source-a");
        QVERIFY(writeFile(base + "/source-a/extra.txt", "new"));
        // Put into the cached directory and not into the source. If the new files were merely
        // merged over the old directory, this one would survive.
        QVERIFY(writeFile(item->path() + "/stale.txt", "old"));
        // The item registered first must not be used after this call, as the replacement takes its
        // place in the cache.
        QVERIFY(cache.registerItem(replacement.get(), true, MetadataCache::Move));
        Metadata *replaced = replacement.release();
        QCOMPARE(cache.itemByChecksum(a), replaced);
        QVERIFY(!QFile::exists(replaced->path() + "/stale.txt"));
        QVERIFY(QFile::exists(replaced->path() + "/extra.txt"));
        // The replaced item and item b: replacing one does not add an entry.
        QCOMPARE(cache.items().size(), 2);

        QVERIFY(cache.sync());
        QCOMPARE(CacheFixture::manifest(cache.path()).value("items").toArray().size(), 2);
    }

    void refusedRegistrations_data()
    {
        QTest::addColumn<QString>("kind");
        // The start of the message; for some rows a checksum follows it.
        QTest::addColumn<QString>("error");
        QTest::newRow("null") << "null" << "Cannot register null item.";
        QTest::newRow("invalid") << "invalid" << "Cannot register invalid item with checksum ";
        QTest::newRow("checksum not a digest") << "bad checksum"
            << "Cannot register item with invalid checksum ../escape";
        QTest::newRow("invalidated cache") << "invalidated" << "Cannot register item to invalidated cache.";
    }

    void refusedRegistrations()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);

        const QString base = freshDir();
        MetadataCache cache(base + "/cache");
        Metadata item(base + "/source");
        // The invalid item keeps a path at which nothing was created.
        if (kind != "invalid")
            makeItem(item.path(), updatesXml("x"));
        // Used as a directory name, this checksum would lead out of the root to "escape" beside
        // it, which is checked at the end.
        if (kind == "bad checksum")
            item.setChecksum("../escape");
        // A new path without initialize() makes the cache invalid.
        if (kind == "invalidated")
            cache.setPath(base + "/other");

        // Move is the harder case, since a refusal that came too late would already have taken the
        // source away. The item is a local object, so it has to stay with the caller.
        QVERIFY(!cache.registerItem(kind == "null" ? nullptr : &item, false, MetadataCache::Move));
        QVERIFY2(cache.errorString().startsWith(error), qPrintable(cache.errorString()));
        QCOMPARE(item.path(), base + "/source");
        QVERIFY(!QFileInfo::exists(base + "/escape"));
    }

    void removeItemDeletesItsDirectory()
    {
        const QString base = freshDir();
        MetadataCache cache(base + "/cache");
        auto item = std::make_unique<Metadata>(base + "/source");
        const QByteArray checksum = makeItem(item->path(), updatesXml("r"));
        QVERIFY(cache.registerItem(item.get(), false, MetadataCache::Move));
        // The path is copied now, because the item belongs to the cache and is gone after
        // removeItem().
        const QString path = item.release()->path();

        // An unknown checksum is refused with a message and leaves the registered item alone.
        QVERIFY(!cache.removeItem("0123"));
        QCOMPARE(cache.errorString(),
                 QString("Cannot remove item specified by checksum 0123: no such item exists."));
        QVERIFY(cache.removeItem(checksum));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(cache.items().isEmpty());
    }

    void invalidatedCacheRefusesItemWork_data()
    {
        // Picks the call made in the test; the strings have to match the branches there.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("error");
        QTest::newRow("sync") << "sync" << "Cannot synchronize invalidated cache.";
        QTest::newRow("clear") << "clear" << "Cannot clear invalidated cache.";
        QTest::newRow("removeItem") << "removeItem" << "Cannot remove item from invalidated cache.";
        QTest::newRow("itemByChecksum") << "itemByChecksum" << "Cannot retrieve item from invalidated cache.";
        QTest::newRow("items") << "items" << "Cannot retrieve items from invalidated cache.";
    }

    void invalidatedCacheRefusesItemWork()
    {
        QFETCH(QString, operation);
        QFETCH(QString, error);

        const QString base = freshDir();
        MetadataCache cache(base + "/cache");
        auto item = std::make_unique<Metadata>(base + "/source");
        const QByteArray checksum = makeItem(item->path(), updatesXml("i"));
        QVERIFY(cache.registerItem(item.get(), false, MetadataCache::Copy));
        const QString path = item.release()->path();

        // setPath writes the manifest of the valid cache, then invalidates it.
        cache.setPath(base + "/cache");
        QCOMPARE(CacheFixture::manifest(base + "/cache").value("items").toArray().size(), 1);
        QVERIFY(!cache.isValid());

        // Starts as true so that an operation without a branch fails the check below and does not
        // pass unnoticed.
        bool result = true;
        if (operation == "sync")
            result = cache.sync();
        else if (operation == "clear")
            result = cache.clear();
        else if (operation == "removeItem")
            result = cache.removeItem(checksum);
        else if (operation == "itemByChecksum")
            result = cache.itemByChecksum(checksum) != nullptr;
        else if (operation == "items")
            result = !cache.items().isEmpty();
        QVERIFY(!result);
        QCOMPARE(cache.errorString(), error);
        // These two lookups give an empty answer on an invalid cache. They come after the check of
        // the message, so they cannot disturb it.
        QCOMPARE(cache.itemByPath(path), nullptr);
        QVERIFY(cache.obsoleteItems().isEmpty());

        // Initializing again brings the item back from the manifest that setPath() wrote.
        QVERIFY(cache.initialize());
        QVERIFY(cache.itemByChecksum(checksum));
    }

    void clearRemovesOnlyItems()
    {
        const QString base = freshDir();
        const QString root = base + "/cache";
        {
            MetadataCache cache(root);
            auto item = std::make_unique<Metadata>(base + "/source");
            makeItem(item->path(), updatesXml("c"));
            QVERIFY(cache.registerItem(item.release(), false, MetadataCache::Move));
            QVERIFY(cache.sync());
            // A file the cache did not create. clear() has to leave it, and therefore the root, in
            // place.
            QVERIFY(writeFile(root + "/foreign.txt", "mine"));
            QVERIFY(cache.clear());
            QVERIFY(!cache.isValid());
        }
        // Hidden entries are listed as well, so a forgotten manifest, lock or temporary file would
        // show up here.
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList("foreign.txt"));

        QVERIFY(QFile::remove(root + "/foreign.txt"));
        MetadataCache cache(root);
        // With the foreign file gone nothing keeps the directory, and clear() removes the root
        // too.
        QVERIFY(cache.clear());
        QVERIFY(!QFileInfo::exists(root));
    }

    void obsoleteItemsAreInactiveItemsOfAnActiveRepository()
    {
        const QString base = freshDir();
        MetadataCache cache(base + "/cache");

        // Builds an item, writes the path of its repository beside its Updates.xml and moves both
        // into the cache. The raw pointer stays usable after release() because the cache keeps the
        // object; a failed registration gives null.
        auto addItem = [&](const QString &tag, const QByteArray &repositoryPath) {
            auto item = std::make_unique<Metadata>(base + "/source-" + tag);
            makeItem(item->path(), updatesXml(tag));
            if (!repositoryPath.isNull())
                writeFile(item->path() + "/repository.txt", repositoryPath);
            Metadata *raw = item.get();
            return cache.registerItem(item.release(), false, MetadataCache::Move) ? raw : nullptr;
        };
        Metadata *oldSame = addItem("old-same", "/repo");
        Metadata *oldOther = addItem("old-other", "/elsewhere");
        Metadata *current = addItem("current", "/repo-new");
        QVERIFY(oldSame && oldOther && current);
        // The repository moved host; the path is what counts.
        current->setRepository(Repository(QUrl("http://other.example/repo"), true, false));

        QList<Metadata *> obsolete = cache.obsoleteItems();
        QCOMPARE(obsolete, QList<Metadata *>{ oldSame });

        // Now oldSame is active itself. An active item is not obsolete, even if another one shares
        // its path.
        oldSame->setRepository(Repository(QUrl("http://x/repo"), true, false));
        obsolete = cache.obsoleteItems();
        QVERIFY(obsolete.isEmpty());
    }

    // A kill at any moment leaves a whole manifest behind.
    void manifestSurvivesKills()
    {
        const QString root = freshDir();
        QVERIFY(writeFile(root + "/manifest.json", manifestText(manyChecksums())));
        // Each round starts from the manifest the previous kill left behind, so damage would also
        // stop the next helper from reporting "ready". The helper has no chance to remove its lock
        // either, and the next one must still get the root.
        for (int round = 0; round < 8; ++round) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), { syncForeverMode, root });
            QVERIFY(writer.waitForStarted(10000));
            QVERIFY(writer.waitForReadyRead(15000));
            QCOMPARE(writer.readLine(), QByteArray("ready\n"));
            // The waits grow from 3 ms to 52 ms in steps of 7, so the kills fall at different
            // moments of the writing.
            QTest::qWait(3 + round * 7);
            ::kill(pid_t(writer.processId()), SIGKILL);
            // The process has to be gone before the manifest is read and before the next round
            // asks for the lock.
            QVERIFY(writer.waitForFinished(10000));

            const QJsonObject manifest = CacheFixture::manifest(root);
            QCOMPARE(manifest.value("items").toArray().size(), manyItems);
        }
    }
};

// Written out because the tests start this same program again as a helper. A helper mode returns 0
// or more and ends the process here; a negative result means that the arguments belong to the next
// mode or to the tests.
int main(int argc, char *argv[])
{
    int helperResult = lockHolderMain(argc, argv);
    if (helperResult < 0)
        helperResult = syncForeverMain(argc, argv);
    if (helperResult >= 0)
        return helperResult;
    // Created after the helper modes, since syncForeverMain() makes its own application object and
    // a process may have just one.
    QCoreApplication app(argc, argv);
    tst_GenericDataCache test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_genericdatacache.moc"
