#include "filetaskobserver.h"
#include "transferwriter.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

using namespace Tavlo;

namespace {

QByteArray chunkContent(int index, int size)
{
    QByteArray chunk(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        chunk[i] = char((quint32(index) * 131u + quint32(i) * 7919u) >> 3);
    return chunk;
}

// Keeps every thread of the writers' pool busy until released, so that
// what is appended meanwhile stays queued.
class PoolBlocker
{
public:
    PoolBlocker()
        : m_count(TransferWriter::threadPool()->maxThreadCount())
    {
        for (int i = 0; i < m_count; ++i) {
            TransferWriter::threadPool()->start([this] {
                m_started.release();
                m_release.acquire();
            });
        }
        m_started.acquire(m_count);
    }
    ~PoolBlocker() { release(); }
    void release()
    {
        m_release.release(m_count);
        m_count = 0;
    }

private:
    int m_count;
    QSemaphore m_started;
    QSemaphore m_release;
};

} // namespace

class tst_TransferWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What is appended lands in the file and in the checksum whole and in
    // order, across batches and beyond the queue's bound.
    void writesAndHashesInOrder_data()
    {
        QTest::addColumn<int>("chunks");
        QTest::addColumn<int>("chunkSize");
        QTest::addColumn<bool>("hashed");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("one small chunk") << 1 << 100 << true << false;
        QTest::newRow("many chunks past the bound") << 70 << 64 * 1024 << true << false;
        QTest::newRow("odd sizes") << 33 << 12345 << true << false;
        QTest::newRow("side file: written, not hashed") << 3 << 40 << false << false;
        QTest::newRow("in place: odd sizes") << 5 << 12345 << true << true;
        QTest::newRow("in place: side file") << 3 << 40 << false << true;
    }
    void writesAndHashesInOrder()
    {
        QFETCH(int, chunks);
        QFETCH(int, chunkSize);
        QFETCH(bool, hashed);
        QFETCH(bool, inPlace);

        QTemporaryDir directory;
        QFile file(directory.filePath(QStringLiteral("out")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        FileTaskObserver observer(QCryptographicHash::Sha1);
        QByteArray expected;
        {
            TransferWriter writer(&file, hashed ? &observer : nullptr);
            writer.setWritingInPlace(inPlace);
            int space = 0;
            connect(&writer, &TransferWriter::spaceAvailable, this, [&space] { ++space; });
            for (int i = 0; i < chunks; ++i) {
                const QByteArray chunk = chunkContent(i, chunkSize);
                expected += chunk;
                // The producer waits for room as the downloader does.
                if (!writer.append(chunk)) {
                    QTRY_COMPARE(space, 1);
                    space = 0;
                }
            }
            QVERIFY(writer.wait());
            QCOMPARE(writer.pendingBytes(), qint64(0));
        }
        QCOMPARE(file.pos(), qint64(expected.size()));
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
        QCOMPARE(observer.checkSum(), QCryptographicHash::hash(hashed ? expected : QByteArray(),
                                                               QCryptographicHash::Sha1));
    }

    // The queue holds the producer at its bound and tells it when there is
    // room again; nothing queued is lost meanwhile.
    void boundHoldsTheProducer()
    {
        QTemporaryDir directory;
        QFile file(directory.filePath(QStringLiteral("out")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        FileTaskObserver observer(QCryptographicHash::Sha1);
        TransferWriter writer(&file, &observer);
        int space = 0;
        connect(&writer, &TransferWriter::spaceAvailable, this, [&space] { ++space; });

        const int chunkSize = 100 * 1024;
        QByteArray expected;
        PoolBlocker blocker;
        int accepted = 0;
        for (;;) {
            const QByteArray chunk = chunkContent(accepted, chunkSize);
            expected += chunk;
            ++accepted;
            if (!writer.append(chunk))
                break;
            QVERIFY(accepted < 100);
        }
        QCOMPARE(accepted, int((TransferWriter::QueueBound + chunkSize - 1) / chunkSize));
        QCOMPARE(writer.pendingBytes(), qint64(expected.size()));
        QCoreApplication::processEvents();
        QCOMPARE(space, 0);

        blocker.release();
        QTRY_COMPARE(space, 1);
        QVERIFY(writer.wait());
        QCOMPARE(file.pos(), qint64(expected.size()));
        QCOMPARE(observer.checkSum(), QCryptographicHash::hash(expected, QCryptographicHash::Sha1));
        // Only a producer that was held back is told.
        QVERIFY(writer.append(chunkContent(0, 10)));
        QVERIFY(writer.wait());
        QCoreApplication::processEvents();
        QCOMPARE(space, 1);
    }

    // Written in place, the data is in the file when append returns, even
    // while every thread of the pool is busy.
    void inPlaceWritesAtOnce()
    {
        QTemporaryDir directory;
        QFile file(directory.filePath(QStringLiteral("out")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        FileTaskObserver observer(QCryptographicHash::Sha1);
        TransferWriter writer(&file, &observer);
        writer.setWritingInPlace(true);
        PoolBlocker blocker;
        const QByteArray chunk = chunkContent(0, 40);
        QVERIFY(writer.append(chunk));
        QCOMPARE(writer.pendingBytes(), qint64(0));
        QCOMPARE(file.size(), qint64(chunk.size()));
        QCOMPARE(observer.checkSum(), QCryptographicHash::hash(chunk, QCryptographicHash::Sha1));
        blocker.release();
        QVERIFY(writer.wait());
    }

    // A failed write is kept: the waiting side learns it with the file's
    // error, and later data is refused.
    void failureIsKept_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("on the pool") << false;
        QTest::newRow("in place") << true;
    }
    void failureIsKept()
    {
        QFETCH(bool, inPlace);
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly))
            QSKIP("/dev/full cannot be opened");
        FileTaskObserver observer(QCryptographicHash::Sha1);
        TransferWriter writer(&full, &observer);
        writer.setWritingInPlace(inPlace);
        writer.append(chunkContent(0, 64 * 1024));
        QVERIFY(!writer.wait());
        QVERIFY(writer.hasFailed());
        QCOMPARE(writer.errorString(), QStringLiteral("No space left on device"));
        QVERIFY(!writer.append(chunkContent(1, 10)));
        QCOMPARE(writer.pendingBytes(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(tst_TransferWriter)
#include "tst_transferwriter.moc"
