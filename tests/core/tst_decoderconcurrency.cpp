#include "decoderconcurrency.h"
#include "decodermemory.h"
#include "placementclaims.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

using Tavlo::DecoderConcurrency;

Q_DECLARE_METATYPE(Tavlo::MemoryLimit)

namespace {

const quint64 MiB = 1024 * 1024;

} // namespace

class tst_DecoderConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void countFor_data();
    void countFor();
    void largestArchiveCounts();
    void warnsWhereOneDoesNotFit_data();
    void warnsWhereOneDoesNotFit();
    void windowLargerThanItsData();
    void marginGrowsWithTheRunsFiles();
};

void tst_DecoderConcurrency::countFor_data()
{
    QTest::addColumn<int>("most");
    QTest::addColumn<quint64>("limit");
    QTest::addColumn<quint64>("available");
    QTest::addColumn<quint64>("held");
    QTest::addColumn<quint64>("perDecoder");
    QTest::addColumn<int>("count");

    // The margin for the rest of the run is 32 MiB.
    const quint64 plenty = 16384 * MiB;
    QTest::newRow("plenty: the cores") << 15 << quint64(0) << plenty << quint64(0) << 10 * MiB << 15;
    // 192 - 40 - 32 leaves 120 MiB: twelve decoders of 10 MiB, not a
    // quarter's four.
    QTest::newRow("192 MiB, 40 held") << 15 << 192 * MiB << plenty << 40 * MiB << 10 * MiB << 12;
    QTest::newRow("96 MiB, 40 held") << 15 << 96 * MiB << plenty << 40 * MiB << 10 * MiB << 2;
    QTest::newRow("128 MiB, 3 cores") << 3 << 128 * MiB << plenty << 40 * MiB << 10 * MiB << 3;
    QTest::newRow("less available than the limit leaves")
        << 15 << 192 * MiB << 62 * MiB << 40 * MiB << 10 * MiB << 3;
    QTest::newRow("available alone") << 64 << quint64(0) << 512 * MiB << 100 * MiB << 10 * MiB << 48;
    QTest::newRow("the group holds more than its limit")
        << 15 << 64 * MiB << plenty << 80 * MiB << 10 * MiB << 1;
    QTest::newRow("the margin alone") << 15 << quint64(0) << 32 * MiB << quint64(0) << 10 * MiB << 1;
    QTest::newRow("never fewer than one") << 15 << 64 * MiB << plenty << quint64(0) << 66 * MiB << 1;
    QTest::newRow("a 4 GiB dictionary") << 8 << quint64(0) << 2048 * MiB << quint64(0) << 4096 * MiB << 1;
    QTest::newRow("memory unknown") << 6 << quint64(0) << quint64(0) << 50 * MiB << 10 * MiB << 6;
    QTest::newRow("no cores told") << 0 << 512 * MiB << plenty << quint64(0) << 10 * MiB << 1;
}

void tst_DecoderConcurrency::countFor()
{
    QFETCH(int, most);
    QFETCH(quint64, limit);
    QFETCH(quint64, available);
    QFETCH(quint64, held);
    QFETCH(quint64, perDecoder);
    QFETCH(int, count);
    QCOMPARE(DecoderConcurrency::countFor(most, Tavlo::MemoryLimit(limit, available, held), perDecoder),
             count);
}

void tst_DecoderConcurrency::largestArchiveCounts()
{
    // Nothing known of the memory: the cores decide.
    DecoderConcurrency unknown(6, Tavlo::MemoryLimit());
    QVERIFY(!unknown.addDecoder(64 * MiB));
    QCOMPARE(unknown.count(), 6);

    // 132 MiB available less the margin holds ten decoders of 10 MiB, five
    // of 20.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("proc"))));
    QFile meminfo(dir.filePath(QStringLiteral("proc/meminfo")));
    QVERIFY(meminfo.open(QIODevice::WriteOnly));
    meminfo.write("MemTotal: 1024000 kB\nMemAvailable: 135168 kB\n");
    meminfo.close();
    const Tavlo::MemoryLimit memory = Tavlo::MemoryLimit::read(dir.filePath(QStringLiteral("proc")),
                                                               dir.filePath(QStringLiteral("cg")));
    QCOMPARE(memory.usable(), 132 * MiB);

    DecoderConcurrency concurrency(15, memory);
    QCOMPARE(concurrency.count(), 15);
    QVERIFY(concurrency.addDecoder(10 * MiB));
    QCOMPARE(concurrency.count(), 10);
    // A smaller archive gives back nothing: a larger one may follow it.
    QVERIFY(!concurrency.addDecoder(5 * MiB));
    QCOMPARE(concurrency.count(), 10);
    QVERIFY(concurrency.addDecoder(20 * MiB));
    QCOMPARE(concurrency.count(), 5);
    QVERIFY(!concurrency.addDecoder(20 * MiB));

    // An archive that does not tell counts as the fallback.
    QVERIFY(concurrency.addArchive(dir.filePath(QStringLiteral("proc/meminfo"))));
    QCOMPARE(concurrency.count(),
             DecoderConcurrency::countFor(15, memory, Tavlo::DecoderMemory::fallback()));
    QCOMPARE(concurrency.count(), 1);
}

void tst_DecoderConcurrency::warnsWhereOneDoesNotFit_data()
{
    QTest::addColumn<Tavlo::MemoryLimit>("memory");
    QTest::addColumn<QString>("warning");

    QTest::newRow("room for it") << Tavlo::MemoryLimit(0, 132 * MiB, 0) << QString();
    QTest::newRow("memory unknown") << Tavlo::MemoryLimit() << QString();
    // The room that is left is named, not the whole allowance.
    QTest::newRow("not room enough") << Tavlo::MemoryLimit(96 * MiB, 0, 30 * MiB) << QStringLiteral(
        "^The decoder of the archive %1 needs 66\\.00 MB, but 34\\.00 MB of the 96\\.00 MB this "
        "process may use is left for decoders once the 30\\.00 MB it holds and 32\\.00 MB for the "
        "rest of the run are set aside\\. The archive is decoded anyway, .* run it again with a "
        "higher memory limit");
    QTest::newRow("no room") << Tavlo::MemoryLimit(40 * MiB, 0, 10 * MiB) << QStringLiteral(
        "^The decoder of the archive %1 needs 66\\.00 MB, but none of the 40\\.00 MB this process "
        "may use is left for decoders once the 10\\.00 MB it holds and 32\\.00 MB for the rest of "
        "the run are set aside\\.");
    // What is available has what the process holds taken off already.
    QTest::newRow("not room enough available") << Tavlo::MemoryLimit(0, 80 * MiB, 30 * MiB) << QStringLiteral(
        "^The decoder of the archive %1 needs 66\\.00 MB, but 48\\.00 MB of the 80\\.00 MB this "
        "process may use is left for decoders once 32\\.00 MB for the rest of the run are set aside\\.");
}

// An archive whose one decoder does not fit is decoded all the same, after
// a word that names it.
void tst_DecoderConcurrency::warnsWhereOneDoesNotFit()
{
    QFETCH(Tavlo::MemoryLimit, memory);
    QFETCH(QString, warning);

    // A file that tells nothing counts as the fallback's 66 MiB.
    QTemporaryFile archive;
    QVERIFY(archive.open());
    archive.write("not an archive");
    archive.close();
    if (warning.isEmpty()) {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("The decoder of the archive")));
    } else {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
            warning.arg(QRegularExpression::escape(archive.fileName()))));
    }
    DecoderConcurrency concurrency(4, memory);
    concurrency.addArchive(archive.fileName());
    QCOMPARE(concurrency.count(), memory.usable() > 0 ? 1 : 4);
    // Said once: another archive that needs no more adds nothing to it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("The decoder of the archive")));
    concurrency.addArchive(archive.fileName());
}

// A 7z archive whose LZMA coder declares 1 GiB and decodes 1 MiB counts as
// what it decodes: no warning, and as many decoders as the cores.
void tst_DecoderConcurrency::windowLargerThanItsData()
{
    QByteArray header = QByteArray::fromHex("0104" "0600" "01" "0910" "00" "070b" "0100"
                                            "01" "2303010105" "5d00000040" "0c" "ff0000100000000000"
                                            "000000");
    QByteArray bytes = QByteArray::fromHex("377abcaf271c0004") + QByteArray(24, '\0');
    qToLittleEndian(quint64(16), bytes.data() + 12);
    qToLittleEndian(quint64(header.size()), bytes.data() + 20);
    QTemporaryFile archive;
    QVERIFY(archive.open());
    archive.write(bytes + QByteArray(16, '\0') + header);
    archive.close();

    QTest::failOnWarning(QRegularExpression(QStringLiteral("The decoder of the archive")));
    // 96 MiB less 30 held and the 32 MiB margin leave 34 MiB.
    DecoderConcurrency concurrency(4, Tavlo::MemoryLimit(96 * MiB, 0, 30 * MiB));
    QVERIFY(!concurrency.addArchive(archive.fileName()));
    QCOMPARE(concurrency.count(), 4);
}

// What grows with the run's files counts into the margin: the record of the
// placed paths and the lists of written files the operations keep.
void tst_DecoderConcurrency::marginGrowsWithTheRunsFiles()
{
    // 104 MiB less the 32 MiB margin leave seven decoders of 10 MiB.
    DecoderConcurrency concurrency(8, Tavlo::MemoryLimit(0, 104 * MiB, 0));
    concurrency.addDecoder(10 * MiB);
    QCOMPARE(concurrency.count(), 7);
    QCOMPARE(concurrency.margin(), DecoderConcurrency::fixedMargin());

    // The run's own record, after an extraction whose list went to a file.
    Tavlo::PlacementClaims::Run run;
    Tavlo::PlacementClaims *claims = Tavlo::PlacementClaims::globalObject();
    for (int i = 0; i < 20000; ++i)
        claims->claim(QStringLiteral("/opt/sdk/lib%1/file%2.so").arg(i % 100).arg(i), QStringLiteral("sdk.base"));
    const quint64 record = claims->bytesHeld();
    QVERIFY2(record >= 20000 * 32, qPrintable(QString::number(record)));
    QVERIFY(!concurrency.addFinishedExtraction(QVariant(QStringLiteral("/opt/sdk/installerResources/list"))));
    QCOMPARE(concurrency.margin(), DecoderConcurrency::fixedMargin() + record);
    QCOMPARE(concurrency.count(), 7);

    // A list the operation keeps itself: each path with its characters.
    const QStringList paths(100000, QStringLiteral("/opt/sdk/share/doc/a-rather-long-name-of-a-page.html"));
    const quint64 list = DecoderConcurrency::listBytes(QVariant(paths));
    QVERIFY(list > quint64(paths.size()) * paths.first().size() * 2);
    QVERIFY(concurrency.addFinishedExtraction(QVariant(paths)));
    QCOMPARE(concurrency.margin(), DecoderConcurrency::fixedMargin() + record + list);
    QCOMPARE(concurrency.count(), 5);

    // The record of a run that placed 500,000 paths.
    QVERIFY(concurrency.setRecordBytes(29 * MiB));
    QCOMPARE(concurrency.margin(), 61 * MiB + list);
    QCOMPARE(concurrency.count(), 2);
}

QTEST_GUILESS_MAIN(tst_DecoderConcurrency)
#include "tst_decoderconcurrency.moc"
