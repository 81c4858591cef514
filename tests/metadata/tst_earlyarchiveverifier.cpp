#include "earlyarchiveverifier.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace Tavlo;

// An archive is told as verified only when its bytes match its checksum file
// exactly as the downloader compares them, and only when the names it is
// told by lead to one archive.
class tst_EarlyArchiveVerifier : public QObject
{
    Q_OBJECT

    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private Q_SLOTS:
    void verify_data()
    {
        QTest::addColumn<QByteArray>("checksum");
        QTest::addColumn<bool>("twice");     // a second archive told by the same names
        QTest::addColumn<bool>("canceled");
        QTest::addColumn<bool>("verified");
        const QByteArray good = QCryptographicHash::hash("archive bytes", QCryptographicHash::Sha1).toHex();
        QTest::newRow("match") << good << false << false << true;
        QTest::newRow("other digest") << QByteArray(40, 'a') << false << false << false;
        QTest::newRow("digest with a line end") << good + '\n' << false << false << false;
        QTest::newRow("empty checksum file") << QByteArray() << false << false << false;
        QTest::newRow("two archives, same names") << good << true << false << false;
        QTest::newRow("canceled") << good << false << true << false;
    }
    void verify()
    {
        QFETCH(QByteArray, checksum);
        QFETCH(bool, twice);
        QFETCH(bool, canceled);
        QFETCH(bool, verified);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("1.0.0content.7z"));
        QVERIFY(write(target, "archive bytes"));
        QVERIFY(write(target + QLatin1String(".sha1"), checksum));

        {
            EarlyArchiveVerifier verifier;
            QSignalSpy told(&verifier, &EarlyArchiveVerifier::verified);
            verifier.expect(QStringLiteral("Display Name"), QStringLiteral("installer://a/1.0.0content.7z"),
                            target);
            if (twice) {
                verifier.expect(QStringLiteral("Display Name"), QStringLiteral("installer://b/1.0.0content.7z"),
                                dir.filePath(QStringLiteral("b/1.0.0content.7z")));
            }
            // Files of the batch that are not its archives change nothing.
            verifier.fileWritten(QStringLiteral("1.0.0content.7z.sha1"), QStringLiteral("Display Name"));
            verifier.fileWritten(QStringLiteral("1.0.0content.7z"), QStringLiteral("Other Name"));
            verifier.fileWritten(QStringLiteral("1.0.0content.7z"), QStringLiteral("Display Name"));
            // Told once: a second report of the same file starts nothing.
            verifier.fileWritten(QStringLiteral("1.0.0content.7z"), QStringLiteral("Display Name"));
            if (canceled)
                verifier.cancel();
            verifier.waitForDone();
            QCoreApplication::processEvents();
            QCOMPARE(told.count(), verified ? 1 : 0);
            if (verified) {
                QCOMPARE(told.first(), (QVariantList { QStringLiteral("installer://a/1.0.0content.7z"),
                                                       target }));
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_EarlyArchiveVerifier)
#include "tst_earlyarchiveverifier.moc"
