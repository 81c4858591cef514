#include "binarycontent.h"
#include "binaryformatengine.h"
#include "binaryformatenginehandler.h"
#include "testfiles.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace Tavlo;
using TestFiles::pattern;
using TestFiles::readFile;
using TestFiles::writeFile;

using Flags = QAbstractFileEngine::FileFlags;

class tst_BinaryFormatEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Runs after each test function and each data row, also when one has failed.
    void cleanup();

    void notServed_data();
    void notServed();
    void fileFlags_data();
    void fileFlags();
    void fileInfo();
    void fileNames_data();
    void fileNames();
    void readThroughQFile();
    void secondOpenFails();
    void goneFileIsNamed();
    void writeRefused();
    void listing();
    void rootListing();
    void iterator();
    void registration();
    void engineKeepsItsCopy();
    void copy();
    void collectionsFromBinaryContent();
    void concurrentAccess();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QAbstractFileEngine> engine(const QString &fileName) const
    {
        return std::unique_ptr<QAbstractFileEngine>(
            BinaryFormatEngineHandler::instance()->create(fileName));
    }

    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_BinaryFormatEngine::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(writeFile(path("r.bin"), pattern(10000)));
    QVERIFY(writeFile(path("a.7z"), pattern(300, 5)));
    BinaryFormatEngineHandler *handler = BinaryFormatEngineHandler::instance();
    // The order r, a.7z, b.txt is not alphabetical, so the listing tests can tell registration
    // order from sorted order. The other three names share one file of 300 bytes, while r has
    // 10000.
    handler->registerResource("installer://c/r", path("r.bin"));
    handler->registerResource("installer://c/a.7z", path("a.7z"));
    handler->registerResource("installer://c/b.txt", path("a.7z"));
    handler->registerResource("installer://d/x", path("a.7z"));
}

void tst_BinaryFormatEngine::cleanup()
{
    // Registrations left behind would point into a directory that the next init() deletes.
    BinaryFormatEngineHandler::instance()->clear();
}

void tst_BinaryFormatEngine::notServed_data()
{
    QTest::addColumn<QString>("fileName");
    // Both slashes belong to the prefix, and it must stand at the very start of the name.
    QTest::newRow("one slash") << "installer:/c/r";
    QTest::newRow("plain path") << "/tmp/installer://c/r";
    QTest::newRow("other scheme") << "qrc://c/r";
    QTest::newRow("short") << "installer:";
    QTest::newRow("empty") << QString();
}

void tst_BinaryFormatEngine::notServed()
{
    QFETCH(QString, fileName);
    // A null engine makes Qt go on to other handlers and finally to the ordinary file system.
    QVERIFY(!engine(fileName));
}

void tst_BinaryFormatEngine::fileFlags_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("flags");

    const int file = QAbstractFileEngine::ExistsFlag | QAbstractFileEngine::FileType;
    const int dir = QAbstractFileEngine::ExistsFlag | QAbstractFileEngine::DirectoryType;
    // The rows marked as file all resolve to r; fileFlags() relies on that when it expects a size
    // of 10000.
    QTest::newRow("resource") << "installer://c/r" << file;
    QTest::newRow("upper case prefix") << "INSTALLER://c/r" << file;
    QTest::newRow("mixed case prefix") << "Installer://c/r" << file;
    QTest::newRow("trailing slash") << "installer://c/r/" << file;
    QTest::newRow("trailing slashes") << "installer://c/r///" << file;
    // Whatever follows the resource name is ignored, so this still finds r.
    QTest::newRow("trailing piece") << "installer://c/r/x" << file;
    // The prefix is matched without regard to case, but collection and resource names are not. A
    // name that is not found counts as an existing directory, not as a missing file.
    QTest::newRow("case of names matters") << "installer://c/R" << dir;
    QTest::newRow("missing resource") << "installer://c/missing" << dir;
    QTest::newRow("collection") << "installer://c" << dir;
    QTest::newRow("unknown collection") << "installer://unknown" << dir;
    // Without a collection name the directory type is reported but not the exists flag. Three
    // slashes in a row mean an empty collection name and give the same result.
    QTest::newRow("root") << "installer://" << int(QAbstractFileEngine::DirectoryType);
    QTest::newRow("empty collection name") << "installer:///r" << int(QAbstractFileEngine::DirectoryType);
}

void tst_BinaryFormatEngine::fileFlags()
{
    QFETCH(QString, fileName);
    QFETCH(int, flags);

    const auto e = engine(fileName);
    QVERIFY(e);
    QCOMPARE(int(e->fileFlags(QAbstractFileEngine::FileInfoAll)), flags);
    // The exists flag is not a type, so the mask drops it: a resource gives the file type alone.
    QCOMPARE(int(e->fileFlags(QAbstractFileEngine::TypesMask)), flags & QAbstractFileEngine::TypesMask);
    QCOMPARE(int(e->fileFlags(QAbstractFileEngine::PermsMask)), 0);
    const bool isFile = flags & QAbstractFileEngine::FileType;
    QCOMPARE(e->size(), isFile ? qint64(10000) : qint64(0));

    QFile qfile(fileName);
    // Directories cannot be opened, so the outcome of open() follows the file type.
    QCOMPARE(qfile.open(QIODevice::ReadOnly), isFile);
}

void tst_BinaryFormatEngine::fileInfo()
{
    const QFileInfo resource("installer://c/r");
    QVERIFY(resource.exists());
    QVERIFY(resource.isFile());
    QVERIFY(!resource.isDir());
    // The engine reports no permission flags, so isReadable() is false even for a resource that
    // opens and reads well. Code that tests it before opening would skip every resource.
    QVERIFY(!resource.isReadable());
    QCOMPARE(resource.size(), qint64(10000));
    QCOMPARE(resource.fileName(), QString("r"));

    const QFileInfo missing("installer://c/missing");
    // Existence alone does not show that a resource is registered; isFile() does.
    QVERIFY(missing.exists());
    QVERIFY(missing.isDir());
    QVERIFY(QFileInfo("installer://unknown").isDir());
    QVERIFY(QFileInfo::exists("installer://c/a.7z"));
    // With one slash no engine is created, and the name is looked up as an ordinary relative path.
    QVERIFY(!QFile::exists("installer:/c/r"));
}

void tst_BinaryFormatEngine::fileNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("base name") << "installer://c/r" << int(QAbstractFileEngine::BaseName) << "r";
    // The plain, absolute and canonical path are the same, as there is no current directory or
    // link to resolve.
    QTest::newRow("path name") << "installer://c/r" << int(QAbstractFileEngine::PathName)
                               << "installer://c";
    QTest::newRow("absolute path") << "installer://c/r" << int(QAbstractFileEngine::AbsolutePathName)
                                   << "installer://c";
    QTest::newRow("canonical path") << "installer://c/r" << int(QAbstractFileEngine::CanonicalPathName)
                                    << "installer://c";
    // The default name comes back exactly as it was given, with its upper case prefix and trailing
    // slash.
    QTest::newRow("default") << "INSTALLER://c/r/" << int(QAbstractFileEngine::DefaultName)
                             << "INSTALLER://c/r/";
    QTest::newRow("absolute") << "installer://c/r" << int(QAbstractFileEngine::AbsoluteName)
                              << "installer://c/r";
    QTest::newRow("canonical") << "installer://c/r" << int(QAbstractFileEngine::CanonicalName)
                               << "installer://c/r";
    // A resource is neither a link nor a bundle, so both names are empty.
    QTest::newRow("link target") << "installer://c/r" << int(QAbstractFileEngine::AbsoluteLinkTarget)
                                 << QString();
    QTest::newRow("bundle") << "installer://c/r" << int(QAbstractFileEngine::BundleName) << QString();
}

void tst_BinaryFormatEngine::fileNames()
{
    QFETCH(QString, fileName);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QCOMPARE(engine(fileName)->fileName(QAbstractFileEngine::FileName(kind)), expected);
}

void tst_BinaryFormatEngine::readThroughQFile()
{
    QFile file("installer://c/r");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), qint64(10000));
    QCOMPARE(file.read(100), pattern(10000).left(100));
    // Seeking works in both directions: 1000 bytes remain after 9000, and the later jump goes back
    // to 5.
    QVERIFY(file.seek(9000));
    QCOMPARE(file.readAll(), pattern(10000).mid(9000));
    QVERIFY(file.atEnd());
    QVERIFY(file.seek(5));
    QCOMPARE(file.read(3), pattern(10000).mid(5, 3));
    file.close();

    // Closing has to release the resource and the next open has to start at 0. Otherwise this open
    // would be refused, or the read would come up short.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pattern(10000));

    // An engine with no resource behind it must fail quietly in each call, without crashing.
    const auto e = engine("installer://c/missing");
    char c;
    QCOMPARE(e->read(&c, 1), qint64(-1));
    QVERIFY(!e->seek(0));
    QCOMPARE(e->pos(), qint64(0));
    QVERIFY(!e->close());
}

void tst_BinaryFormatEngine::secondOpenFails()
{
    QFile first("installer://c/r");
    // The two spellings lead to the same Resource object, which has one position and so accepts
    // one reader at a time. The refusal carries its own error text.
    QFile second("INSTALLER://c/r/");
    QVERIFY(first.open(QIODevice::ReadOnly));
    QVERIFY(!second.open(QIODevice::ReadOnly));
    QCOMPARE(second.errorString(), QStringLiteral("Another reader has it open."));
    // Closing the first reader is enough to let the second one in, with no new QFile.
    first.close();
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.read(10), pattern(10000).left(10));
}

// A download removed from under its resource: the open's error says why.
void tst_BinaryFormatEngine::goneFileIsNamed()
{
    // The resource holds a path and not an open file, so the loss is noticed at open(), and the
    // text is the system's own.
    QVERIFY(QFile::remove(path("a.7z")));
    QFile file("installer://c/a.7z");
    QVERIFY(!file.open(QIODevice::ReadOnly));
    QCOMPARE(file.errorString(), QStringLiteral("No such file or directory"));
}

void tst_BinaryFormatEngine::writeRefused()
{
    QFile file("installer://c/a.7z");
    // Opening for writing succeeds; the refusal comes later. QFile buffers, so write() alone may
    // report all 11 bytes, and the flush has to be checked too.
    QVERIFY(file.open(QIODevice::WriteOnly));
    const bool written = file.write("overwritten") == 11 && file.flush();
    QVERIFY(!written);
    file.close();
    // The file on disk must be unchanged, which also means that opening it for writing did not
    // truncate it.
    QCOMPARE(readFile(path("a.7z")), pattern(300, 5));

    // Removing, renaming and creating directories are refused as well, and the file behind the
    // resource stays where it is.
    QVERIFY(!QFile::remove("installer://c/a.7z"));
    QVERIFY(!QFile::rename("installer://c/a.7z", path("renamed")));
    QVERIFY(!QDir().mkdir("installer://c/new"));
    QVERIFY(QFile::exists(path("a.7z")));
}

void tst_BinaryFormatEngine::listing()
{
    QDir dir("installer://c");
    // Name filters ignore case here, unlike lookups of a single name.
    QCOMPARE(dir.entryList(QStringList("*.7Z"), QDir::Files), QStringList("a.7z"));
    QCOMPARE(dir.entryList(QDir::Files, QDir::Name), QStringList({ "a.7z", "b.txt", "r" }));

    const auto e = engine("installer://c");
    // Asked directly, the engine lists in registration order; the sorted result above is the work
    // of QDir.
    QCOMPARE(e->entryList(QDir::Files, {}), QStringList({ "r", "a.7z", "b.txt" }));
    // An entry needs to match just one of the patterns. The result keeps registration order, not
    // the order of the patterns.
    QCOMPARE(e->entryList(QDir::Files, { "*.TXT", "r" }), QStringList({ "r", "b.txt" }));
    QCOMPARE(e->entryList(QDir::Files, { "?.7z" }), QStringList({ "a.7z" }));
    // Collections do not nest, so there are no directories inside one.
    QCOMPARE(e->entryList(QDir::Dirs, {}), QStringList());
    QCOMPARE(engine("installer://c/r")->entryList(QDir::AllEntries, {}), QStringList());
    // An unknown collection passes for a directory but has no entries.
    QCOMPARE(engine("installer://unknown")->entryList(QDir::Files, {}), QStringList());
}

void tst_BinaryFormatEngine::rootListing()
{
    const auto root = engine("installer://");
    QStringList collections = root->entryList(QDir::Dirs, {});
    // The order of collections is not part of the contract, so the names are sorted before
    // comparing.
    collections.sort();
    QCOMPARE(collections, QStringList({ "c", "d" }));
    // The root holds collections alone, and these count as directories.
    QCOMPARE(root->entryList(QDir::Files, {}), QStringList());
    QCOMPARE(root->entryList(QDir::Dirs, { "D" }), QStringList("d"));

    // QDir drops the trailing slash of "installer://"; the iterator keeps it.
    QStringList iterated;
    QDirIterator it("installer://", QDir::Dirs);
    while (it.hasNext())
        iterated.append(it.next());
    iterated.sort();
    QCOMPARE(iterated, QStringList({ "installer://c", "installer://d" }));
}

void tst_BinaryFormatEngine::iterator()
{
    QStringList seen;
    QDirIterator it("installer://c", { "*.7z", "*.txt" }, QDir::Files);
    while (it.hasNext()) {
        it.next();
        // The file path has to be the directory and the entry name joined by a slash, so that it
        // can be opened as it is.
        seen.append(it.fileName() + '=' + it.filePath());
    }
    QCOMPARE(seen, QStringList({ "a.7z=installer://c/a.7z", "b.txt=installer://c/b.txt" }));

    const auto e = engine("installer://c");
    // The iterator is allocated for the caller, who has to delete it.
    std::unique_ptr<QAbstractFileEngine::Iterator> direct(e->beginEntryList(QDir::Files, {}));
    QVERIFY(direct);
    // The iterator starts before the first entry, so there is no current name until next() has
    // been called.
    QCOMPARE(direct->currentFileName(), QString());
    QStringList names;
    while (direct->hasNext()) {
        direct->next();
        names.append(direct->currentFileName());
    }
    QCOMPARE(names, QStringList({ "r", "a.7z", "b.txt" }));
    QVERIFY(!direct->hasNext());
    // Once the end is reached, the last entry remains the current one.
    QCOMPARE(direct->currentFileName(), QString("b.txt"));
    QVERIFY(!e->endEntryList());
}

void tst_BinaryFormatEngine::registration()
{
    BinaryFormatEngineHandler *handler = BinaryFormatEngineHandler::instance();
    handler->clear();
    // After clear() the name still counts as a directory, so the test asks for isFile() and not
    // for existence.
    QVERIFY(!QFileInfo("installer://c/r").isFile());

    // Registering single resources adds to the collection: the second call keeps what the first
    // one put there.
    handler->registerResource("installer://c/a", path("a.7z"));
    handler->registerResource("installer://c/b", path("r.bin"));
    QCOMPARE(engine("installer://c")->entryList(QDir::Files, {}), QStringList({ "a", "b" }));
    QCOMPARE(QFileInfo("installer://c/b").size(), qint64(10000));

    ResourceCollection replacement("c");
    replacement.appendResource(QSharedPointer<Resource>(new Resource(path("a.7z"), QByteArray("z"))));
    ResourceCollection other("e");
    // Registering whole collections replaces those of the same name, so a and b are gone from "c".
    handler->registerResources({ replacement, other });
    QCOMPARE(engine("installer://c")->entryList(QDir::Files, {}), QStringList("z"));
    QStringList collections = engine("installer://")->entryList(QDir::Dirs, {});
    collections.sort();
    // An empty collection such as "e" is listed too.
    QCOMPARE(collections, QStringList({ "c", "e" }));
}

void tst_BinaryFormatEngine::engineKeepsItsCopy()
{
    QFile early("installer://c/late");
    QCOMPARE(early.size(), qint64(0)); // makes its engine now
    QFileInfo earlyInfo("installer://c/late");
    QVERIFY(earlyInfo.isDir());
    BinaryFormatEngineHandler::instance()->registerResource("installer://c/late", path("a.7z"));
    // The engine keeps the collection as it was when the engine was made, so the resource
    // registered since is invisible to it. The QFileInfo keeps its answer too.
    QVERIFY(!early.open(QIODevice::ReadOnly));
    QVERIFY(earlyInfo.isDir());

    // A new QFile gets a new engine and therefore sees the new resource.
    QFile later("installer://c/late");
    QVERIFY(later.open(QIODevice::ReadOnly));
    QCOMPARE(later.readAll(), pattern(300, 5));

    QFile kept("installer://c/r");
    // Asking for the size creates the engine before clear() runs. Without this call the open below
    // would find no resource.
    QCOMPARE(kept.size(), qint64(10000));
    BinaryFormatEngineHandler::instance()->clear();
    // The engine shares ownership of the resource, so clearing the handler does not delete it.
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.size(), qint64(10000));
}

void tst_BinaryFormatEngine::copy()
{
    QVERIFY(engine("installer://c/r")->copy(path("copy")));
    QCOMPARE(readFile(path("copy")), pattern(10000));

    // The target exists from the copy above, and an existing file is not overwritten.
    QVERIFY(!engine("installer://c/r")->copy(path("copy")));
    QVERIFY(!engine("installer://c/r")->copy(path("no/such/dir/copy")));
    QVERIFY(!engine("installer://c/missing")->copy(path("other")));

    QFile busy("installer://c/r");
    // Copying has to open the resource itself, so it fails while another reader has it open.
    QVERIFY(busy.open(QIODevice::ReadOnly));
    QVERIFY(!engine("installer://c/r")->copy(path("while-open")));
    busy.close();

    // The same has to work through QFile, whose static copy() reaches the engine by name.
    QVERIFY(QFile::copy("installer://c/a.7z", path("through-qfile")));
    QCOMPARE(readFile(path("through-qfile")), pattern(300, 5));
}

void tst_BinaryFormatEngine::collectionsFromBinaryContent()
{
    // Resources that are slices of one installer file, as at start-up.
    ResourceCollection packages("org.example.sdk");
    packages.appendResource(QSharedPointer<Resource>(new Resource(path("r.bin"), QByteArray("1.0content.7z"))));
    ResourceCollectionManager manager;
    manager.insertCollection(packages);
    QFile out(path("installer"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    // These 5000 bytes stand in front of the content, so the resource does not begin at offset 0
    // of the file.
    out.write(pattern(5000, 9));
    BinaryContent::writeBinaryContent(&out, {}, manager, BinaryContent::InstallerMarker,
                                      BinaryContent::BinaryCookie);
    out.close();

    QFile in(path("installer"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    ResourceCollectionManager read;
    // The null arguments are results this test does not ask for.
    BinaryContent::readBinaryContent(&in, nullptr, &read, nullptr, BinaryContent::BinaryCookie);
    in.close();
    // Clearing first makes sure that the archive below comes from the content just read and not
    // from the names set up by init().
    BinaryFormatEngineHandler::instance()->clear();
    BinaryFormatEngineHandler::instance()->registerResources(read.collections());

    QFile archive("installer://org.example.sdk/1.0content.7z");
    QVERIFY(archive.open(QIODevice::ReadOnly));
    QCOMPARE(archive.readAll(), pattern(10000));
    archive.close();

    // An installer:// file cannot be mapped; the cookie search reads instead.
    BinaryFormatEngineHandler::instance()->registerResource("installer://self/installer",
                                                            path("installer"));
    QFile self("installer://self/installer");
    QVERIFY(self.open(QIODevice::ReadOnly));
    // An arbitrary position other than the start, to show that the search puts the device back
    // where it was.
    QVERIFY(self.seek(7));
    // The cookie is the last thing in the file and takes 8 bytes, hence the size minus 8.
    QCOMPARE(BinaryContent::findMagicCookie(&self, BinaryContent::BinaryCookie),
             QFileInfo(path("installer")).size() - 8);
    QCOMPARE(self.pos(), qint64(7));
}

void tst_BinaryFormatEngine::concurrentAccess()
{
    // Readers on pool threads while the main thread changes registrations.
    QAtomicInt stop;
    // The task uses stop by reference, so it must have ended before this function returns.
    QFuture<int> readers = QtConcurrent::run([&stop] {
        int seen = 0;
        while (!stop.loadAcquire()) {
            // Qt offers ordinary paths to the handler too, so /tmp also runs through create()
            // while the registrations change.
            for (const QString &name : { QString("installer://c/r"), QString("/tmp") }) {
                if (QFileInfo(name).isFile())
                    ++seen;
            }
        }
        return seen;
    });
    BinaryFormatEngineHandler *handler = BinaryFormatEngineHandler::instance();
    // Each round empties the handler and fills it again, so lookups can fall on either state. That
    // is why the count of files seen is not compared with anything.
    for (int i = 0; i < 300; ++i) {
        handler->clear();
        handler->registerResource("installer://c/r", path("r.bin"));
        handler->registerResource(QString("installer://n%1/x").arg(i), path("a.7z"));
    }
    stop.storeRelease(1);
    // The check comes after the wait on purpose: a failing QVERIFY returns at once and would leave
    // the task running on a destroyed flag.
    readers.waitForFinished();
    // The last round registered r after its clear(), so the name must resolve again.
    QVERIFY(QFileInfo("installer://c/r").isFile());
}

// Nothing here needs a display, so a QCoreApplication will do.
QTEST_GUILESS_MAIN(tst_BinaryFormatEngine)
#include "tst_binaryformatengine.moc"
