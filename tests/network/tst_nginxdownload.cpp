/*
 * Downloads files from a real nginx process with DownloadFileTask and compares bytes and SHA-1
 * sums with the bodies written into the server's directory. The batch and resume tests share one
 * server, started before them with a rate limit, while the connection limit test starts its own
 * server for every row. Expected bodies are kept by target path, so results may come back in any
 * order. The access log serves as a second witness: it shows refusals and partial answers that
 * correct files on disk cannot prove.
 */
#include "downloadrun.h"
#include "hostrequestlimits.h"
#include "nginxfixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;

// End to end against a real web server.
class tst_NginxDownload : public QObject
{
    Q_OBJECT

private:
    // Served by nginx, while m_out receives the downloads. Members are destroyed in reverse order,
    // so m_nginx goes before the directory it serves is removed.
    QTemporaryDir m_root;
    QTemporaryDir m_out;
    NginxFixture m_nginx;

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole test object, so the other functions need no check
        // of their own.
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
        // Sizes run from 20000 to 39000 bytes in steps of 1000, so no two files agree even in
        // length and a mix-up between targets is noticed.
        for (int i = 0; i < 20; ++i) {
            const QString name = QStringLiteral("file%1.7z").arg(i);
            const QByteArray body = randomBytes(20000 + i * 1000);
            // The file object ends with each pass of the loop, which flushes and closes it before
            // the task starts.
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

    // A mirror that serves each address only so many connections at once
    // refuses the others (limit_conn). The runs ask it for fewer at a time
    // and every file arrives whole: archives shared by several downloaders,
    // archives in one manager's queue, checksum files.
    void connectionLimit_data()
    {
        QTest::addColumn<int>("connections");
        QTest::addColumn<int>("status");
        QTest::newRow("limit_conn 1") << 1 << 503;
        QTest::newRow("limit_conn 2") << 2 << 503;
        QTest::newRow("limit_conn 2, answered 429") << 2 << 429;
    }
    void connectionLimit()
    {
        QFETCH(int, connections);
        QFETCH(int, status);
        // The instance is shared by the whole process. Without this, limits noted in an earlier
        // row could keep a later one from being refused at all.
        HostRequestLimits::instance().clear();
        QTemporaryDir root, out;
        QVERIFY(root.isValid() && out.isValid());
        NginxFixture nginx;
        // The zone counts by client address, so all connections of this test fall under one
        // counter. Its name must match the one given to limit_conn below.
        nginx.setHttpDirectives(QStringLiteral("limit_conn_zone $binary_remote_addr zone=peraddress:1m;"));
        // A small send buffer keeps each answer open until the client has
        // read most of it, so that the requests meet at the server.
        nginx.setListenParameters(QStringLiteral("sndbuf=16k"));
        QVERIFY2(nginx.start(root.path(), QStringLiteral("limit_conn peraddress %1;\n"
                                                         "    limit_conn_status %2;").arg(connections).arg(status)),
                 qPrintable(nginx.errorString()));

        struct Batch
        {
            const char *name;
            int count;
            qsizetype size;
            const char *suffix;
        };
        // The archives add up to 4 MiB and 2 MiB. A 40-byte body fits into the send buffer whole,
        // so the last batch tests many short requests instead of long overlapping ones.
        const Batch batches[] = { { "large", 8, 512 << 10, ".7z" },
                                  { "medium", 16, 128 << 10, ".7z" },
                                  { "checksum", 30, 40, ".7z.sha1" } };
        for (const Batch &batch : batches) {
            QList<FileTaskItem> items;
            QHash<QString, QByteArray> bodies;
            for (int i = 0; i < batch.count; ++i) {
                const QString name = QStringLiteral("%1%2%3").arg(QLatin1String(batch.name)).arg(i)
                                         .arg(QLatin1String(batch.suffix));
                const QByteArray body = randomBytes(batch.size);
                QFile file(root.filePath(name));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(body);
                FileTaskItem item = itemFor(nginx.url(QLatin1Char('/') + name), out.filePath(name));
                // The maximum equals the exact size, so a file that just reaches its limit has to
                // be accepted.
                if (!name.endsWith(QLatin1String(".sha1")))
                    item.insert(MaximumSizeRole, quint64(body.size()));
                items.append(item);
                bodies.insert(out.filePath(name), body);
            }
            DownloadFileTask task(items);
            const Outcome outcome = runTaskToEnd(task);
            QVERIFY2(outcome.kind == Outcome::None, qPrintable(outcome.message));
            QCOMPARE(outcome.results.size(), batch.count);
            for (const FileTaskResult &result : outcome.results) {
                QVERIFY2(readFile(result.target()) == bodies.value(result.target()),
                         qPrintable(result.target()));
                // A checksum file's text is the expected checksum of another.
                const FileTaskItem item = result.value(TaskItemRole).value<FileTaskItem>();
                // For a .sha1 target the downloaded text is looked up in the item that the result
                // carries; for an archive the result itself holds the sum of the received bytes.
                if (result.target().endsWith(QLatin1String(".sha1")))
                    QCOMPARE(item.value(ChecksumRole).toByteArray(), bodies.value(result.target()));
                else
                    QCOMPARE(result.value(ChecksumRole).toByteArray(), sha1(bodies.value(result.target())));
            }
        }
        // The server did refuse, and the run keeps to what it allowed.
        QTRY_VERIFY(!nginx.accessLog().filter(QStringLiteral(" %1 ").arg(status)).isEmpty());
        // The noted limit may be lower than the server's: with two connections allowed, both 1 and
        // 2 pass.
        QVERIFY(HostRequestLimits::instance().limit(nginx.url(QStringLiteral("/"))) <= connections);
    }

    // A large file is interrupted by a network loss and continued with a
    // Range request that nginx answers with 206.
    void resumeLargeFile()
    {
        // At 16 MiB per second one connection needs about three seconds for 48 MiB, which leaves
        // room to interrupt after the first 8 MiB.
        const QByteArray body = randomBytes(48 * 1024 * 1024);
        QFile file(m_root.filePath(QStringLiteral("large.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
        // Closed by hand because the object stays in scope during the download; data still
        // buffered would be missing from what nginx serves.
        file.close();

        DirectRun run;
        QSignalSpy progress(&run.downloader, &Downloader::progressChanged);
        run.start({ itemFor(m_nginx.url(QStringLiteral("/large.bin")), m_out.filePath(QStringLiteral("large.bin"))) },
                  true);
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty()
                                 && progress.last().at(0).toULongLong() > 8 * 1024 * 1024, 15000);
        // The slot is called directly, so the loss is only reported to the downloader and the
        // machine's network stays up.
        run.downloader.onReachabilityChanged(QNetworkInformation::Reachability::Disconnected);
        // Read again because more data may have arrived since the wait ended. If all 48 MiB were
        // in, nothing would be left to resume.
        const quint64 interruptedAt = progress.last().at(0).toULongLong();
        QVERIFY(interruptedAt < quint64(body.size()));
        run.downloader.onReachabilityChanged(QNetworkInformation::Reachability::Online);

        const Outcome outcome = run.wait();
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.kind, Outcome::None);
        QCOMPARE(outcome.results.size(), 1);
        // The sum has to cover the bytes from before and after the interruption.
        QCOMPARE(outcome.results.first().value(ChecksumRole).toByteArray(), sha1(body));
        QVERIFY(readFile(m_out.filePath(QStringLiteral("large.bin"))) == body);

        // A restart from zero would also give a correct file, so only the logged 206 with its byte
        // range proves the resumption. The check retries because another process writes the log.
        QTRY_VERIFY(!m_nginx.accessLog().filter(QStringLiteral("/large.bin 206 \"bytes=")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_NginxDownload)
#include "tst_nginxdownload.moc"
