/*
 * Runs the unpack task, the cache update task and the cache control functions on real directories,
 * and checks the files they leave as well as what they return. Tasks started on the pool go
 * through runTaskAndCatch(), which turns a reported exception into its message, so an empty string
 * stands for success. Items are built by newItem() and belong to the test until a cache registers
 * them. Tests that touch the disk take directories from one shared CaseDirectories object. main()
 * runs the tests only after lockHolderMain() has declined the command line.
 */
#include "../operations/archivefixture.h"
#include "../updater/lockholder.h"
#include "cachefixture.h"
#include "cachetaskexception.h"
#include "job.h"
#include "joberror.h"
#include "metadatacache.h"
#include "metadatacachecontrol.h"
#include "repositorybuilder.h"
#include "settings.h"
#include "unziparchiveexception.h"
#include "unziparchivetask.h"
#include "updatecachetask.h"

#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace Tavlo;
using namespace CacheFixture;
using ArchiveFixture::Entry;

namespace {

// Runs the task on the pool and returns the message of what it reported.
template <typename Exception>
QString runTaskAndCatch(AbstractTask<void> *task)
{
    QFuture<void> future = runTask(task);
    try {
        // An exception stored by the task is thrown again here, on the test's thread. Only the
        // type given as template argument is caught, so a task that reports another type does not
        // pass for one that succeeded.
        future.waitForFinished();
    } catch (const Exception &exception) {
        return exception.message();
    }
    return QString();
}

// Returns paths relative to the directory, so that a table row can state them without knowing the
// temporary path. The sort is needed because QDirIterator promises no order.
QStringList markersBelow(const QString &directory)
{
    QStringList markers;
    QDirIterator it(directory, { "*.sha1" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        markers.append(QDir(directory).relativeFilePath(it.next()));
    markers.sort();
    return markers;
}

// Adds nothing to Job but the two overrides, so any error found on it was put there by the code
// under test.
class IdleJob : public Job
{
    Q_OBJECT
protected:
    void doStart() override {}
    void doCancel() override {}
};

Repository repository(const QString &url)
{
    return Repository(QUrl(url), true, false);
}

} // namespace

class tst_MetadataCacheTasks : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the directories of all tests exist side by side and
    // must differ in name.
    CaseDirectories m_temp;

    QString freshDir() { return m_temp.fresh(); }

    // A cache item in the making: a directory with an Updates.xml.
    Metadata *newItem(const QString &directory, const QString &tag, const QString &url = QString())
    {
        // The object is given its path before Updates.xml exists there; makeItem() fills the
        // directory before the caller gets to see the item. The caller owns the result until it
        // hands it to a cache.
        auto *item = new Metadata(directory);
        makeItem(directory, updatesXml(tag));
        if (!url.isEmpty())
            item->setRepository(repository(url));
        return item;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
    }

    void unpackWritesMarkersBesideFiles_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("storeChecksums");
        QTest::addColumn<QStringList>("markers");

        // The folder entry gets no marker of its own: four entries give three markers.
        const QList<Entry> threeFiles = { Entry::directory("sub"), Entry::file("a.txt", "1"),
                                          Entry::file("sub/b.txt", "2"), Entry::file("sub/c.txt", "3") };
        QTest::newRow("three files and a folder") << threeFiles << true
            << QStringList{ sha1Hex("1") + ".sha1", "sub/" + sha1Hex("2") + ".sha1",
                            "sub/" + sha1Hex("3") + ".sha1" };
        QTest::newRow("checksums off") << threeFiles << false << QStringList();
        // A marker is named after the content, not the file. Both files hold "x" and lie in one
        // folder, so two files share a single marker.
        QTest::newRow("same content twice") << QList<Entry>{ Entry::file("a.txt", "x"), Entry::file("b.txt", "x") }
            << true << QStringList{ sha1Hex("x") + ".sha1" };
    }

    void unpackWritesMarkersBesideFiles()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, storeChecksums);
        QFETCH(QStringList, markers);

        const QString dir = freshDir();
        // The archive lies beside the item directory, so its removal can be checked apart from
        // what was unpacked.
        const QString archive = dir + "/1.0meta.7z";
        QVERIFY(ArchiveFixture::write(archive, "7zip", "", entries));
        UnzipArchiveTask task(archive, dir + "/item");
        task.setStoreChecksums(storeChecksums);
        task.setRemoveArchive(true);
        QCOMPARE(runTaskAndCatch<UnzipArchiveException>(&task), QString());

        // Checked in all rows, since the row without checksums expects no markers and would
        // otherwise pass even if nothing had been unpacked.
        QCOMPARE(readFile(dir + "/item/a.txt").isEmpty(), false);
        QStringList expected = markers;
        // The rows list markers in file order, but their names are hashes, so both lists are
        // sorted before they are compared.
        expected.sort();
        QCOMPARE(markersBelow(dir + "/item"), expected);
        QVERIFY(!QFile::exists(archive));
    }

    void unpackFailuresKeepTheArchive_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("message");

        // The %1 is filled with the archive's path in the test, as the directory is not known when
        // the table is built. Messages are compared as prefixes, which leaves the reason after the
        // last colon open.
        QTest::newRow("unsupported suffix") << "meta.tar.zst" << QByteArray("x")
            << "Unsupported archive \"%1\": no handler registered for file suffix \"zst\".";
        QTest::newRow("cannot open") << "missing.7z" << QByteArray()
            << "Cannot open file \"%1\" for reading: ";
        QTest::newRow("not an archive") << "broken.7z" << QByteArray("no archive here")
            << "Error while extracting archive \"%1\": ";
    }

    void unpackFailuresKeepTheArchive()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);

        const QString archive = freshDir() + "/" + name;
        if (!content.isEmpty())
            QVERIFY(writeFile(archive, content));
        UnzipArchiveTask task(archive, archive + ".out");
        // Removal is requested on purpose: an archive that is still there afterwards shows that a
        // failed run does not carry it out.
        task.setRemoveArchive(true);
        task.setStoreChecksums(true);
        const QString reported = runTaskAndCatch<UnzipArchiveException>(&task);
        QVERIFY2(reported.startsWith(message.arg(archive)), qPrintable(reported));
        // In the row with no content the file was never written, so both sides are false there.
        QCOMPARE(QFile::exists(archive), !content.isEmpty());
    }

    void canceledUnpackReturnsAtOnce()
    {
        // The suffix has no handler. Had the task gone on despite the cancel, it would have
        // reported an exception, and the wait further down would throw it.
        UnzipArchiveTask task(freshDir() + "/x.unsupported", m_temp.filePath("never"));
        QFutureInterface<void> fi;
        fi.reportStarted();
        fi.cancel();
        // Called directly on this thread with an interface that is already canceled, so the cancel
        // is certain to come before the task's first step.
        task.doTask(fi);
        QVERIFY(fi.isFinished());
        fi.future().waitForFinished(); // no exception stored
        QVERIFY(!QFileInfo::exists(m_temp.filePath("never")));
    }

    // Whatever a repository's meta archive holds, nothing lands outside the item.
    void hostileArchiveStaysInsideItsItem_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("extracts");

        // Seen from dir/item, this name leads to dir/escape.txt, one of the two places the test
        // looks at.
        QTest::newRow("parent directory") << QList<Entry>{ Entry::file("../escape.txt", "evil") } << false;
        // Going into pkg and up twice ends in the same dir/escape.txt, so a look at the first path
        // component alone would not notice it.
        QTest::newRow("nested parent directory")
            << QList<Entry>{ Entry::file("pkg/../../escape.txt", "evil") } << false;
        // The order of the entries matters: once pkg is a link to the outside folder,
        // pkg/escape.txt would be written to outside/escape.txt.
        QTest::newRow("through a link out of the item")
            << QList<Entry>{ Entry::link("pkg", "@OUTSIDE@"), Entry::file("pkg/escape.txt", "evil") } << false;
        // The target is relative to the item, so it means dir/secret.txt. That is why the test
        // writes a second secret file there.
        QTest::newRow("hard link to a file outside")
            << QList<Entry>{ Entry::hardLink("pkg/secret", "../secret.txt") } << false;
        // The leading slash does not make the archive fail; the entry is unpacked, and
        // dir/escape.txt must still not exist.
        QTest::newRow("absolute name lands inside") << QList<Entry>{ Entry::file("/escape.txt", "abs") } << true;
        // The link itself may exist, but no marker tells what it points to.
        QTest::newRow("link to a file outside") << QList<Entry>{ Entry::link("pkg/s.qs", "@OUTSIDE@/secret.txt") }
            << true;
    }

    void hostileArchiveStaysInsideItsItem()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, extracts);

        const QString dir = freshDir();
        const QString outside = dir + "/outside";
        QVERIFY(writeFile(outside + "/secret.txt", "secret"));
        QVERIFY(writeFile(dir + "/secret.txt", "secret"));
        // Link targets have to be absolute paths into this run's directory, so the table holds a
        // placeholder that is replaced here.
        for (Entry &entry : entries)
            entry.symlink.replace("@OUTSIDE@", QFile::encodeName(outside));
        const QString archive = dir + "/meta.tar";
        QVERIFY(ArchiveFixture::write(archive, "pax", "", entries));

        UnzipArchiveTask task(archive, dir + "/item");
        // Markers are switched on because the last check looks for a hash of the outside file
        // among them.
        task.setStoreChecksums(true);
        const QString reported = runTaskAndCatch<UnzipArchiveException>(&task);
        QCOMPARE(reported.isEmpty(), extracts);
        if (!extracts)
            QVERIFY2(reported.startsWith("Error while extracting archive"), qPrintable(reported));

        QVERIFY(!QFile::exists(dir + "/escape.txt"));
        QVERIFY(!QFile::exists(outside + "/escape.txt"));
        // Compares the whole listing, so a file that arrived under some other name is noticed too.
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList("secret.txt"));
        // A marker carrying the hash of "secret" would show that the task had read through a link
        // and recorded content from outside the item.
        QVERIFY(markersBelow(dir + "/item").filter(QString::fromLatin1(sha1Hex("secret"))).isEmpty());
    }

    // The road of a repository's metadata: archive from the builder, unpacked
    // with markers, valid as an item, moved into the cache.
    void builtRepositoryMetadataEntersTheCache()
    {
        const QString dir = freshDir();
        TestSupport::RepositoryPackage package;
        package.name = "sdk.tools";
        package.scriptFile = "installscript.qs";
        package.scriptText = "function Component() {}";
        package.licenses = { { "License", "license.txt", "terms" } };
        TestSupport::RepositorySpec spec;
        spec.packages = { package };
        QString error;
        QVERIFY2(TestSupport::RepositoryBuilder::write(spec, dir + "/repo", &error), qPrintable(error));

        const QString itemDir = dir + "/download/item";
        QVERIFY(writeFile(itemDir + "/Updates.xml", readFile(dir + "/repo/Updates.xml")));
        // The package sets no version, so this file name relies on the builder using 1.0.0 by
        // default. Unpacking goes into the directory that already holds Updates.xml, which
        // together make up the item.
        UnzipArchiveTask unzip(dir + "/repo/sdk.tools/1.0.0meta.7z", itemDir);
        unzip.setStoreChecksums(true);
        QCOMPARE(runTaskAndCatch<UnzipArchiveException>(&unzip), QString());

        // Held by a smart pointer because a failing check returns from the test at once, and until
        // the update has succeeded nobody else deletes the item.
        auto item = std::make_unique<Metadata>(itemDir);
        QVERIFY(item->isValid());
        item->setRepository(repository("https://example.com/sdk/repo"));

        MetadataCache cache(dir + "/cache");
        QHash<QString, Metadata *> updates{ { itemDir, item.get() } };
        UpdateCacheTask update(&cache, &updates);
        QCOMPARE(runTaskAndCatch<CacheTaskException>(&update), QString());
        // From here on the cache owns the item. The release comes before the next check, as an
        // early return would otherwise delete it twice.
        Metadata *cached = item.release();
        // The task takes each item it has registered out of the hash; what remains in it still
        // belongs to the caller.
        QVERIFY(updates.isEmpty());
        QCOMPARE(cache.items(), QList<Metadata *>{ cached });
        QVERIFY(!QFileInfo::exists(itemDir));
        QCOMPARE(readFile(cached->path() + "/repository.txt"), QByteArray("/sdk/repo"));
        QVERIFY(cached->isValid());
        QCOMPARE(manifest(cache.path()).value("items").toArray().first().toString(),
                 QString::fromLatin1(cached->checksum()));

        // A tampered meta file makes the item invalid.
        QVERIFY(writeFile(cached->path() + "/sdk.tools/license.txt", "other terms"));
        // Has to be announced before isValid() is called. QtTest also fails the test if the
        // warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unexpected checksum for file \"license.txt\""));
        QVERIFY(!cached->isValid());
    }

    void cacheUpdateStopsAtTheFirstFailure()
    {
        const QString dir = freshDir();
        MetadataCache cache(dir + "/cache");
        QHash<QString, Metadata *> updates;
        for (const QString tag : { "one", "two", "three" })
            updates.insert(dir + "/" + tag, newItem(dir + "/" + tag, tag, "http://h/" + tag));
        // The second item in the task's order cannot be registered.
        const QStringList order = updates.keys();
        QVERIFY(QFile::remove(order.at(1) + "/Updates.xml"));

        UpdateCacheTask task(&cache, &updates);
        const QString message = runTaskAndCatch<CacheTaskException>(&task);
        QVERIFY2(message.startsWith("Cannot register invalid item with checksum "), qPrintable(message));
        QVERIFY(message.endsWith(" Clearing the cache directory and restarting the application may solve this."));
        QCOMPARE(cache.items().size(), 1);
        // Directory and URL both end in the tag, so the file name of the first key tells which URL
        // must have been registered.
        QCOMPARE(cache.items().first()->repository().url(), QUrl("http://h/" + QFileInfo(order.at(0)).fileName()));
        // The item that failed and the one never reached both stay in the hash, so the test still
        // owns them and deletes them at the end.
        QCOMPARE(QSet<QString>(updates.keyBegin(), updates.keyEnd()), (QSet<QString>{ order.at(1), order.at(2) }));
        // The manifest is written anyway.
        QCOMPARE(manifest(cache.path()).value("items").toArray().size(), 1);
        qDeleteAll(updates);
    }

    void cacheUpdateWithoutItemsRemovesObsoleteOnes()
    {
        const QString dir = freshDir();
        const QString root = dir + "/cache";
        // A cached item's directory is named after the checksum of its Updates.xml, which
        // makeItem() also returns.
        const QByteArray stale = makeItem(root + "/" + sha1Hex(updatesXml("stale")), updatesXml("stale"));
        writeFile(root + "/" + stale + "/repository.txt", "/repo");
        const QByteArray gone = makeItem(root + "/" + sha1Hex(updatesXml("gone")), updatesXml("gone"));
        writeFile(root + "/" + gone + "/repository.txt", "/repo");
        QFile::remove(root + "/" + gone + "/Updates.xml"); // lost by a repository update
        const QByteArray kept = makeItem(root + "/" + sha1Hex(updatesXml("kept")), updatesXml("kept"));
        writeFile(root + "/" + kept + "/repository.txt", "/other");
        QVERIFY(writeFile(root + "/manifest.json", manifestText({ stale, gone, kept })));

        MetadataCache cache(root);
        // The item without Updates.xml is still listed after loading, so that the update has
        // something to remove.
        QCOMPARE(cache.items().size(), 3);
        // Its URL has the path /repo, the same as that stored for the stale and gone items, while
        // the host plays no part. The kept item names /other and so is not replaced.
        Metadata *current = newItem(dir + "/current", "current", "https://mirror.example/repo");
        QVERIFY(cache.registerItem(current, false, MetadataCache::Move));

        // An empty hash still makes the task look for obsolete items. Four are in the cache, two
        // go, and the manifest is left with the kept and the current one.
        QHash<QString, Metadata *> updates;
        UpdateCacheTask task(&cache, &updates);
        QCOMPARE(runTaskAndCatch<CacheTaskException>(&task), QString());
        QVERIFY(!cache.itemByChecksum(stale));
        QVERIFY(!cache.itemByChecksum(gone));
        QVERIFY(cache.itemByChecksum(kept));
        QVERIFY(!QFileInfo::exists(root + "/" + stale));
        QVERIFY(!QFileInfo::exists(root + "/" + gone));
        QCOMPARE(manifest(root).value("items").toArray().size(), 2);
    }

    void resetNeedsTheCore()
    {
        MetadataCache cache;
        QTest::ignoreMessage(QtWarningMsg, "Cannot reset metadata cache: missing package manager core engine.");
        // Without settings the reset returns false and leaves the cache unusable, instead of
        // reading through the null pointer.
        QVERIFY(!MetadataCacheControl::reset(cache, nullptr, true));
        QVERIFY(!cache.isValid());
    }

    void resetEmptiesUnlessPersistent_data()
    {
        QTest::addColumn<bool>("persistent");
        QTest::newRow("persistent") << true;
        QTest::newRow("not persistent") << false;
    }

    void resetEmptiesUnlessPersistent()
    {
        QFETCH(bool, persistent);

        const QString dir = freshDir();
        Settings settings;
        settings.setPersistentLocalCache(persistent);
        settings.setLocalCachePath(dir + "/cache");
        MetadataCache cache;
        QVERIFY(MetadataCacheControl::reset(cache, &settings, true));
        QCOMPARE(cache.path(), dir + "/cache");
        // A successful registration passes the new item to the cache, which is why nothing here
        // deletes it.
        QVERIFY(cache.registerItem(newItem(dir + "/item", "x"), false, MetadataCache::Move));
        QVERIFY(cache.sync());

        settings.setLocalCachePath(dir + "/moved");
        // With false as the last argument the cache takes over the new path but is not
        // initialized, hence the path is set while isValid() is false. What happens to the old
        // directory depends on the persistent setting.
        QVERIFY(MetadataCacheControl::reset(cache, &settings, false));
        QVERIFY(!cache.isValid());
        QCOMPARE(cache.path(), dir + "/moved");
        QCOMPARE(QFileInfo::exists(dir + "/cache/manifest.json"), persistent);

        settings.setLocalCachePath(dir + "/cache");
        // Going back to the first path shows what survived: one item if the cache was persistent,
        // otherwise none.
        QVERIFY(MetadataCacheControl::reset(cache, &settings, true));
        QCOMPARE(cache.items().size(), persistent ? 1 : 0);
    }

    void resetFailsWhileAnotherProcessHoldsTheCache()
    {
        const QString dir = freshDir();
        LockHolder holder;
        // The lock file lies inside the directory that is then used as the cache path, so the
        // holder must have it before reset() is called.
        QVERIFY(holder.start(LockHolderMode::lockFile, dir + "/cache.lock"));
        Settings settings;
        settings.setLocalCachePath(dir);
        MetadataCache cache;
        QVERIFY(!MetadataCacheControl::reset(cache, &settings, true));
        QVERIFY(cache.errorString().startsWith("Cannot initialize cache: "));
    }

    void clearFailureIsStoredOnTheJob()
    {
        IdleJob job;
        MetadataCache cache;
        // A default-constructed cache was never given a directory, so clearing it fails and both
        // code and text end up on the job.
        QVERIFY(!MetadataCacheControl::clear(cache, &job));
        QCOMPARE(job.error(), int(MetadataCacheError));
        QCOMPARE(job.errorString(), QString("Cannot clear invalidated cache."));

        MetadataCache valid(freshDir() + "/cache");
        IdleJob fine;
        QVERIFY(MetadataCacheControl::clear(valid, &fine));
        QCOMPARE(fine.error(), 0);
    }

    void activeItemsOfThisRun()
    {
        const QString dir = freshDir();
        MetadataCache cache(dir + "/cache");
        auto add = [&](const QString &tag, const QString &url, bool fromDefault) {
            Metadata *item = newItem(dir + "/" + tag, tag, url);
            item->setAvailableFromDefaultRepository(fromDefault);
            // A failed registration gives a null pointer, so one check after the five calls covers
            // all of them.
            return cache.registerItem(item, false, MetadataCache::Move) ? item : nullptr;
        };
        Metadata *fromDefault = add("default", "http://h/default", true);
        Metadata *enabled = add("enabled", "http://h/enabled", false);
        Metadata *disabled = add("disabled", "http://h/disabled", false);
        Metadata *uncategorized = add("left", "http://h/left", false);
        // Marked as available from a default repository but bound to no repository at all. It must
        // not count as active, so the flag alone is not enough.
        Metadata *unbound = add("unbound", QString(), true);
        QVERIFY(fromDefault && enabled && disabled && uncategorized && unbound);

        RepositoryCategory on;
        on.setDisplayName("on");
        on.setEnabled(true);
        on.addRepository(repository("http://h/enabled"));
        // Never enabled explicitly; the test relies on a new category being disabled.
        RepositoryCategory off;
        off.setDisplayName("off");
        off.addRepository(repository("http://h/disabled"));
        Settings settings;
        settings.setRepositoryCategories({ on, off });

        QList<Metadata *> active = MetadataCacheControl::activeItems(cache, &settings);
        // Both lists are sorted by pointer value, so the test does not depend on the order in
        // which active items are returned.
        std::sort(active.begin(), active.end());
        QList<Metadata *> expected{ fromDefault, enabled };
        std::sort(expected.begin(), expected.end());
        QCOMPARE(active, expected);

        // The settings stay as they were, so the empty result comes from the change to the cached
        // items alone.
        MetadataCacheControl::resetRepositories(cache);
        QVERIFY(MetadataCacheControl::activeItems(cache, &settings).isEmpty());
    }

    void repositoryForCacheDirectory()
    {
        const QString dir = freshDir();
        MetadataCache cache(dir + "/cache");
        Metadata *item = newItem(dir + "/item", "r", "http://h/r");
        QVERIFY(cache.registerItem(item, false, MetadataCache::Move));

        QCOMPARE(MetadataCacheControl::repositoryForDirectory(cache, item->path()).url(), QUrl("http://h/r"));
        // The last path component is the item's real checksum, but the parent is wrong. The lookup
        // must therefore consider the whole path.
        QVERIFY(!MetadataCacheControl::repositoryForDirectory(cache, dir + "/elsewhere/"
                    + QFileInfo(item->path()).fileName()).isValid());
        QVERIFY(!MetadataCacheControl::repositoryForDirectory(cache, dir + "/cache/notachecksum").isValid());
    }
};

int main(int argc, char *argv[])
{
    // Runs before the application object is created. A result of zero or more is the exit code of
    // a helper run; a negative one means that this is an ordinary test run.
    const int helperResult = lockHolderMain(argc, argv);
    if (helperResult >= 0)
        return helperResult;
    QCoreApplication app(argc, argv);
    tst_MetadataCacheTasks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_metadatacachetasks.moc"
