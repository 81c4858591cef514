/*
 * Checks the binary layout, the reading, the chunked copying and the opening helpers of the file
 * I/O code against real files in temporary locations. Slots whose names end in _data fill a table,
 * and Qt Test runs the slot of the matching name once per row. Errors are provoked inside errorOf,
 * which turns what was thrown into text that the test compares. Writers and readers share the
 * position of one open file, so the tests rewind between the two, and they close an output before
 * reading it through a second handle.
 */
#include "errors.h"
#include "fileio.h"
#include "testfiles.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryFile>
#include <QtTest/QtTest>

#include <limits>
#include <memory>

using namespace Tavlo;
using TestFiles::errorOf;
using TestFiles::pattern;

namespace {

// Records the size of every write that reaches the file.
class RecordingFile : public QFile
{
public:
    using QFile::QFile;
    // Lengths in call order. A test clears the list after its own setup writes, so that only the
    // sizes made by the copy are compared.
    QList<qint64> writes;

protected:
    // Sees the sizes chosen by the caller only if the file is opened Unbuffered; otherwise QFile
    // gathers small writes and passes them on in other sizes.
    qint64 writeData(const char *data, qint64 len) override
    {
        writes.append(len);
        return QFile::writeData(data, len);
    }
};

// Runs one writer against an empty file and returns what it left there. If the file cannot be
// opened, the error text is returned in place of the bytes, so the row fails and shows the reason.
QByteArray bytesOf(const std::function<void(QFileDevice *)> &write)
{
    QTemporaryFile file;
    if (!file.open())
        return QByteArray("cannot open temporary file");
    write(&file);
    // Rewinding also flushes what the writer left in the buffer; without it readAll would start at
    // the end and return nothing.
    file.seek(0);
    return file.readAll();
}

} // namespace

class tst_FileIo : public QObject
{
    Q_OBJECT

private slots:
    void layouts_data();
    void layouts();
    void roundTrip();
    void readAtEnd();
    void damagedLengths_data();
    void damagedLengths();
    void oddLengths();
    void blockingCopy_data();
    void blockingCopy();
    void copyPastEndOfInput_data();
    void copyPastEndOfInput();
    void kernelCopy_data();
    void kernelCopy();
    void openFailures();
    void openForReadWithOwnRights_data();
    void openForReadWithOwnRights();
    void writeFailure();
};

void tst_FileIo::layouts_data()
{
    QTest::addColumn<QByteArray>("actual");
    QTest::addColumn<QByteArray>("expected");

    // Integers take eight bytes whatever their value, and -1 is stored in two's complement, which
    // sets every bit.
    QTest::newRow("int 1") << bytesOf([](QFileDevice *d) { appendInt64(d, 1); })
                           << QByteArray::fromHex("0100000000000000");
    QTest::newRow("int -1") << bytesOf([](QFileDevice *d) { appendInt64(d, -1); })
                            << QByteArray::fromHex("ffffffffffffffff");
    // Each byte differs, so a wrong byte order cannot pass: the lowest byte, 08, has to come
    // first.
    QTest::newRow("int order") << bytesOf([](QFileDevice *d) { appendInt64(d, 0x0102030405060708); })
                               << QByteArray::fromHex("0807060504030201");
    // A range is stored as start and length, not start and end: 10 is 0a, and 25 - 10 = 15 is 0f.
    QTest::newRow("range 10 to 25")
        << bytesOf([](QFileDevice *d) { appendInt64Range(d, Range<qint64>::fromStartEnd(10, 25)); })
        << QByteArray::fromHex("0a000000000000000f00000000000000");
    // The eight-byte length comes first and counts bytes, here 3, followed by the text without a
    // terminating zero.
    QTest::newRow("string abc") << bytesOf([](QFileDevice *d) { appendString(d, "abc"); })
                                << QByteArray::fromHex("0300000000000000616263");
    QTest::newRow("empty string") << bytesOf([](QFileDevice *d) { appendString(d, QString()); })
                                  << QByteArray(8, '\0');
    // Two characters, five UTF-8 bytes.
    QTest::newRow("non-ASCII string")
        << bytesOf([](QFileDevice *d) { appendString(d, QString::fromUtf8("\xc3\xa4\xe2\x82\xac")); })
        << QByteArray::fromHex("0500000000000000c3a4e282ac");
    // The size 2 is passed because the data begins with a zero byte, at which a constructor
    // without a size would stop.
    QTest::newRow("byte array") << bytesOf([](QFileDevice *d) { appendByteArray(d, QByteArray("\x00\x01", 2)); })
                                << QByteArray::fromHex("02000000000000000001");
    // Raw data gets no length prefix, so whoever reads it back has to know the size.
    QTest::newRow("data without length")
        << bytesOf([](QFileDevice *d) { blockingWrite(d, QByteArray("xyz")); }) << QByteArray("xyz");
}

void tst_FileIo::layouts()
{
    QFETCH(QByteArray, actual);
    QFETCH(QByteArray, expected);
    // Compared as spaced hex, so that a failure prints the bytes readably even when they are zeros
    // or control characters.
    QCOMPARE(actual.toHex(' '), expected.toHex(' '));
}

// Writes values of each kind one after another and reads them back. The file holds no type marks,
// so the reads have to follow the order of the writes exactly.
void tst_FileIo::roundTrip()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    const QString text = QString::fromUtf8("Gr\xc3\xbc\xc3\x9f dich \xe2\x82\xac");
    appendString(&file, text);
    // Start -5 and length 1000 give the end 995 that is checked below.
    appendInt64Range(&file, Range<qint64>::fromStartLength(-5, 1000));
    appendInt64(&file, std::numeric_limits<qint64>::min());
    appendByteArray(&file, pattern(300));
    blockingWrite(&file, "tail", 4);

    QVERIFY(file.seek(0));
    QCOMPARE(retrieveString(&file), text);
    const Range<qint64> range = retrieveInt64Range(&file);
    QCOMPARE(range.start(), qint64(-5));
    QCOMPARE(range.end(), qint64(995));
    QCOMPARE(retrieveInt64(&file), std::numeric_limits<qint64>::min());
    QCOMPARE(retrieveByteArray(&file), pattern(300));
    // The tail was written without a length, so the 4 has to be given here.
    QCOMPARE(retrieveData(&file, 4), QByteArray("tail"));
    // Holds only if every reader consumed exactly the bytes its writer produced.
    QVERIFY(file.atEnd());
}

void tst_FileIo::readAtEnd()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    blockingWrite(&file, pattern(16));

    // Known content, so that a read which should deliver nothing can be shown to leave the buffer
    // alone.
    char buffer[4] = { 'a', 'b', 'c', 'd' };
    QVERIFY(file.seek(3));
    // Asking for zero bytes succeeds in the middle of the file and does not move the position.
    QCOMPARE(blockingRead(&file, buffer, 0), qint64(0));
    QCOMPARE(file.pos(), qint64(3));

    QVERIFY(file.seek(16));
    QCOMPARE(blockingRead(&file, buffer, 4), qint64(0));
    QCOMPARE(QByteArray(buffer, 4), QByteArray("abcd"));
    // With nothing left, not even a length, the readers return zero or empty values and throw
    // nothing. A length that is present but promises too much is an error instead; see
    // damagedLengths.
    QCOMPARE(retrieveInt64(&file), qint64(0));
    QCOMPARE(retrieveByteArray(&file), QByteArray());
    QCOMPARE(retrieveString(&file), QString());
}

void tst_FileIo::damagedLengths_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // The prefix 0a announces 10 bytes, but only the three bytes 61 62 63 follow it.
    QTest::newRow("length past the end")
        << QByteArray::fromHex("0a00000000000000616263")
        << "Cannot read 10 bytes, only 3 bytes are left.";
    // The prefix is the largest qint64, followed by a single byte. The exact message shows that
    // the length is checked against what is left in the file.
    QTest::newRow("huge length")
        << QByteArray::fromHex("ffffffffffffff7f00")
        << "Cannot read 9223372036854775807 bytes, only 1 bytes are left.";
    // The file ends right after a complete prefix, so one byte is promised and none is there.
    QTest::newRow("length stored at the very end")
        << QByteArray::fromHex("0100000000000000") << "Cannot read 1 bytes, only 0 bytes are left.";
}

void tst_FileIo::damagedLengths()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    QTemporaryFile file;
    QVERIFY(file.open());
    blockingWrite(&file, content);
    QVERIFY(file.seek(0));
    const QString thrown = errorOf([&] { retrieveByteArray(&file); });
    QCOMPARE(thrown, message);
}

void tst_FileIo::oddLengths()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // A start and a length whose sum overflows.
    file.write(QByteArray::fromHex("ffffffffffffff7f0100000000000000"));
    QVERIFY(file.seek(0));
    QCOMPARE(errorOf([&] { retrieveInt64Range(&file); }),
             QString("Invalid range with start 9223372036854775807 and length 1."));

    // A negative length means nothing to read.
    QVERIFY(file.seek(0));
    // Overwrites only the first eight bytes, with -2. The other eight stay in the file, so the
    // empty result comes from the length and not from the end of the file.
    file.write(QByteArray::fromHex("feffffffffffffff"));
    QVERIFY(file.seek(0));
    QCOMPARE(retrieveByteArray(&file), QByteArray());
}

void tst_FileIo::blockingCopy_data()
{
    QTest::addColumn<qint64>("chunk");
    QTest::addColumn<QList<qint64>>("writes");

    // Each row copies 5000 bytes: the default chunk splits them into 4096 + 904, the large one
    // takes them in one write, and 2000 gives 2000 + 2000 + 1000.
    QTest::newRow("default chunk") << Tavlo::DefaultCopyChunkSize << QList<qint64>({ 4096, 904 });
    QTest::newRow("large chunk") << Tavlo::LargeCopyChunkSize << QList<qint64>({ 5000 });
    QTest::newRow("named chunk") << qint64(2000) << QList<qint64>({ 2000, 2000, 1000 });
}

void tst_FileIo::blockingCopy()
{
    QFETCH(qint64, chunk);
    QFETCH(QList<qint64>, writes);

    QTemporaryDir dir;
    QFile in(dir.filePath("in"));
    QVERIFY(in.open(QIODevice::ReadWrite));
    blockingWrite(&in, pattern(6000));
    // The copy has to begin at the current input position, not at the start; 500 + 5000 gives the
    // 5500 checked afterwards.
    QVERIFY(in.seek(500));

    RecordingFile out(dir.filePath("out"));
    // Unbuffered, so that each write of the copy arrives in writeData with its own size.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    blockingWrite(&out, "x", 1);
    // Drops the record of the single "x", which is there to show that the copy continues at the
    // output's position.
    out.writes.clear();
    // The namespace is spelled out because the test slot of the same name hides the function. The
    // result 0 means that nothing is left to copy.
    QCOMPARE(Tavlo::blockingCopy(&in, &out, 5000, chunk), qint64(0));
    QCOMPARE(out.writes, writes);
    QCOMPARE(in.pos(), qint64(5500));
    out.close();

    // appendData takes the destination first.
    QFile appended(dir.filePath("appended"));
    QVERIFY(appended.open(QIODevice::WriteOnly));
    QVERIFY(in.seek(0));
    QCOMPARE(appendData(&appended, &in, 10, chunk), qint64(0));
    appended.close();

    // The output is already closed here, yet neither call fails: a size of zero or less is handed
    // back as it came, before any write is needed.
    QCOMPARE(Tavlo::blockingCopy(&in, &appended, 0), qint64(0));
    QCOMPARE(Tavlo::blockingCopy(&in, &appended, -3), qint64(-3));

    QFile check(dir.filePath("out"));
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), "x" + pattern(6000).mid(500, 5000));
    QFile checkAppended(dir.filePath("appended"));
    QVERIFY(checkAppended.open(QIODevice::ReadOnly));
    QCOMPARE(checkAppended.readAll(), pattern(10));
}

void tst_FileIo::copyPastEndOfInput_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("written");

    // The input ends on a chunk boundary: the next read yields nothing and the
    // buffer still holds the previous chunk, which must not be written again.
    QTest::newRow("ends at a chunk boundary")
        << 4096 << "Copy failed: Unexpected end of input after 4096 bytes." << 4096;
    // The first chunk of 4096 is copied whole. The second finds 5000 - 4096 = 904 bytes, fails,
    // and none of these reach the output.
    QTest::newRow("ends inside a chunk") << 5000 << "Copy failed: Read failed after 904 bytes: " << 4096;
}

void tst_FileIo::copyPastEndOfInput()
{
    QFETCH(int, available);
    QFETCH(QString, message);
    QFETCH(int, written);

    QTemporaryDir dir;
    QFile in(dir.filePath("in"));
    QVERIFY(in.open(QIODevice::ReadWrite));
    blockingWrite(&in, pattern(available));
    QVERIFY(in.seek(0));
    QFile out(dir.filePath("out"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    const QString thrown = errorOf([&] { Tavlo::blockingCopy(&in, &out, 8192); });
    // Only the beginning is compared, since the read failure goes on with a reason after the
    // colon.
    QVERIFY2(thrown.startsWith(message), qPrintable(thrown));
    out.close();
    QCOMPARE(QFileInfo(out.fileName()).size(), qint64(written));
}

// Large copies between plain files go through the kernel: what the output
// still buffers comes first, both positions move on, a short input still
// fails, and a committed file gets the bytes.
void tst_FileIo::kernelCopy_data()
{
    QTest::addColumn<bool>("saveFile");
    QTest::addColumn<int>("available");
    QTest::addColumn<QString>("message");

    QTest::newRow("file") << false << 400000 << QStringLiteral("(no error)");
    QTest::newRow("committed file") << true << 400000 << QStringLiteral("(no error)");
    // The copy starts at 500, so 200500 - 500 = 200000 bytes are there for the 300000 asked for.
    QTest::newRow("input too short") << false << 200500
        << QStringLiteral("Copy failed: Unexpected end of input after 200000 bytes.");
}

void tst_FileIo::kernelCopy()
{
    QFETCH(bool, saveFile);
    QFETCH(int, available);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QFile in(dir.filePath("in"));
    QVERIFY(in.open(QIODevice::ReadWrite));
    blockingWrite(&in, pattern(available));
    QVERIFY(in.seek(500));

    const QString target = dir.filePath("out");
    // QFile and QSaveFile share only the base QFileDevice, so this pointer lets one test body
    // drive both.
    std::unique_ptr<QFileDevice> out;
    if (saveFile)
        out = std::make_unique<QSaveFile>(target);
    else
        out = std::make_unique<QFile>(target);
    QVERIFY(out->open(QIODevice::WriteOnly));
    // Stays in the output's buffer until a flush, so the copy has to get it to the file before its
    // own bytes.
    blockingWrite(out.get(), "x", 1);
    const QString thrown = errorOf([&] { Tavlo::blockingCopy(&in, out.get(), 300000); });
    QCOMPARE(thrown, message);
    // After a failed copy the message is all that is checked; positions and content are compared
    // for complete copies only.
    if (message != QLatin1String("(no error)"))
        return;
    QCOMPARE(in.pos(), qint64(300500));
    QCOMPARE(out->pos(), qint64(300001));
    // Written after the copy, so it lands behind the copied bytes only if the output's position
    // was moved along with them.
    blockingWrite(out.get(), "y", 1);
    // A QSaveFile collects its data in a temporary file and puts it under the target name only on
    // commit; a plain file just needs closing.
    if (saveFile)
        QVERIFY(static_cast<QSaveFile *>(out.get())->commit());
    else
        out->close();

    QFile check(target);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QVERIFY(check.readAll() == "x" + pattern(available).mid(500, 300000) + "y");
}

void tst_FileIo::openFailures()
{
    QTemporaryDir dir;
    // The parent folders do not exist, so opening for writing or appending cannot create the file
    // either.
    const QString missing = dir.filePath("no/such/file");
    const QString native = QDir::toNativeSeparators(missing);

    QFile reader(missing);
    QFile writer(missing);
    QFile appender(missing);
    // Appending reports the same "for writing" text as writing does.
    const QList<QPair<std::function<void()>, QString>> cases = {
        { [&] { openForRead(&reader); }, "Cannot open file \"%1\" for reading: " },
        { [&] { openForWrite(&writer); }, "Cannot open file \"%1\" for writing: " },
        { [&] { openForAppend(&appender); }, "Cannot open file \"%1\" for writing: " },
    };
    for (const auto &c : cases) {
        const QString thrown = errorOf([&] { c.first(); });
        QVERIFY2(thrown.startsWith(c.second.arg(native)), qPrintable(thrown));
        // Makes sure that a reason follows the colon, without fixing its wording.
        QVERIFY(thrown.size() > c.second.arg(native).size());
    }
    QVERIFY(!reader.isOpen() && !writer.isOpen() && !appender.isOpen());

    QFile present(dir.filePath("present"));
    // The file does not exist yet, but its folder does, so appending creates it.
    openForAppend(&present);
    QCOMPARE(present.openMode(), QIODevice::WriteOnly | QIODevice::Append);
}

void tst_FileIo::writeFailure()
{
    // On Linux this device fails every write as if the disk were full. Unbuffered makes the
    // failure show up inside appendInt64 and not at a later flush.
    QFile full("/dev/full");
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QString thrown = errorOf([&] { appendInt64(&full, 7); });
    // The file and its folder, not a count of bytes.
    QVERIFY2(thrown.startsWith("Cannot write \"full\" in \"/dev\": "), qPrintable(thrown));
}

// A handle opened here reads the file and has no name; anything else
// leaves the file as it was, named and closed.
void tst_FileIo::openForReadWithOwnRights_data()
{
    // The name may contain @DIR@, which the test replaces, because the temporary folder exists
    // only once the row runs.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opened");

    QTest::newRow("plain file") << "@DIR@/data" << true;
    QTest::newRow("relative name") << "data" << false;
    QTest::newRow("folder") << "@DIR@" << false;
    QTest::newRow("missing") << "@DIR@/missing" << false;
}

void tst_FileIo::openForReadWithOwnRights()
{
    QFETCH(QString, name);
    QFETCH(bool, opened);

    QTemporaryDir dir;
    QFile data(dir.filePath("data"));
    QVERIFY(data.open(QIODevice::WriteOnly));
    blockingWrite(&data, pattern(100));
    data.close();

    name.replace("@DIR@", dir.path());
    QFile file(name);
    QCOMPARE(Tavlo::openForReadWithOwnRights(&file), opened);
    // The returned value and the state of the file have to agree in both directions.
    QCOMPARE(file.isOpen(), opened);
    if (opened) {
        // Opening by handle drops the file name, so code that needs the name afterwards has to
        // take it from objectName.
        QCOMPARE(file.fileName(), QString());
        // Kept for messages about the opened file.
        QCOMPARE(file.objectName(), name);
        QCOMPARE(file.readAll(), pattern(100));
    } else {
        QCOMPARE(file.fileName(), name);
    }
}

// Supplies a main with a core application and no GUI. The moc output is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_FileIo)
#include "tst_fileio.moc"
