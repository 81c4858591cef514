#include "decoderconcurrency.h"
#include "decodermemory.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using Tavlo::DecoderConcurrency;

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
};

void tst_DecoderConcurrency::countFor_data()
{
    QTest::addColumn<int>("most");
    QTest::addColumn<quint64>("usable");
    QTest::addColumn<quint64>("perDecoder");
    QTest::addColumn<int>("count");

    QTest::newRow("plenty: the cores") << 15 << 16384 * MiB << 10 * MiB << 15;
    QTest::newRow("a quarter of 512 MiB") << 64 << 512 * MiB << 10 * MiB << 12;
    QTest::newRow("a quarter of 192 MiB") << 15 << 192 * MiB << 10 * MiB << 4;
    QTest::newRow("never fewer than one") << 15 << 64 * MiB << 66 * MiB << 1;
    QTest::newRow("a 4 GiB dictionary") << 8 << 2048 * MiB << 4096 * MiB << 1;
    QTest::newRow("memory unknown") << 6 << quint64(0) << 10 * MiB << 6;
    QTest::newRow("no cores told") << 0 << 512 * MiB << 10 * MiB << 1;
}

void tst_DecoderConcurrency::countFor()
{
    QFETCH(int, most);
    QFETCH(quint64, usable);
    QFETCH(quint64, perDecoder);
    QFETCH(int, count);
    QCOMPARE(DecoderConcurrency::countFor(most, usable, perDecoder), count);
}

void tst_DecoderConcurrency::largestArchiveCounts()
{
    // Nothing known of the memory: the cores decide.
    DecoderConcurrency unknown(6, Tavlo::MemoryLimit());
    QVERIFY(!unknown.addDecoder(64 * MiB));
    QCOMPARE(unknown.count(), 6);

    // 400 MiB available: a quarter holds ten decoders of 10 MiB, five of 20.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("proc"))));
    QFile meminfo(dir.filePath(QStringLiteral("proc/meminfo")));
    QVERIFY(meminfo.open(QIODevice::WriteOnly));
    meminfo.write("MemTotal: 1024000 kB\nMemAvailable: 409600 kB\n");
    meminfo.close();
    const Tavlo::MemoryLimit memory = Tavlo::MemoryLimit::read(dir.filePath(QStringLiteral("proc")),
                                                               dir.filePath(QStringLiteral("cg")));
    QCOMPARE(memory.usable(), 400 * MiB);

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
             DecoderConcurrency::countFor(15, 400 * MiB, Tavlo::DecoderMemory::fallback()));
    QCOMPARE(concurrency.count(), 1);
}

QTEST_GUILESS_MAIN(tst_DecoderConcurrency)
#include "tst_decoderconcurrency.moc"
