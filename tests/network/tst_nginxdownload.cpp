#include "downloadrun.h"
#include "nginxfixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;

// End to end against a real web server.
class tst_NginxDownload : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QTemporaryDir m_out;
    NginxFixture m_nginx;

private Q_SLOTS:
    void initTestCase()
    {
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is not installed");
        QVERIFY(m_root.isValid() && m_out.isValid());
        // Slow enough that the transfer can be interrupted in the middle.
        QVERIFY2(m_nginx.start(m_root.path(), QStringLiteral("limit_rate 16m;")),
                 qPrintable(m_nginx.errorString()));
    }

    void batch()
    {
        QList<FileTaskItem> items;
        QHash<QString, QByteArray> bodies;
        for (int i = 0; i < 20; ++i) {
            const QString name = QStringLiteral("file%1.7z").arg(i);
            const QByteArray body = randomBytes(20000 + i * 1000);
            QFile file(m_root.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(body);
            bodies.insert(m_out.filePath(name), body);
            items.append(itemFor(m_nginx.url(QLatin1Char('/') + name), m_out.filePath(name)));
        }
        DownloadFileTask task(items);
        const Outcome outcome = runTaskToEnd(task);
        QCOMPARE(outcome.kind, Outcome::None);
        QCOMPARE(outcome.results.size(), 20);
        for (const FileTaskResult &result : outcome.results) {
            QCOMPARE(readFile(result.target()), bodies.value(result.target()));
            QCOMPARE(result.value(ChecksumRole).toByteArray(), sha1(bodies.value(result.target())));
        }
    }

    // A large file is interrupted by a network loss and continued with a
    // Range request that nginx answers with 206.
    void resumeLargeFile()
    {
        const QByteArray body = randomBytes(48 * 1024 * 1024);
        QFile file(m_root.filePath(QStringLiteral("large.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.close();

        DirectRun run;
        QSignalSpy progress(&run.downloader, &Downloader::progressChanged);
        run.start({ itemFor(m_nginx.url(QStringLiteral("/large.bin")), m_out.filePath(QStringLiteral("large.bin"))) },
                  true);
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty()
                                 && progress.last().at(0).toULongLong() > 8 * 1024 * 1024, 15000);
        run.downloader.onReachabilityChanged(QNetworkInformation::Reachability::Disconnected);
        const quint64 interruptedAt = progress.last().at(0).toULongLong();
        QVERIFY(interruptedAt < quint64(body.size()));
        run.downloader.onReachabilityChanged(QNetworkInformation::Reachability::Online);

        const Outcome outcome = run.wait();
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.kind, Outcome::None);
        QCOMPARE(outcome.results.size(), 1);
        QCOMPARE(outcome.results.first().value(ChecksumRole).toByteArray(), sha1(body));
        QVERIFY(readFile(m_out.filePath(QStringLiteral("large.bin"))) == body);

        QTRY_VERIFY(!m_nginx.accessLog().filter(QStringLiteral("/large.bin 206 \"bytes=")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_NginxDownload)
#include "tst_nginxdownload.moc"
