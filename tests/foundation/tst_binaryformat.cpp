/*
 * Checks how segments of files are read, copied and indexed. Resource is a read-only device over
 * part of a file, ResourceCollection a named list of resources, and ResourceCollectionManager a
 * set of collections that can be written to a device and read back. The tests go from one segment,
 * through copying between devices, to a full round trip of the manager. The last ones feed the
 * manager hand-built damaged indexes and compare the text of the error thrown. Input files are
 * written into a temporary directory that init() replaces before each run.
 */
#include "binaryformat.h"
#include "errors.h"
#include "fileio.h"
#include "testfiles.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;
using TestFiles::int64s;
using TestFiles::errorOf;
using TestFiles::pattern;
using TestFiles::readFile;
using TestFiles::writeFile;

class tst_BinaryFormat : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot before each test function and, in data-driven tests, before each row,
    // so no row sees files left by another.
    void init();

    void resourceSegment();
    void resourceOpen();
    void resourceWholeFile();
    void resourceCopyData_data();
    void resourceCopyData();
    void resourceCopyDataFails_data();
    void resourceCopyDataFails();
    void collections();
    void writeEmptyManager();
    void managerRoundTrip();
    void writeRefusesOpenResource();
    void damagedIndex_data();
    void damagedIndex();

private:
    // Needs init() to have run, because m_dir is null until then.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Owns the directory on disk: resetting the pointer deletes the old directory with its files.
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_BinaryFormat::init()
{
    m_dir.reset(new QTemporaryDir);
    // A failure here keeps QtTest from running the test function, so the tests can use path()
    // without checking the directory again.
    QVERIFY(m_dir->isValid());
}

void tst_BinaryFormat::resourceSegment()
{
    const QByteArray data = pattern(1000);
    QVERIFY(writeFile(path("file"), data));

    // The end is exclusive: 100 to 150 covers the 50 bytes at file offsets 100 through 149.
    // Without an explicit name the resource takes the file's name.
    Resource resource(path("file"), Range<qint64>::fromStartEnd(100, 150));
    QCOMPARE(resource.size(), qint64(50));
    QCOMPARE(resource.name(), QByteArray("file"));
    QVERIFY(resource.open());

    char buffer[80];
    // The read asks for 80 bytes and must stop at 50, the end of the segment, although the file
    // goes on for another 850 bytes.
    QCOMPARE(resource.read(buffer, 80), qint64(50));
    QCOMPARE(QByteArray(buffer, 50), data.mid(100, 50));

    // Positions count from the start of the segment, so position 20 is file offset 120. After five
    // bytes the position is 25, and readAll() returns the remaining 25 bytes from offset 125.
    QVERIFY(resource.seek(20));
    QCOMPARE(resource.read(buffer, 5), qint64(5));
    QCOMPARE(QByteArray(buffer, 5), data.mid(120, 5));
    QCOMPARE(resource.readAll(), data.mid(125, 25));

    // Position 50 is the end of the segment and 70 lies beyond it. Reading at either must give 0
    // bytes, not the file's bytes that follow the segment.
    for (qint64 pos : { 50, 70 }) {
        resource.seek(pos);
        QCOMPARE(resource.read(buffer, 80), qint64(0));
    }
    // QtTest also fails the test if the announced warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (Tavlo::Resource): ReadOnly device");
    QVERIFY(resource.write("x", 1) < 0);
}

void tst_BinaryFormat::resourceOpen()
{
    QVERIFY(writeFile(path("file"), pattern(100)));
    Resource resource(path("file"), QByteArray("named"));
    QCOMPARE(resource.name(), QByteArray("named"));

    // Without a mode, open() opens the underlying file as well, unlike the call with a mode
    // further down.
    QVERIFY(resource.open());
    QVERIFY(resource.seek(30));
    // A second open() is refused but must not disturb the first: the device stays open at position
    // 30.
    QVERIFY(!resource.open());
    QVERIFY(resource.isOpen());
    QCOMPARE(resource.pos(), qint64(30));
    resource.close();
    QVERIFY(!resource.isOpen());

    // Marking the device open does not open the file.
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot set file position"));
    char c;
    // No file is open behind the device, so nothing can be read; both 0 and -1 are accepted.
    QVERIFY(resource.read(&c, 1) <= 0);
    resource.close();

    // A missing file is no error at construction. It shows when open() fails, which must leave the
    // device closed and an error text set.
    Resource missing(path("missing"));
    QVERIFY(!missing.open());
    QVERIFY(!missing.isOpen());
    QVERIFY(!missing.errorString().isEmpty());
}

void tst_BinaryFormat::resourceWholeFile()
{
    QDir(path(".")).mkpath("sub");
    QVERIFY(writeFile(path("sub/a.7z"), pattern(1000)));
    Resource resource(path("sub/a.7z"));
    QCOMPARE(resource.name(), QByteArray("a.7z"));
    QCOMPARE(resource.size(), qint64(1000));

    // The size is fixed when the Resource is made. Growing the file from 1000 to 3000 bytes
    // changes neither size() nor where readAll() stops.
    QVERIFY(writeFile(path("sub/a.7z"), pattern(3000)));
    QCOMPARE(resource.size(), qint64(1000));
    QVERIFY(resource.open());
    QCOMPARE(resource.readAll(), pattern(3000).left(1000));
}

// Small resources go through the output's buffer, large ones from file to
// file in the kernel where the output allows it: either way the bytes land
// after what was written before and before what is written next.
void tst_BinaryFormat::resourceCopyData_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("before");

    const int write = int(QIODevice::WriteOnly);
    const int append = int(QIODevice::WriteOnly | QIODevice::Append);
    const int readWrite = int(QIODevice::ReadWrite);
    QTest::newRow("small") << qint64(10) << qint64(9000) << write << QByteArray();
    QTest::newRow("small after a header") << qint64(10) << qint64(9000) << write << QByteArray("head");
    QTest::newRow("large") << qint64(0) << qint64(300000) << write << QByteArray();
    // The short header is still in QFile's write buffer when the copy begins. A copy that goes
    // around that buffer must flush it first, or the header would end up in the wrong place.
    QTest::newRow("large segment after a header") << qint64(4097) << qint64(250001) << write
                                                  << QByteArray("unflushed header");
    QTest::newRow("large, read-write output") << qint64(3) << qint64(200000) << readWrite
                                              << QByteArray("head");
    // In append mode the system puts written bytes at the end of the file, whatever the position
    // says.
    QTest::newRow("large, appending output") << qint64(3) << qint64(200000) << append
                                             << QByteArray("head");
}

void tst_BinaryFormat::resourceCopyData()
{
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(int, mode);
    QFETCH(QByteArray, before);
    // The 5000 bytes after the segment would show up in the output if the copy ran past its end.
    // In the first row the file has 14010 bytes, of which offsets 10 through 9009 are copied.
    const QByteArray data = pattern(start + length + 5000);
    QVERIFY(writeFile(path("file"), data));
    Resource resource(path("file"), Range<qint64>::fromStartLength(start, length));
    QVERIFY(resource.open());

    QFile out(path("out"));
    QVERIFY(out.open(QIODevice::OpenMode(mode)));
    QCOMPARE(out.write(before), before.size());
    Resource::copyData(&resource, &out);
    // Both positions must have moved even if the bytes bypassed the devices' own read and write.
    // Otherwise the tail would be written over copied data.
    QCOMPARE(out.pos(), before.size() + length);
    QCOMPARE(resource.pos(), length);
    QCOMPARE(out.write("tail"), qint64(4));
    // Closing flushes the tail to disk before the file is read back.
    out.close();
    QCOMPARE(readFile(path("out")), before + data.mid(start, length) + "tail");
}

// A file that shrank behind the resource's back and an output that is full:
// the error names how far the copy came.
void tst_BinaryFormat::resourceCopyDataFails_data()
{
    QTest::addColumn<qint64>("length");
    QTest::newRow("small") << qint64(9000);
    QTest::newRow("large") << qint64(300000);
}

void tst_BinaryFormat::resourceCopyDataFails()
{
    QFETCH(qint64, length);
    QVERIFY(writeFile(path("file"), pattern(length + 1000)));
    Resource resource(path("file"), Range<qint64>::fromStartLength(10, length));
    QVERIFY(resource.open());

    // With a length of 9000 the file is cut to 4510 bytes while the resource has it open. The
    // segment starts at offset 10, so 4500 bytes can be copied before the read fails, and the
    // message must give that number.
    const qint64 left = length / 2;
    QVERIFY(writeFile(path("file"), pattern(10 + left)));
    QFile again(path("again"));
    QVERIFY(again.open(QIODevice::WriteOnly));
    const QString thrown = errorOf([&] { Resource::copyData(&resource, &again); });
    QVERIFY2(thrown.startsWith(QStringLiteral("Read failed after %1 bytes: ").arg(left)),
             qPrintable(thrown));
    again.close();
    // The bytes copied before the failure stay in the output; the copy does not roll back.
    QCOMPARE(readFile(path("again")), pattern(10 + left).mid(10));

    // On Linux, writes to /dev/full fail for lack of space. Unbuffered mode makes the error appear
    // at the write itself and not at a later flush.
    QFile full("/dev/full");
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Back to the start, so that the copy has bytes to read and this time fails on the output.
    QVERIFY(resource.seek(0));
    const QString writeError = errorOf([&] { Resource::copyData(&resource, &full); });
    QVERIFY2(writeError.startsWith("Cannot write \"full\" in \"/dev\": "), qPrintable(writeError));
}

void tst_BinaryFormat::collections()
{
    // A collection made without a name gets a new UUID in braces, so two of them do not replace
    // each other in a manager, which goes by name.
    const ResourceCollection first;
    const ResourceCollection second;
    QVERIFY(first.name() != second.name());
    QVERIFY(QUuid::fromString(QString::fromLatin1(first.name())).isNull() == false);
    QVERIFY(first.name().startsWith('{') && first.name().endsWith('}'));

    ResourceCollectionManager manager;
    // An unknown name yields an empty collection with a generated name. Comparing names thus tells
    // a miss from a collection that is merely empty.
    const ResourceCollection unknown = manager.collectionByName("wanted");
    QVERIFY(unknown.resources().isEmpty());
    QVERIFY(unknown.name() != "wanted");
    QVERIFY(unknown.name().startsWith('{'));

    QVERIFY(writeFile(path("file"), pattern(10)));
    QObject parent;
    Resource *child = new Resource(path("file"), QByteArray("x"));
    child->setParent(&parent);
    ResourceCollection collection("c");
    collection.appendResource(QSharedPointer<Resource>(child));
    // The collection takes the resource away from its QObject parent. Otherwise the parent could
    // delete an object that the shared pointers still hold.
    QCOMPARE(child->parent(), nullptr);
    collection.appendResources({ QSharedPointer<Resource>(new Resource(path("file"), QByteArray("y"))),
                                 QSharedPointer<Resource>(new Resource(path("file"), QByteArray("x"))) });
    // Names may repeat within a collection: both resources called x are kept, and the lookup
    // returns the one added first. Case matters in the lookup.
    QCOMPARE(collection.resources().size(), 3);
    QCOMPARE(collection.resourceByName("x").data(), child);
    QCOMPARE(collection.resourceByName("y")->name(), QByteArray("y"));
    QVERIFY(collection.resourceByName("X").isNull());

    // Values: a copy changes on its own.
    ResourceCollection copy = collection;
    copy.setName("d");
    QCOMPARE(collection.name(), QByteArray("c"));

    manager.insertCollection(collection);
    manager.insertCollection(copy);
    ResourceCollectionManager managerCopy = manager;
    // Inserting under an existing name replaces the collection and does not merge: the count stays
    // 2 and "c" is now empty. The manager copied beforehand keeps its three resources.
    manager.insertCollection(ResourceCollection("c"));
    QCOMPARE(manager.collectionCount(), 2);
    QVERIFY(manager.collectionByName("c").resources().isEmpty());
    QCOMPARE(managerCopy.collectionByName("c").resources().size(), 3);
    manager.removeCollection("c");
    // Removing an unknown name does nothing, so "d" is the one collection left.
    manager.removeCollection("none");
    QCOMPARE(manager.collectionCount(), 1);
    manager.clear();
    QCOMPARE(manager.collections().size(), 0);
}

void tst_BinaryFormat::writeEmptyManager()
{
    QFile file(path("out"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    blockingWrite(&file, QByteArray("prefix"));

    // With no collections, three zero numbers of 8 bytes follow the 6-byte prefix. The returned
    // range leaves out the first of them, so it runs from 14 to 30.
    const Range<qint64> index = ResourceCollectionManager().write(&file, -6);
    QCOMPARE(index.start(), qint64(6 + 8));
    QCOMPARE(index.end(), qint64(6 + 24));
    file.close();
    QCOMPARE(readFile(path("out")), QByteArray("prefix") + QByteArray(24, '\0'));
}

void tst_BinaryFormat::managerRoundTrip()
{
    // The name has 8 characters but 9 bytes in UTF-8, so a length counted in characters would cut
    // it short.
    const QByteArray unicodeName = QString::fromUtf8("pak\xc3\xa9t.7z").toUtf8();
    QVERIFY(writeFile(path("a"), pattern(5000, 1)));
    QVERIFY(writeFile(path("b"), pattern(0)));
    QVERIFY(writeFile(path("c"), pattern(700, 2)));

    ResourceCollectionManager manager;
    ResourceCollection first("first");
    first.appendResource(QSharedPointer<Resource>(new Resource(path("a"), unicodeName)));
    first.appendResource(QSharedPointer<Resource>(new Resource(path("b"), QByteArray("empty"))));
    first.appendResource(QSharedPointer<Resource>(new Resource(path("c"), QByteArray("meta.7z"))));
    manager.insertCollection(first);
    ResourceCollection second("second");
    // This resource has no name of its own and is therefore called "c", like its file. Its content
    // is the 100 bytes from offset 100.
    second.appendResource(QSharedPointer<Resource>(new Resource(path("c"),
        Range<qint64>::fromStartEnd(100, 200))));
    manager.insertCollection(second);
    manager.insertCollection(ResourceCollection("none"));

    // The content begins 333 bytes into the file. Writing with -333 stores positions relative to
    // that point, and reading with +333 turns them back: file offset 400 is stored as 67. Both
    // calls need the same amount.
    const qint64 start = 333;
    QFile file(path("content"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    blockingWrite(&file, pattern(start, 9));
    const Range<qint64> index = manager.write(&file, -start);
    QCOMPARE(index.end(), file.pos());
    file.close();

    QFile in(path("content"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The manager reads from the device's current position, so the caller has to seek to the index
    // first.
    QVERIFY(in.seek(index.start()));
    ResourceCollectionManager read;
    // Reading adds to what the manager already holds: "kept" and the three collections read make
    // 4.
    read.insertCollection(ResourceCollection("kept"));
    read.read(&in, start);
    // The device is closed before the resources are used, so they have to open the file
    // themselves.
    in.close();

    QCOMPARE(read.collectionCount(), 4);
    QVERIFY(read.collectionByName("none").resources().isEmpty());
    QCOMPARE(read.collectionByName("none").name(), QByteArray("none"));
    const QList<QPair<QByteArray, QList<QPair<QByteArray, QByteArray>>>> expected = {
        { "first", { { unicodeName, pattern(5000, 1) }, { "empty", QByteArray() },
                     { "meta.7z", pattern(700, 2) } } },
        { "second", { { "c", pattern(700, 2).mid(100, 100) } } },
    };
    for (const auto &collection : expected) {
        const QList<QSharedPointer<Resource>> resources
            = read.collectionByName(collection.first).resources();
        // Resources come back in the order they were appended, which is why they are compared by
        // position.
        QCOMPARE(resources.size(), collection.second.size());
        for (int i = 0; i < resources.size(); ++i) {
            QCOMPARE(resources.at(i)->name(), collection.second.at(i).first);
            QCOMPARE(resources.at(i)->size(), qint64(collection.second.at(i).second.size()));
            QVERIFY(resources.at(i)->open());
            QCOMPARE(resources.at(i)->readAll(), collection.second.at(i).second);
        }
    }
}

void tst_BinaryFormat::writeRefusesOpenResource()
{
    QVERIFY(writeFile(path("a"), pattern(10)));
    QSharedPointer<Resource> resource(new Resource(path("a"), QByteArray("busy")));
    ResourceCollection collection("c");
    collection.appendResource(resource);
    ResourceCollectionManager manager;
    manager.insertCollection(collection);

    // Writing opens the resources in order to copy them, and open() refuses one that is already
    // open. The error gives the resource's name, not its path.
    QVERIFY(resource->open());
    QFile file(path("out"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString thrown = errorOf([&] { manager.write(&file, 0); });
    QVERIFY2(thrown.startsWith("Cannot open resource busy: "), qPrintable(thrown));
}

// Each row is a whole file, read as an index from offset 0, with numbers of 8 bytes. First comes
// the collection count, then per collection the name length, the name, and the start and length of
// its block. A block begins with its resource count, and each resource with its name length, name,
// start and length.
void tst_BinaryFormat::damagedIndex_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QString>("message");

    // A count is checked against the bytes left after it: none here, and 16 of 24 in the next row.
    QTest::newRow("huge collection count")
        << int64s({ qint64(1) << 60 }) << "Invalid count 1152921504606846976, only 0 bytes are left.";
    QTest::newRow("negative collection count") << int64s({ -1, 0, 0 })
                                               << "Invalid count -1, only 16 bytes are left.";
    // name "c", block range (0, 8) relative, block: m = huge
    QTest::newRow("block outside the file")
        << int64s({ 1, 1 }) + "c" + int64s({ 1000, 8 }) << "The range from 1000 to 1008 lies outside the 33 bytes that hold it.";
    // The collection count and one entry take 8 + 8 + 1 + 16 = 33 bytes, so the block starts at
    // offset 33. Its 8 bytes hold nothing but the count.
    QTest::newRow("huge resource count")
        << int64s({ 1, 1 }) + "c" + int64s({ 33, 8, (qint64(1) << 40) })
        << "Invalid count 1099511627776, only 0 bytes are left.";
    QTest::newRow("resource outside the file")
        << int64s({ 1, 1 }) + "c" + int64s({ 33, 48, 1, 1 }) + "r" + int64s({ 0, 5000, 0, 0 })
        << "The range from 0 to 5000 lies outside the 82 bytes that hold it.";
    // Start plus length would overflow qint64, so the range has to be refused before its end is
    // computed.
    QTest::newRow("resource range overflows")
        << int64s({ 1, 1 }) + "c" + int64s({ 33, 48, 1, 1 }) + "r"
               + int64s({ std::numeric_limits<qint64>::max(), 1, 0, 0 })
        << "Invalid range with start 9223372036854775807 and length 1.";
    // Bytes 0 to 10 do lie inside the file of 82 bytes, but the block covers 33 to 81.
    QTest::newRow("resource outside its block")
        << int64s({ 1, 1 }) + "c" + int64s({ 33, 48, 1, 1 }) + "r" + int64s({ 0, 10, 0, 0 })
        << "Resource r lies outside its collection block.";
    // Another 100 bytes follow in the file, yet the count is measured against the block, whose 8
    // bytes are used up.
    QTest::newRow("more resources than the block holds")
        << int64s({ 1, 1 }) + "c" + int64s({ 33, 8, 2 }) + QByteArray(100, '\0')
        << "Invalid count 2, only 0 bytes are left.";
    // Two collections over one block of 100 bytes in a file of 158.
    QTest::newRow("overlapping blocks")
        << int64s({ 2, 1 }) + "a" + int64s({ 58, 100, 1 }) + "b" + int64s({ 58, 100, 0 })
               + QByteArray(92, '\0')
        << "The resource collections claim more than the 158 bytes of the file.";
    // After the two numbers 17 bytes remain, the letter and 16 zeros, fewer than the 100 announced
    // for the name.
    QTest::newRow("name longer than the file")
        << int64s({ 1, 100 }) + "c" + QByteArray(16, '\0')
        << "Cannot read 100 bytes, only 17 bytes are left.";
}

void tst_BinaryFormat::damagedIndex()
{
    QFETCH(QByteArray, index);
    QFETCH(QString, message);

    QVERIFY(writeFile(path("index"), index));
    QFile file(path("index"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    ResourceCollectionManager manager;
    // An offset of 0 means that the ranges in the rows are plain file offsets.
    const QString thrown = errorOf([&] { manager.read(&file, 0); });
    QCOMPARE(thrown, message);
}

// A QCoreApplication is enough here, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_BinaryFormat)
#include "tst_binaryformat.moc"
