/*
 * Checks the binary content format from both sides: it writes content with BinaryContent, compares
 * the bytes and the layout with fixed numbers, reads it back, and feeds the reader damaged bytes.
 * Most tests pass a Content through append() and read(), while errorOf() turns a thrown error into
 * a string to compare. The expected bytes are built with int64s() and literal values, so a changed
 * class constant shows up as a failure. Files live in a temporary directory that init() replaces
 * before each test.
 */
#include "binarycontent.h"
#include "errors.h"
#include "fileio.h"
#include "testfiles.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <functional>

using namespace Tavlo;
using TestFiles::errorOf;
using TestFiles::int64s;
using TestFiles::pattern;
using TestFiles::readFile;
using TestFiles::writeFile;

namespace {

// The values as the file format knows them, not through the class constants.
const quint64 BinaryCookieValue = 0xc2630a1c99d668f8ull;
// Differs from the binary cookie in the lowest byte alone, f9 instead of f8, which is the first of
// the eight in the file because numbers are stored little-endian.
const quint64 DataFileCookieValue = 0xc2630a1c99d668f9ull;
const qint64 InstallerMarkerValue = 0x12023233;
const qint64 UninstallerMarkerValue = 0x12023234;

// The cast turns the cookie negative, as its top bit is set, but keeps all 64 bits, so the bytes
// written are the right ones.
QByteArray cookieBytes(quint64 cookie)
{
    return int64s({ qint64(cookie) });
}

QSharedPointer<Resource> resource(const QString &path, const QByteArray &name = QByteArray())
{
    // Asks for a null name, not an empty one: without a name argument the constructor that takes
    // just the path decides what the resource is called.
    return QSharedPointer<Resource>(name.isNull() ? new Resource(path) : new Resource(path, name));
}

// What one write takes and one read returns. Resources are held by shared pointers, so a copy of
// this refers to the same Resource objects, including whether they are open.
struct Content
{
    QList<OperationBlob> operations;
    ResourceCollectionManager manager;
    qint64 marker = 0;
};

} // namespace

// The tests do not build on each other's files, so they can run alone or in another order.
class tst_BinaryContent : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so names such as "content"
    // can be reused without meeting old bytes, which matters because append() never truncates.
    void init();

    void markerStub();
    void workedExample();
    void handMadeContent();
    void roundTrip_data();
    void roundTrip();
    void cookiesAreNotInterchangeable_data();
    void cookiesAreNotInterchangeable();
    void laterContentWins();
    void cookieSearch_data();
    void cookieSearch();
    void cookieSearchWithoutMapping();
    void damagedContent_data();
    void damagedContent();
    void withoutMetaResources();
    void partialReads();
    void metaResourceStates();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    qint64 append(const QString &file, const QByteArray &prefix, const Content &content,
                  quint64 cookie);
    Content read(const QString &file, quint64 cookie);
    Content sampleContent();

    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_BinaryContent::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// Adds the prefix and then the content at the end of the file, creating it if needed. Returns the
// offset at which the content starts, or -1 if the file cannot be opened. The data is sure to be
// in the file only after the return, when the destructor of the QFile has flushed and closed it,
// so callers open the file anew.
qint64 tst_BinaryContent::append(const QString &file, const QByteArray &prefix,
                                 const Content &content, quint64 cookie)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return -1;
    blockingWrite(&out, prefix);
    const qint64 start = out.pos();
    BinaryContent::writeBinaryContent(&out, content.operations, content.manager, content.marker,
                                      cookie);
    return start;
}

// Lets errors pass through, so that callers can wrap it in errorOf(). The file closes on return
// while the resources live on in the result; tests open those themselves before reading.
Content tst_BinaryContent::read(const QString &file, quint64 cookie)
{
    Content content;
    QFile in(file);
    openForRead(&in);
    BinaryContent::readBinaryContent(&in, &content.operations, &content.manager,
                                     &content.marker, cookie);
    return content;
}

// Builds three collections, with sizes the tests rely on: the meta resources are 3000 and 17
// bytes, which gives the span of 3017 in roundTrip(). The resources refer to files in the
// temporary directory, which have to exist until the content is written and compared.
Content tst_BinaryContent::sampleContent()
{
    writeFile(path("meta1"), pattern(3000, 1));
    writeFile(path("meta2"), pattern(17, 2));
    writeFile(path("archive"), pattern(9000, 3));
    writeFile(path("small"), pattern(5, 4));

    Content content;
    content.marker = InstallerMarkerValue;
    // Covers an empty XML text and non-ASCII strings. The third name has 5 characters but 7 bytes
    // in UTF-8, and its XML 8 characters but 10 bytes, so a length counted in characters would
    // shift everything behind it.
    content.operations = {
        { "Extract", "<operation><arguments><argument>@TargetDir@</argument></arguments></operation>" },
        { "Mkdir", QString() },
        { QString::fromUtf8("Cr\xc3\xa9\xc3\xa9r"), QString::fromUtf8("<x>\xe2\x82\xac</x>") },
    };
    ResourceCollection meta("QResources");
    meta.appendResources({ resource(path("meta1")), resource(path("meta2")) });
    ResourceCollection packages("org.example.sdk");
    packages.appendResources({ resource(path("archive"), "1.0.0content.7z"),
                               resource(path("small"), "1.0.0meta.7z") });
    ResourceCollection other("org.example.tools");
    other.appendResource(resource(path("small")));
    content.manager.insertCollection(meta);
    content.manager.insertCollection(packages);
    content.manager.insertCollection(other);
    return content;
}

void tst_BinaryContent::markerStub()
{
    // Six numbers without any content in front: the marker is at 32 and the cookie at 40. The
    // cookie can be found and the marker read, but a layout cannot be made: with no meta resources
    // the index range would start 56 bytes before the cookie, and 40 - 56 is the -16 of the error.
    QVERIFY(writeFile(path("installer.dat"),
                      int64s({ 0, 0, 0, 32, UninstallerMarkerValue }) + cookieBytes(BinaryCookieValue)));
    QFile stub(path("installer.dat"));
    QVERIFY(stub.open(QIODevice::ReadOnly));
    QCOMPARE(BinaryContent::findMagicCookie(&stub, BinaryContent::BinaryCookie), qint64(40));
    QVERIFY(stub.seek(32));
    QCOMPARE(retrieveInt64(&stub), BinaryContent::UninstallerMarker);
    QCOMPARE(errorOf([&] { BinaryContent::binaryLayout(&stub, BinaryContent::BinaryCookie); }),
             QString("Cannot seek to -16 to read the resource collection segment."));
}

// Pins the format down to the byte with one meta resource of 8399 bytes and nothing else. The file
// has 8399 + 40 + 80 = 8519 bytes: the resource, five zero counts, and ten trailing numbers.
void tst_BinaryContent::workedExample()
{
    const QByteArray meta = pattern(8399);
    QVERIFY(writeFile(path("meta"), meta));
    Content content;
    content.marker = BinaryContent::InstallerMarker;
    ResourceCollection metaCollection("QResources");
    metaCollection.appendResource(resource(path("meta")));
    content.manager.insertCollection(metaCollection);
    QCOMPARE(append(path("content"), QByteArray(), content, BinaryContent::BinaryCookie), qint64(0));

    const QByteArray bytes = readFile(path("content"));
    QCOMPARE(bytes.size(), 8519);
    QCOMPARE(bytes.left(8399), meta);
    // The five zeros are the operation count, written before and after the empty list (8399 to
    // 8415), the collection count (8415), and the two counts of the empty index (8423 to 8439).
    QCOMPARE(bytes.mid(8399, 40).toHex(), int64s({ 0, 0, 0, 0, 0 }).toHex());
    // In order: start and length of the index, of the one meta resource and of the operations,
    // then the number of meta resources, the content size, the marker and the cookie.
    QCOMPARE(bytes.mid(8439).toHex(),
             (int64s({ 8423, 16, 0, 8399, 8399, 16, 1, 8519, InstallerMarkerValue })
              + cookieBytes(BinaryCookieValue)).toHex());

    QFile in(path("content"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const BinaryLayout layout = BinaryContent::binaryLayout(&in, BinaryCookieValue);
    QCOMPARE(layout.contentStart, qint64(0));
    QCOMPARE(layout.metaResourceRanges, QList<Range<qint64>>({ Range<qint64>::fromStartEnd(0, 8399) }));
    QCOMPARE(layout.metaResourcesSpan, Range<qint64>::fromStartEnd(0, 8399));
    QCOMPARE(layout.operationsRange, Range<qint64>::fromStartLength(8399, 16));
    QCOMPARE(layout.collectionIndexRange, Range<qint64>::fromStartLength(8423, 16));
    QCOMPARE(layout.contentSize, qint64(8519));
    QCOMPARE(layout.contentEnd, qint64(8519));
    QCOMPARE(layout.magicMarker, InstallerMarkerValue);
    QCOMPARE(layout.magicCookie, BinaryCookieValue);
    in.close();

    const Content back = read(path("content"), BinaryContent::BinaryCookie);
    QVERIFY(back.operations.isEmpty());
    QCOMPARE(back.marker, InstallerMarkerValue);
    QCOMPARE(back.manager.collectionCount(), 1);
    const QList<QSharedPointer<Resource>> resources
        = back.manager.collectionByName("QResources").resources();
    QCOMPARE(resources.size(), 1);
    // The name of a meta resource is not stored; after reading it carries the name of the file
    // that holds it, here "content".
    QCOMPARE(resources.first()->name(), QByteArray("content"));
    QVERIFY(resources.first()->open());
    QCOMPARE(resources.first()->readAll(), meta);
}

// Guards against a mistake shared by writer and reader, which a round trip would not notice. The
// expected names, sizes and texts belong to the stored seed file, so both have to change together.
void tst_BinaryContent::handMadeContent()
{
    // Written byte by byte from the format's tables by a script, not by the
    // writer under test; it also seeds the fuzzer.
    const QString seed = QStringLiteral(TAVLO_SOURCE_DIR "/fuzz/corpus/binarycontent/installer");
    const Content content = read(seed, BinaryContent::BinaryCookie);
    QCOMPARE(content.marker, InstallerMarkerValue);
    QCOMPARE(content.operations.size(), 2);
    QCOMPARE(content.operations.at(0).name, QString("Mkdir"));
    QCOMPARE(content.operations.at(1).xml, QString::fromUtf8("<x>\xe2\x82\xac</x>"));

    const QList<QSharedPointer<Resource>> meta = content.manager.collectionByName("QResources").resources();
    QCOMPARE(meta.size(), 1);
    QVERIFY(meta.first()->open());
    QVERIFY(meta.first()->readAll().startsWith("qres"));

    const QList<QSharedPointer<Resource>> packages
        = content.manager.collectionByName("org.example").resources();
    QCOMPARE(packages.size(), 2);
    QCOMPARE(packages.at(0)->name(), QByteArray("a.7z"));
    QVERIFY(packages.at(0)->open());
    QCOMPARE(packages.at(0)->readAll(), QByteArray(40, 'A'));
    QCOMPARE(packages.at(1)->name(), QByteArray("b.sha1"));
    QVERIFY(packages.at(1)->open());
    QCOMPARE(packages.at(1)->readAll(), QByteArray("0123456789abcdef0123456789abcdef01234567"));
}

// The first column is empty for no prefix, the word "pattern" for generated bytes, or the path of
// a file to put in front. An executable is a useful prefix because it can hold the cookie's bytes
// in its own code, and the search has to settle on the last ones.
void tst_BinaryContent::roundTrip_data()
{
    QTest::addColumn<QString>("prefixSource");
    QTest::addColumn<quint64>("cookie");

    QTest::newRow("data file") << QString() << BinaryContent::DataFileCookie;
    QTest::newRow("behind 1 MiB of code") << "pattern" << BinaryContent::BinaryCookie;
    QTest::newRow("behind this executable") << QCoreApplication::applicationFilePath()
                                            << BinaryContent::BinaryCookie;
}

void tst_BinaryContent::roundTrip()
{
    QFETCH(QString, prefixSource);
    QFETCH(quint64, cookie);

    QByteArray prefix;
    if (prefixSource == "pattern")
        prefix = pattern(1024 * 1024, 7);
    else if (!prefixSource.isEmpty())
        prefix = readFile(prefixSource);
    // readFile() returns nothing when it fails; without this check the row would quietly test
    // content without a prefix.
    QVERIFY(prefixSource.isEmpty() || !prefix.isEmpty());

    const Content written = sampleContent();
    const qint64 start = append(path("installer"), prefix, written, cookie);
    QCOMPARE(start, qint64(prefix.size()));

    QFile in(path("installer"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const BinaryLayout layout = BinaryContent::binaryLayout(&in, cookie);
    QCOMPARE(layout.contentStart, start);
    QCOMPARE(layout.contentEnd, in.size());
    // The span starts at the prefix length, not at 0, so these positions count from the start of
    // the file rather than of the content.
    QCOMPARE(layout.metaResourcesSpan, Range<qint64>::fromStartLength(start, 3017));
    in.close();

    const Content back = read(path("installer"), cookie);
    QCOMPARE(back.marker, written.marker);
    QCOMPARE(back.operations.size(), written.operations.size());
    for (int i = 0; i < written.operations.size(); ++i) {
        QCOMPARE(back.operations.at(i).name, written.operations.at(i).name);
        QCOMPARE(back.operations.at(i).xml, written.operations.at(i).xml);
    }
    QCOMPARE(back.manager.collectionCount(), written.manager.collectionCount());
    for (const ResourceCollection &collection : written.manager.collections()) {
        const QList<QSharedPointer<Resource>> expected = collection.resources();
        const QList<QSharedPointer<Resource>> actual
            = back.manager.collectionByName(collection.name()).resources();
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < actual.size(); ++i) {
            // Names of meta resources are left out, as they do not survive the round trip.
            if (collection.name() != "QResources")
                QCOMPARE(actual.at(i)->name(), expected.at(i)->name());
            QCOMPARE(actual.at(i)->size(), expected.at(i)->size());
            QVERIFY(actual.at(i)->open());
            // A resource can be open already and stand anywhere, so it is opened only if closed
            // and then rewound; otherwise readAll() could return just the rest.
            if (!expected.at(i)->isOpen())
                QVERIFY(expected.at(i)->open());
            QVERIFY(expected.at(i)->seek(0));
            QCOMPARE(actual.at(i)->readAll(), expected.at(i)->readAll());
        }
    }
}

void tst_BinaryContent::cookiesAreNotInterchangeable_data()
{
    QTest::addColumn<quint64>("written");
    QTest::addColumn<quint64>("searched");
    QTest::newRow("data file, searched as binary")
        << BinaryContent::DataFileCookie << BinaryContent::BinaryCookie;
    QTest::newRow("binary, searched as data file")
        << BinaryContent::BinaryCookie << BinaryContent::DataFileCookie;
}

void tst_BinaryContent::cookiesAreNotInterchangeable()
{
    QFETCH(quint64, written);
    QFETCH(quint64, searched);
    QVERIFY(append(path("content"), QByteArray(), sampleContent(), written) == 0);
    // The search runs through the whole file before it gives up. The resources alone make up 3000
    // + 17 + 9000 + 5 + 5 = 12027 bytes, and the tables around them bring it to 12.22 KB. A change
    // to sampleContent() therefore changes this message.
    QCOMPARE(errorOf([&] { read(path("content"), searched); }),
             QString("No marker found, stopped after 12.22 KB."));
}

// Appends a second content directly behind a complete first one. Reading has to return the second
// alone, without merging the operations or collections of the first.
void tst_BinaryContent::laterContentWins()
{
    Content first = sampleContent();
    first.marker = 1;
    Content second;
    second.marker = 2;
    second.operations = { { "Second", "<second/>" } };
    QCOMPARE(append(path("content"), "code", first, BinaryContent::BinaryCookie), qint64(4));
    const qint64 secondStart = QFileInfo(path("content")).size();
    QCOMPARE(append(path("content"), QByteArray(), second, BinaryContent::BinaryCookie), secondStart);

    const Content back = read(path("content"), BinaryContent::BinaryCookie);
    QCOMPARE(back.marker, qint64(2));
    QCOMPARE(back.operations.size(), 1);
    QCOMPARE(back.operations.first().name, QString("Second"));
    // The second content was written without collections, yet one comes back: reading creates
    // "QResources" even when there are no meta resources.
    QCOMPARE(back.manager.collectionCount(), 1);
    QVERIFY(back.manager.collectionByName("QResources").resources().isEmpty());
}

// Positions are offsets of the cookie's first byte, and -1 stands for a search that throws. The
// search covers the last MiB of the file, and the rows probe both sides of that limit.
void tst_BinaryContent::cookieSearch_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("message");

    const QByteArray cookie = cookieBytes(BinaryCookieValue);
    const QByteArray data = pattern(3000);
    QTest::newRow("odd offset") << data.left(1001) + cookie + data << qint64(1001) << QString();
    // The first cookie is at 0, the second at 8 + 3000 = 3008, with three more bytes behind it:
    // the later one has to win.
    QTest::newRow("last of two") << cookie + data + cookie + data.left(3) << qint64(3008) << QString();
    QTest::newRow("at the very end") << data + cookie << qint64(3000) << QString();
    QTest::newRow("other cookie only") << data + cookieBytes(DataFileCookieValue) << qint64(-1)
                                       << "No marker found, stopped after 2.94 KB.";
    // The file is 1 MiB + 8 bytes long, so the cookie ends exactly where the searched part begins.
    QTest::newRow("before the last MiB") << cookie + pattern(1024 * 1024) << qint64(-1)
                                         << "No marker found, stopped after 1.00 MB.";
    // Eight bytes less than in the row above make the file exactly 1 MiB long, so the cookie at 0
    // is just within reach.
    QTest::newRow("start of the last MiB") << cookie + pattern(1024 * 1024 - 8) << qint64(0)
                                           << QString();
    QTest::newRow("shorter than a cookie") << QByteArray("12345") << qint64(-1)
                                           << "No marker found, stopped after 5.00 bytes.";
    QTest::newRow("empty") << QByteArray() << qint64(-1) << "No marker found, stopped after 0.00 bytes.";
}

void tst_BinaryContent::cookieSearch()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, position);
    QFETCH(QString, message);

    QVERIFY(writeFile(path("file"), bytes));
    QFile file(path("file"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Moves away from the start to show that the result does not depend on the current position.
    QVERIFY(file.seek(2));
    qint64 found = -1;
    QCOMPARE(errorOf([&] { found = BinaryContent::findMagicCookie(&file, BinaryCookieValue); }),
             message.isEmpty() ? QString("(no error)") : message);
    QCOMPARE(found, position);
}

void tst_BinaryContent::cookieSearchWithoutMapping()
{
    // A write-only file can be neither mapped nor read: the error of the
    // read passes through and the position is restored.
    QVERIFY(writeFile(path("file"), pattern(5000) + cookieBytes(BinaryCookieValue)));
    QFile file(path("file"));
    // Append keeps the file's bytes; WriteOnly alone would truncate it on opening.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    const qint64 position = file.pos();
    // Qt prints this warning for the read attempt. Announcing it also makes the test fail if the
    // warning does not come, that is, if no read was tried.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("WriteOnly device"));
    const QString message = errorOf([&] { BinaryContent::findMagicCookie(&file, BinaryCookieValue); });
    QVERIFY2(message.startsWith("Read failed after 0 bytes: "), qPrintable(message));
    QCOMPARE(file.pos(), position);
}

void tst_BinaryContent::damagedContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // The smallest content: no meta resources, operations or collections.
    // Operations at 0, collection count at 16, index at 24, trailer at 40:
    // index range, operations range, N at 72, size at 80, marker at 88.
    const QByteArray minimal = int64s({ 0, 0, 0, 0, 0, 24, 16, 0, 16, 0, 104, InstallerMarkerValue })
        + cookieBytes(BinaryCookieValue);
    // Replaces the eight bytes at the offset and keeps the length at 104, which is why the
    // messages below still speak of content that ends at 104.
    auto patched = [&](int offset, qint64 value) {
        return minimal.left(offset) + int64s({ value }) + minimal.mid(offset + 8);
    };

    QTest::newRow("intact") << minimal << QString("(no error)");
    // The number of meta resources is stored 24 bytes before the cookie. With the cookie at 8 that
    // would be at 8 - 24 = -16.
    QTest::newRow("cookie in the first 24 bytes") << QByteArray("12345678") + cookieBytes(BinaryCookieValue)
        << "Cannot seek to -16 to read the embedded meta data count.";
    QTest::newRow("negative N") << patched(72, -3)
        << "Unexpected mismatch of meta resources. Read 0, expected: -3.";
    // Each meta resource takes 16 bytes in the trailer. The index range is at 40 when there are
    // none, so 1000 of them would move it to 40 - 16000 = -15960.
    QTest::newRow("too large N") << patched(72, 1000)
        << "Cannot seek to -15960 to read the resource collection segment.";
    // 16 times 2^62 does not fit into 64 bits. The expected position is the smallest qint64, so
    // the calculation must stop at that limit and not wrap round to a position that looks valid.
    QTest::newRow("overflowing N") << patched(72, qint64(1) << 62)
        << "Cannot seek to -9223372036854775808 to read the resource collection segment.";
    QTest::newRow("size beyond the file") << patched(80, 1000)
        << "Invalid content size 1000 for a content that ends at 104.";
    QTest::newRow("negative size") << patched(80, -1)
        << "Invalid content size -1 for a content that ends at 104.";
    // The stored size is still 104, but only 74 bytes remain in front of the end.
    QTest::newRow("truncated front") << minimal.mid(30)
        << "Invalid content size 104 for a content that ends at 74.";
    // Offset 64 holds the length of the operations range, so the range becomes 0 to 1000.
    QTest::newRow("operations beyond the content") << patched(64, 1000)
        << "The range from 0 to 1000 lies outside the 104 bytes that hold it.";
    // Behind 100 bytes of code, 50 bytes before the content is still a readable place in the file.
    // The range has to be refused all the same, with the same numbers as without the code, since
    // they count from the start of the content.
    QTest::newRow("index before the content, behind code")
        << QByteArray(100, 'x') + patched(40, -50)
        << "The range from -50 to -34 lies outside the 104 bytes that hold it.";
    QTest::newRow("index before the content") << patched(40, -50)
        << "The range from -50 to -34 lies outside the 104 bytes that hold it.";
    // The count is checked against the 104 - 8 = 96 bytes behind it before anything is read or
    // reserved for 2^40 operations.
    QTest::newRow("huge operations count") << patched(0, qint64(1) << 40)
        << "Invalid count 1099511627776, only 96 bytes are left.";
    // Claims one operation whose name is 1000 bytes long; after the count and the length, 104 - 16
    // = 88 bytes are left.
    QTest::newRow("long operation name") << patched(0, 1).left(8) + int64s({ 1000 }) + minimal.mid(16)
        << "Cannot read 1000 bytes, only 88 bytes are left.";
    // Five is less than the 72 bytes left, so the check has to reckon with the least size of an
    // entry: it fails once an entry needs 15 bytes or more, as 5 * 15 = 75.
    QTest::newRow("collection count") << patched(24, 5)
        << "Invalid count 5, only 72 bytes are left.";
}

void tst_BinaryContent::damagedContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QVERIFY(writeFile(path("content"), bytes));
    QCOMPARE(errorOf([&] { read(path("content"), BinaryCookieValue); }), message);
}

void tst_BinaryContent::withoutMetaResources()
{
    Content content = sampleContent();
    content.manager.removeCollection("QResources");
    QCOMPARE(append(path("content"), "xy", content, BinaryContent::DataFileCookie), qint64(2));

    QFile in(path("content"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The last 32 bytes are four numbers: the count of meta resources, the content size, the
    // marker and the cookie. The seek lands on the count.
    QVERIFY(in.seek(in.size() - 32));
    QCOMPARE(retrieveInt64(&in), qint64(0));
    const BinaryLayout layout = BinaryContent::binaryLayout(&in, BinaryContent::DataFileCookie);
    QVERIFY(layout.metaResourceRanges.isEmpty());
    QCOMPARE(layout.metaResourcesSpan.length(), qint64(0));
    in.close();

    const Content back = read(path("content"), BinaryContent::DataFileCookie);
    // Two collections were written; the third is the empty "QResources" that reading adds.
    QCOMPARE(back.manager.collectionCount(), 3);
    QVERIFY(back.manager.collectionByName("QResources").resources().isEmpty());
    QCOMPARE(back.manager.collectionByName("org.example.sdk").resources().size(), 2);
}

// Null pointers tell the reader which parts to skip. The test damages a part and reads another,
// which succeeds only if the damaged one is left alone.
void tst_BinaryContent::partialReads()
{
    QVERIFY(append(path("content"), QByteArray(), sampleContent(), BinaryCookieValue) == 0);
    QFile in(path("content"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const BinaryLayout layout = BinaryContent::binaryLayout(&in, BinaryCookieValue);
    in.close();

    // Damage what a partial read must not look at.
    QFile damage(path("content"));
    QVERIFY(damage.open(QIODevice::ReadWrite));
    QVERIFY(damage.seek(layout.collectionIndexRange.start()));
    // Overwrites the first count of the index with 2^50, in place, because ReadWrite does not
    // truncate.
    appendInt64(&damage, qint64(1) << 50);
    damage.close();
    // The copy is taken between the two damages: "noops" has a bad index but good operations,
    // while "content" ends up with both bad. The close() before it makes sure the first damage is
    // in the file.
    QVERIFY(writeFile(path("noops"), readFile(path("content"))));
    QVERIFY(damage.open(QIODevice::ReadWrite));
    QVERIFY(damage.seek(layout.operationsRange.start()));
    appendInt64(&damage, qint64(1) << 50);
    damage.close();

    qint64 marker = 0;
    QVERIFY(in.open(QIODevice::ReadOnly));
    BinaryContent::readBinaryContent(&in, nullptr, nullptr, &marker, BinaryCookieValue);
    QCOMPARE(marker, InstallerMarkerValue);
    in.close();

    QList<OperationBlob> operations = { { "Earlier", "<earlier/>" } };
    QFile noops(path("noops"));
    QVERIFY(noops.open(QIODevice::ReadOnly));
    BinaryContent::readBinaryContent(&noops, &operations, nullptr, nullptr, BinaryCookieValue);
    // Operations are added to the list, not put in its place: the one already there plus the three
    // of the sample.
    QCOMPARE(operations.size(), 4);
    QCOMPARE(operations.first().name, QString("Earlier"));
    QCOMPARE(operations.at(1).name, QString("Extract"));

    // A failed read leaves the manager as far as it got: emptied first,
    // then holding the meta resources.
    ResourceCollectionManager manager;
    manager.insertCollection(ResourceCollection("stale"));
    QVERIFY(errorOf([&] {
        BinaryContent::readBinaryContent(&noops, nullptr, &manager, nullptr, BinaryCookieValue);
    }).startsWith("Invalid count 1125899906842624"));
    // The "stale" collection is gone, and the one left holds both meta resources, read before the
    // damaged index stopped the reader.
    QCOMPARE(manager.collectionCount(), 1);
    QCOMPARE(manager.collectionByName("QResources").resources().size(), 2);
}

// Writing must leave meta resources as it found them: the first is open and stays so, the second
// is closed again after use.
void tst_BinaryContent::metaResourceStates()
{
    Content content = sampleContent();
    const QList<QSharedPointer<Resource>> meta = content.manager.collectionByName("QResources").resources();
    QVERIFY(meta.first()->open());
    // Starts the first resource at 100 to show that writing goes back to its beginning; the size
    // read back below is the full 3000, not 2900.
    QVERIFY(meta.first()->seek(100));
    QVERIFY(append(path("content"), QByteArray(), content, BinaryCookieValue) == 0);
    QVERIFY(meta.first()->isOpen());
    QVERIFY(!meta.last()->isOpen());
    QCOMPARE(read(path("content"), BinaryCookieValue).manager.collectionByName("QResources")
                 .resources().first()->size(), qint64(3000));

    // Takes the place of the good meta resources with one whose file does not exist, so that the
    // writer fails on opening it.
    ResourceCollection broken("QResources");
    broken.appendResource(resource(path("missing")));
    content.manager.insertCollection(broken);
    QFile out(path("other"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    const QString message = errorOf([&] {
        BinaryContent::writeBinaryContent(&out, {}, content.manager, 0, BinaryCookieValue);
    });
    // The fixed text is 26 characters long, so the size check asks for something behind it that
    // tells which resource failed or why.
    QVERIFY2(message.startsWith("Cannot open meta resource ") && message.size() > 27,
             qPrintable(message));
}

// Creates the QCoreApplication that roundTrip_data() needs for applicationFilePath(), without
// requiring a display.
QTEST_GUILESS_MAIN(tst_BinaryContent)
#include "tst_binarycontent.moc"
