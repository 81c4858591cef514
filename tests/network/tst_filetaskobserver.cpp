#include "filetaskobserver.h"

#include <QtTest/QtTest>

using namespace Tavlo;

namespace {

// Sets the speed through the ticks alone: one tick of n bytes is 10 × n
// bytes per second at the 100 ms interval.
void tickAtSpeed(FileTaskObserver &observer, qint64 bytesPerSecond)
{
    observer.addSample(bytesPerSecond / 10);
    observer.timerEvent(nullptr);
}

} // namespace

class tst_FileTaskObserver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void progressText_data()
    {
        QTest::addColumn<qint64>("transferred");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing yet") << qint64(0) << qint64(0) << qint64(0)
            << "(0.00 bytes/sec) - unknown time remaining.";
        QTest::newRow("received without total") << qint64(500) << qint64(0) << qint64(0)
            << "500.00 bytes received. (0.00 bytes/sec) - unknown time remaining.";
        QTest::newRow("same unit once") << qint64(1024) << qint64(2048) << qint64(0)
            << "1.00 of 2.00 KB (0.00 bytes/sec) - unknown time remaining.";
        QTest::newRow("different units") << qint64(512) << qint64(2048) << qint64(0)
            << "512.00 bytes of 2.00 KB (0.00 bytes/sec) - unknown time remaining.";
        QTest::newRow("seconds") << qint64(0) << qint64(3000) << qint64(100)
            << "0.00 bytes of 2.93 KB (100.00 bytes/sec) - 30 second(s) remaining.";
        QTest::newRow("hour shows one second") << qint64(0) << qint64(360000) << qint64(100)
            << "0.00 bytes of 351.56 KB (100.00 bytes/sec) - 1 hour(s), 1 second(s) remaining.";
        QTest::newRow("minutes only") << qint64(0) << qint64(9000) << qint64(100)
            << "0.00 bytes of 8.79 KB (100.00 bytes/sec) - 1 minute(s) remaining.";
        QTest::newRow("days hours minutes") << qint64(0) << qint64(9006100) << qint64(100)
            << "0.00 bytes of 8.59 MB (100.00 bytes/sec) - 1 day(s), 1 hour(s), 1 minute(s) remaining.";
        QTest::newRow("more than announced") << qint64(200) << qint64(100) << qint64(100)
            << "200.00 of 100.00 bytes (100.00 bytes/sec) -  remaining.";
    }
    void progressText()
    {
        QFETCH(qint64, transferred);
        QFETCH(qint64, total);
        QFETCH(qint64, speed);
        QFETCH(QString, expected);

        FileTaskObserver observer(QCryptographicHash::Sha1);
        observer.setBytesTransfered(transferred);
        observer.setBytesToTransfer(total);
        if (speed > 0)
            tickAtSpeed(observer, speed);
        QCOMPARE(observer.progressText(), expected);
    }

    void progressValue_data()
    {
        QTest::addColumn<qint64>("transferred");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("expected");
        QTest::newRow("no total") << qint64(10) << qint64(0) << 0;
        QTest::newRow("negative total") << qint64(10) << qint64(-1) << 0;
        QTest::newRow("half") << qint64(50) << qint64(100) << 50;
        QTest::newRow("truncated") << qint64(2) << qint64(3) << 66;
        QTest::newRow("all") << qint64(100) << qint64(100) << 100;
        QTest::newRow("more than announced") << qint64(101) << qint64(100) << 0;
        QTest::newRow("large") << qint64(3) << qint64(1) << 0;
        QTest::newRow("beyond 32 bits") << qint64(6) * 1024 * 1024 * 1024
                                        << qint64(8) * 1024 * 1024 * 1024 << 75;
    }
    void progressValue()
    {
        QFETCH(qint64, transferred);
        QFETCH(qint64, total);
        QFETCH(int, expected);
        FileTaskObserver observer(QCryptographicHash::Sha1);
        observer.setBytesToTransfer(total);
        observer.addBytesTransfered(transferred);
        QCOMPARE(observer.progressValue(), expected);
    }

    void speedRing()
    {
        FileTaskObserver observer(QCryptographicHash::Sha1);
        for (int i = 0; i < 10; ++i) {
            observer.addSample(400);
            observer.addSample(600);
            observer.timerEvent(nullptr);
        }
        QVERIFY(observer.progressText().startsWith(QStringLiteral("(9.77 KB/sec)")));

        for (int i = 10; i < 50; ++i) {
            observer.addSample(1000);
            observer.timerEvent(nullptr);
        }
        observer.setBytesToTransfer(10000 + 9800 * 3);
        observer.setBytesTransfered(10000);
        observer.timerEvent(nullptr); // ring full: 49 × 1000 + 0 → 9800/s
        QCOMPARE(observer.progressText(),
                 QStringLiteral("9.77 of 38.48 KB (9.57 KB/sec) - 3 second(s) remaining."));
        observer.timerEvent(nullptr); // 48 × 1000 → 9600/s
        QVERIFY(observer.progressText().contains(QStringLiteral("(9.38 KB/sec)")));
    }

    void checksumAndCounters()
    {
        FileTaskObserver observer(QCryptographicHash::Sha1);
        QCOMPARE(observer.checkSum(), QCryptographicHash::hash({}, QCryptographicHash::Sha1));
        observer.addCheckSumData("ab");
        observer.addCheckSumData("c");
        QCOMPARE(observer.checkSum(), QCryptographicHash::hash("abc", QCryptographicHash::Sha1));
        QCOMPARE(observer.checkSum().size(), 20);
        observer.resetCheckSumData();
        QCOMPARE(observer.checkSum(), QCryptographicHash::hash({}, QCryptographicHash::Sha1));

        QVERIFY(observer.expectedSha1().isEmpty());
        observer.setExpectedSha1("0123");
        QCOMPARE(observer.expectedSha1(), QByteArray("0123"));

        observer.updateBytesDownloadedBeforeResume(1000);
        QCOMPARE(observer.totalBytesDownloadedBeforeResume(), 0);
        observer.updateTotalBytesDownloadedBeforeResume();
        observer.updateBytesDownloadedBeforeResume(500);
        QCOMPARE(observer.bytesDownloadedBeforeResume(), 1500);
        QCOMPARE(observer.totalBytesDownloadedBeforeResume(), 1000);

        observer.setDownloadFinished(true);
        observer.addBytesTransfered(7);
        observer.init();
        QVERIFY(!observer.downloadFinished());
        QCOMPARE(observer.bytesTransfered(), 0);
        QCOMPARE(observer.bytesDownloadedBeforeResume(), 0);
        QCOMPARE(observer.totalBytesDownloadedBeforeResume(), 0);
    }

    // The observer's own timer samples while an event loop runs.
    void timerSamples()
    {
        FileTaskObserver observer(QCryptographicHash::Sha1);
        observer.addSample(1000);
        QTRY_VERIFY(!observer.progressText().startsWith(QStringLiteral("(0.00 bytes/sec)")));
    }
};

QTEST_GUILESS_MAIN(tst_FileTaskObserver)
#include "tst_filetaskobserver.moc"
