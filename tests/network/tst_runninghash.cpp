#include "runninghash.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;

class tst_RunningHash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A file's checksum as Qt's own hash computes it, from where the file
    // stands to its end, across the read buffer's bounds.
    void sha1OfFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("from");

        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("small") << 100 << 0;
        QTest::newRow("one buffer") << 32 * 1024 << 0;
        QTest::newRow("buffer and a byte") << 32 * 1024 + 1 << 0;
        QTest::newRow("many buffers") << 300 * 1024 + 7 << 0;
        QTest::newRow("from the middle") << 100 * 1024 << 40 * 1024 + 3;
        QTest::newRow("from the end") << 100 << 100;
    }

    void sha1OfFile()
    {
        QFETCH(int, size);
        QFETCH(int, from);

        QByteArray content(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            content[i] = char((quint32(i) * 7919u) >> 3);
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        QFile file(directory.filePath(QStringLiteral("data")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(size));
        file.close();

        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.seek(from));
        QCOMPARE(RunningHash::sha1(&file),
                 QCryptographicHash::hash(content.mid(from), QCryptographicHash::Sha1));
        QVERIFY(file.atEnd());
    }

    void unreadableDevice()
    {
        QBuffer closed;
        RunningHash hash(QCryptographicHash::Sha1);
        QVERIFY(!hash.addData(&closed));
        QCOMPARE(hash.result(), QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha1));

        QBuffer writeOnly;
        QVERIFY(writeOnly.open(QIODevice::WriteOnly));
        QVERIFY(!hash.addData(&writeOnly));
    }

    // Data given in parts, then a device, adds up to the whole.
    void partsAndDevice()
    {
        const QByteArray head("head of the data, ");
        QBuffer tail;
        tail.setData("and its tail from a device");
        QVERIFY(tail.open(QIODevice::ReadOnly));
        RunningHash hash(QCryptographicHash::Sha1);
        hash.addData(QByteArrayView(head));
        QVERIFY(hash.addData(&tail));
        QCOMPARE(hash.result(), QCryptographicHash::hash(head + tail.data(), QCryptographicHash::Sha1));
    }
};

QTEST_GUILESS_MAIN(tst_RunningHash)

#include "tst_runninghash.moc"
