#include "nginxfixture.h"
#include "repositorybuilder.h"
#include "samplesite.h"
#include "testhttpserver.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <signal.h>

// The executable, as a user starts it, extracts the archives that are in
// while the last one is still on its way: the server holds the last archive
// back until the first component's file is in the target. Whatever happens
// to that archive then (its checksum, a 404, a cut body, a cancel), the run
// rolls back whole, with the extractions that were running or done.
// Meanwhile the download of an archive already extracted stays: the held
// component's operations, not made yet, may still name it.
class tst_OverlappedInstall : public QObject
{
    Q_OBJECT

    // More than the connections a client opens to one host.
    static constexpr int Components = 12;
    // Only a bound for a run whose extraction never starts early.
    static constexpr int HoldLimitMs = 10000;

    static QString name(int index) { return QStringLiteral("overlap.c%1").arg(index); }

    // The component's downloaded archive, found beside its checksum file
    // (which stays until the end); empty while neither is there.
    static QString downloadedArchive(const QString &cache, int index)
    {
        const QString suffix = QStringLiteral("/%1/1.0.0content.tar.gz.sha1").arg(name(index));
        QDirIterator it(cache, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(suffix))
                return path.chopped(5);
        }
        return QString();
    }

private Q_SLOTS:
    void install_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("exitCode");
        // Somewhere in the output, and in the run's last line.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lastLine");
        const QString aborted = QStringLiteral("Installation aborted!");
        QTest::newRow("none") << QString() << 0 << QStringLiteral("Installation finished!")
                              << QStringLiteral("Components installed successfully.");
        // The first component's script copies its own archive after the
        // extractions: that download stays until the copy is made.
        QTest::newRow("archive read again") << QStringLiteral("copy") << 0
            << QStringLiteral("Installation finished!")
            << QStringLiteral("Components installed successfully.");
        QTest::newRow("checksum") << QStringLiteral("checksum") << 1
            << QStringLiteral("Error : Cannot verify Hash of archive \"1.0.0content.tar.gz\" of "
                              "component overlap.c11.") << aborted;
        QTest::newRow("404") << QStringLiteral("404") << 1
            << QStringLiteral("/repository/overlap.c11/1.0.0content.tar.gz - server replied: Not Found.")
            << aborted;
        QTest::newRow("cut body") << QStringLiteral("cut") << 1
            << QStringLiteral("/repository/overlap.c11/1.0.0content.tar.gz\" failed: the connection broke")
            << aborted;
        QTest::newRow("SIGINT") << QStringLiteral("cancel") << 3 << aborted
                                << QStringLiteral("Installation canceled by user.");
    }
    void install()
    {
        QFETCH(QString, fault);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QString, lastLine);

        SampleSite site;
        QVERIFY2(site.prepare(false), qPrintable(site.errorString()));
        TestSupport::RepositorySpec spec;
        spec.applicationName = QStringLiteral("Sample SDK");
        for (int i = 0; i < Components; ++i) {
            TestSupport::RepositoryPackage package = TestSupport::RepositoryBuilder::singleFilePackage(
                name(i), QStringLiteral("content.tar.gz"),
                QStringLiteral("data/%1/file.txt").arg(name(i)), QByteArray(65536, char('a' + i)));
            if (i == 0 && fault == QLatin1String("copy")) {
                package.scriptFile = QStringLiteral("installscript.qs");
                package.scriptText = "function Component() {}\n"
                                     "Component.prototype.createOperations = function() {\n"
                                     "    component.createOperations();\n"
                                     "    component.addOperation(\"Copy\", "
                                     "\"installer://overlap.c0/1.0.0content.tar.gz\", "
                                     "\"@TargetDir@/copied.tar.gz\");\n"
                                     "}\n";
            }
            spec.packages.append(package);
        }
        QString error;
        QVERIFY2(TestSupport::RepositoryBuilder::write(spec, site.repository(), &error),
                 qPrintable(error));

        // Declared before the server: its thread may still be in the handler
        // when a failed check leaves the case.
        const QString firstFile = site.target() + QStringLiteral("/data/%1/file.txt").arg(name(0));
        const QString secondFile = site.target() + QStringLiteral("/data/%1/file.txt").arg(name(1));
        QAtomicInt overlapped;
        QAtomicInt released;
        // Seen while the last archive was held: the second component's
        // download extracted and still there, the first's too.
        QAtomicInt secondKept;
        QAtomicInt firstKept;
        QByteArray heldBody;
        TestHttpServer server;
        const QByteArray held = "/repository/" + name(Components - 1).toUtf8()
            + "/1.0.0content.tar.gz";
        QDirIterator files(site.repository(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray urlPath = "/repository/"
                + QDir(site.repository()).relativeFilePath(path).toUtf8();
            if (urlPath != held)
                server.serveFile(urlPath, file.readAll());
        }
        QFile heldFile(site.repository() + QString::fromUtf8(held.mid(11)));
        QVERIFY(heldFile.open(QIODevice::ReadOnly));
        heldBody = heldFile.readAll();

        QAtomicInt waited;
        // The server's thread goes on with its other connections meanwhile:
        // their answers are written from its event loop.
        const auto wait = [] {
            QThread::msleep(5);
            QCoreApplication::processEvents();
        };
        server.route(held, [&](const TestHttpServer::Request &request) {
            // Held once: a retried request is answered at once.
            const QDeadlineTimer limit(waited.fetchAndStoreOrdered(1) ? 0 : HoldLimitMs);
            while (!QFileInfo::exists(firstFile) && !limit.hasExpired())
                wait();
            if (QFileInfo::exists(firstFile))
                overlapped.storeRelease(1);
            const bool completes = fault.isEmpty() || fault == QLatin1String("copy");
            const QDeadlineTimer extraction(completes ? HoldLimitMs : 0);
            while (!QFileInfo::exists(secondFile) && !extraction.hasExpired())
                wait();
            const QString second = downloadedArchive(site.cache(), 1);
            secondKept.storeRelease(!second.isEmpty() && QFileInfo::exists(second));
            const QString first = downloadedArchive(site.cache(), 0);
            firstKept.storeRelease(!first.isEmpty() && QFileInfo::exists(first));
            if (fault == QLatin1String("cancel")) {
                // The test interrupts the run now; the answer comes too late.
                const QDeadlineTimer again(HoldLimitMs);
                while (!released.loadAcquire() && !again.hasExpired())
                    wait();
                return TestHttpServer::status(404);
            }
            if (fault == QLatin1String("404"))
                return TestHttpServer::status(404, "Not Found");
            TestHttpServer::Response response = TestHttpServer::file(request, heldBody, false);
            if (fault == QLatin1String("checksum"))
                response.body[response.body.size() / 2] ^= 0x55;
            if (fault == QLatin1String("cut"))
                response.dropAfter = response.body.size() / 2;
            return response;
        });
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QVERIFY2(site.makeInstaller(server.url(QStringLiteral("/repository"))),
                 qPrintable(site.errorString()));

        QProcess installer;
        installer.setProcessEnvironment(site.environment());
        installer.setProcessChannelMode(QProcess::MergedChannels);
        installer.start(site.installer(),
                        { QStringLiteral("install"), QStringLiteral("--root"), site.target(),
                          QStringLiteral("--cache-path"), site.cache(),
                          QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") });
        QVERIFY2(installer.waitForStarted(), qPrintable(installer.errorString()));
        if (fault == QLatin1String("cancel")) {
            while (!overlapped.loadAcquire() && installer.state() == QProcess::Running)
                installer.waitForFinished(20);
            const qint64 pid = installer.processId();
            if (pid > 0)
                ::kill(pid_t(pid), SIGINT);
            released.storeRelease(1);
        }
        QVERIFY2(installer.state() == QProcess::NotRunning || installer.waitForFinished(50000),
                 "the installer did not end");
        const QString output = QString::fromUtf8(installer.readAll());
        const QString report = output.right(1500);

        QCOMPARE(installer.exitStatus(), QProcess::NormalExit);
        QVERIFY2(installer.exitCode() == exitCode, qPrintable(report));
        QVERIFY2(output.contains(message), qPrintable(report));
        // The run's last line of the log; only where the log is kept comes
        // after it, and then, on standard error, why the run failed.
        QStringList lines = output.trimmed().split(QLatin1Char('\n'));
        while (!lines.isEmpty() && !lines.constLast().startsWith(QLatin1Char('[')))
            lines.removeLast();
        if (!lines.isEmpty() && lines.constLast().contains(QLatin1String("The log of this run is kept in")))
            lines.removeLast();
        QVERIFY2(!lines.isEmpty() && lines.constLast().contains(lastLine), qPrintable(report));
        if (exitCode == 0) {
            for (int i = 0; i < Components; ++i) {
                QCOMPARE(QFileInfo(site.target() + QStringLiteral("/data/%1/file.txt").arg(name(i))).size(),
                         qint64(65536));
            }
            QVERIFY(QFileInfo::exists(site.maintenanceTool()));
            QVERIFY2(secondKept.loadAcquire(), "an archive was removed before every operation was made");
        } else {
            QVERIFY2(!output.contains(QLatin1String("Installation finished!")), qPrintable(report));
            // Nothing of the run is left: files, registry, tool.
            const QStringList left = SampleSite::filesBelow(site.target());
            QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
        }
        if (fault == QLatin1String("copy")) {
            QVERIFY2(firstKept.loadAcquire(), "an archive an operation still reads was removed");
            QFile copied(site.target() + QStringLiteral("/copied.tar.gz"));
            QVERIFY(copied.open(QIODevice::ReadOnly));
            QFile archive(site.repository() + QStringLiteral("/%1/1.0.0content.tar.gz").arg(name(0)));
            QVERIFY(archive.open(QIODevice::ReadOnly));
            QVERIFY(copied.readAll() == archive.readAll());
        }
        QVERIFY2(overlapped.loadAcquire(), "no extraction began before the last download ended");
    }
};

QTEST_GUILESS_MAIN(tst_OverlappedInstall)
#include "tst_overlappedinstall.moc"
