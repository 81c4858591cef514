/*
 * Checks how a byte count becomes text with a unit, both for single values and when many threads
 * ask at once. The rows of texts_data() feed texts() with a size, a number of decimals and the
 * exact text. concurrentFirstUse() sends 64 sizes through the thread pool and compares the answers
 * by position.
 */
#include "humanreadablesize.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QtTest>

#include <limits>

class tst_HumanReadableSize : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void concurrentFirstUse();
};

void tst_HumanReadableSize::texts_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << 2 << "0.00 bytes";
    QTest::newRow("below KB") << qint64(1023) << 2 << "1023.00 bytes";
    QTest::newRow("one KB") << qint64(1024) << 2 << "1.00 KB";
    QTest::newRow("one and a half KB") << qint64(1536) << 2 << "1.50 KB";
    QTest::newRow("one MB") << qint64(1048576) << 2 << "1.00 MB";
    // The sign is dropped: -2048 gives the same text as 2048.
    QTest::newRow("negative") << qint64(-2048) << 2 << "2.00 KB";
    QTest::newRow("no decimals") << qint64(1024) << 0 << "1 KB";
    // The maximum is one byte short of 8 * 2^60, so two decimals round it up to 8.00.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << 2 << "8.00 EB";
    // The magnitude of the minimum, 2^63, does not fit into a qint64, so plainly negating the
    // value would overflow.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << 2 << "8.00 EB";
    QTest::newRow("one GB") << (qint64(1) << 30) << 1 << "1.0 GB";
}

void tst_HumanReadableSize::texts()
{
    QFETCH(qint64, size);
    QFETCH(int, precision);
    QFETCH(QString, text);
    QCOMPARE(Tavlo::humanReadableSize(size, precision), text);
}

void tst_HumanReadableSize::concurrentFirstUse()
{
    // Nothing has called the function yet in this process when the case
    // runs alone: the first fill of the units races with other callers.
    QList<qint64> sizes;
    // Each step of ten bits moves 1.5 KB up one unit. The largest shift, 50, gives 1.5 * 2^60,
    // which still fits into a qint64.
    for (int i = 0; i < 64; ++i)
        sizes.append(qint64(1536) << (10 * (i % 6)));
    // blockingMapped() returns the results in the order of the input, so the text at i belongs to
    // the size at i. The precision is left to its default, which has to give two decimals.
    const QList<QString> texts = QtConcurrent::blockingMapped(sizes, [](qint64 size) {
        return Tavlo::humanReadableSize(size);
    });
    const QStringList expected = { "1.50 KB", "1.50 MB", "1.50 GB", "1.50 TB", "1.50 PB", "1.50 EB" };
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(texts.at(i), expected.at((i % 6)));
}

QTEST_GUILESS_MAIN(tst_HumanReadableSize)
#include "tst_humanreadablesize.moc"
