#include "downloadertesthelpers.h"
#include "filedownloader.h"
#include "httpdownloader.h"
#include "nginxfixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace LumoUpdater;
using Tavlo::FileTaskItem;

// Fetches archives and their side files from nginx on loopback.
class tst_HttpDownloader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    NginxFixture m_nginx;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString url(const QString &name) const
    {
        return m_nginx.url(QLatin1Char('/') + name).toString();
    }

    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(path(name));
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }

    FileTaskItem addArchive(const QString &name, const QByteArray &content, const QByteArray &checksum,
                            const QString &query = QString())
    {
        writeFile(QLatin1String("www/") + name, content);
        writeFile(QLatin1String("www/") + name + QLatin1String(".sha1"), checksum);
        FileTaskItem item(url(name + QLatin1String(".sha1") + query),
                          path(QLatin1String("out/") + name + QLatin1String(".sha1")));
        item.insert(Tavlo::ComponentNameRole, name);
        return item;
    }

    QByteArray accessLog() const
    {
        QFile log(m_dir.filePath(QLatin1String("access.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is not installed");
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(path("www/private")));
        writeFile("htpasswd", "user:{PLAIN}secret\n");
        const QString directives = QString::fromLatin1(
            "access_log %1/access.log;\n"
            "    location /private/ { auth_basic \"repository\"; auth_basic_user_file %1/htpasswd; }\n"
            "    location /slow/ { limit_rate 512k; }")
            .arg(m_dir.path());
        QVERIFY2(m_nginx.start(path("www"), directives), qPrintable(m_nginx.errorString()));
    }

    void init()
    {
        QDir(path("out")).removeRecursively();
        QVERIFY(QDir().mkpath(path("out")));
        qputenv("TAVLO_DOWNLOAD_SIZE", "2");
    }

    void cleanup() { qunsetenv("TAVLO_DOWNLOAD_SIZE"); }

    void downloadsAndVerifies()
    {
        HttpDownloader downloader;
        QStringList expected;
        for (const char *name : { "a.7z", "b.7z", "c.7z" }) {
            const QByteArray content = QByteArray(name).repeated(5000);
            downloader.addFileItem(addArchive(QLatin1String(name), content, sha1Hex(content)));
            expected << url(QLatin1String(name));
        }
        QSignalSpy registerSpy(&downloader, &FileDownloader::registerFile);
        QSignalSpy completedSpy(&downloader, &FileDownloader::downloadCompleted);
        QSignalSpy fileSpy(&downloader, &FileDownloader::fileDownloaded);
        downloader.download(FileDownloader::Sha1);
        QVERIFY(waitForEnd(downloader));

        QCOMPARE(completedSpy.size(), 1);
        QCOMPARE(completedSpy.at(0).at(0).toString(), QLatin1String("http"));
        QStringList registered;
        for (const QList<QVariant> &args : qAsConst(registerSpy))
            registered << args.at(0).value<FileTaskItem>().source();
        // Transfers of one chunk run side by side and end in any order.
        registered.sort();
        QCOMPARE(registered, expected);
        QCOMPARE(fileSpy.size(), 6);
        QCOMPARE(downloader.bytesReceived(), quint64(3 * 4 * 5000));
        QFile copy(path("out/b.7z"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("b.7z").repeated(5000));
    }

    void wrongChecksumIsRetriedThenRefused()
    {
        HttpDownloader downloader;
        downloader.addFileItem(addArchive("wrong.7z", "content", sha1Hex("other content")));
        QSignalSpy retrySpy(&downloader, &FileDownloader::retryFileDownload);
        QSignalSpy abortedSpy(&downloader, &FileDownloader::downloadAborted);
        for (int i = 0; i < 3; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String("^Hash verification error while downloading http://.*/wrong\\.7z\\. ")));
        downloader.download(FileDownloader::Sha1);
        QVERIFY(waitForEnd(downloader));
        QCOMPARE(retrySpy.size(), 2);
        QCOMPARE(abortedSpy.size(), 1);
        QCOMPARE(abortedSpy.at(0).at(0).value<Tavlo::JobError>(), Tavlo::TransferFailure);
        QCOMPARE(abortedSpy.at(0).at(1).toString(), QLatin1String("Cannot verify Hash of archive \"wrong.7z\" of component wrong.7z."));
    }

    void retryKeepsTheQueryAfterTheChecksumName()
    {
        HttpDownloader downloader;
        const QByteArray content("query content");
        downloader.addFileItem(addArchive("query.7z", content, sha1Hex("stale"), QLatin1String("?token=abc")));
        connect(&downloader, &FileDownloader::retryFileDownload, this, [&] {
            writeFile("www/query.7z.sha1", sha1Hex(content));
        });
        QSignalSpy registerSpy(&downloader, &FileDownloader::registerFile);
        QSignalSpy completedSpy(&downloader, &FileDownloader::downloadCompleted);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String("query\\.7z\\?token=abc\\. ")));
        downloader.download(FileDownloader::Sha1);
        QVERIFY(waitForEnd(downloader));

        QCOMPARE(completedSpy.size(), 1);
        QCOMPARE(registerSpy.size(), 1);
        QCOMPARE(registerSpy.at(0).at(0).value<FileTaskItem>().source(), url("query.7z?token=abc"));
        QCOMPARE(accessLog().count("GET /query.7z.sha1?token=abc "), 2);
    }

    // Archives larger than what the writer queues at once are written and
    // hashed off the network thread; the check still sees every byte.
    void largeArchivesAreCheckedWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("lastByteDiffers");
        QTest::newRow("3 MiB, matching") << 3 * 1024 * 1024 + 17 << false;
        QTest::newRow("3 MiB, last byte differs") << 3 * 1024 * 1024 + 17 << true;
        QTest::newRow("256 KiB, last byte differs") << 256 * 1024 << true;
    }
    void largeArchivesAreCheckedWhole()
    {
        QFETCH(int, size);
        QFETCH(bool, lastByteDiffers);
        QByteArray content(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            content[i] = char((quint32(i) * 2654435761u) >> 24);
        QByteArray checked = content;
        if (lastByteDiffers)
            checked[size - 1] = char(checked.at(size - 1) ^ 1);

        HttpDownloader downloader;
        const QString name = QStringLiteral("large%1%2.7z").arg(size).arg(lastByteDiffers);
        downloader.addFileItem(addArchive(name, content, sha1Hex(checked)));
        QSignalSpy registerSpy(&downloader, &FileDownloader::registerFile);
        QSignalSpy abortedSpy(&downloader, &FileDownloader::downloadAborted);
        if (lastByteDiffers) {
            for (int i = 0; i < 3; ++i)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String("^Hash verification error")));
        }
        downloader.download(FileDownloader::Sha1);
        QVERIFY(waitForEnd(downloader));
        QCOMPARE(registerSpy.size(), lastByteDiffers ? 0 : 1);
        QCOMPARE(abortedSpy.size(), lastByteDiffers ? 1 : 0);
        if (lastByteDiffers) {
            QCOMPARE(abortedSpy.at(0).at(1).toString(),
                     QStringLiteral("Cannot verify Hash of archive \"%1\" of component %1.").arg(name));
        }
        QFile copy(path(QLatin1String("out/") + name));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), content);
    }

    // Stopped while an archive is being written and hashed: the download
    // ends and nothing of it is registered.
    void resetDuringAnArchiveRegistersNothing()
    {
        const QByteArray content = QByteArray("slow archive ").repeated(300000);
        QVERIFY(QDir().mkpath(path(QLatin1String("out/slow"))));
        HttpDownloader downloader;
        downloader.addFileItem(addArchive(QStringLiteral("slow/big.7z"), content, sha1Hex(content)));
        QSignalSpy registerSpy(&downloader, &FileDownloader::registerFile);
        QSignalSpy abortedSpy(&downloader, &FileDownloader::downloadAborted);
        downloader.download(FileDownloader::Sha1);
        const QString target = path(QLatin1String("out/slow/big.7z"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target).size() > 0, 10000);
        QVERIFY(QFileInfo(target).size() < content.size());
        downloader.reset();
        QVERIFY(waitForEnd(downloader));
        QCOMPARE(registerSpy.size(), 0);
        QCOMPARE(abortedSpy.size(), 0);
        QVERIFY(QFileInfo(target).size() < content.size());
    }

    void archiveRegisteredWhileItsBatchRuns()
    {
        const QByteArray quick("quick archive");
        const QByteArray slow = QByteArray("slow archive ").repeated(120000);
        QVERIFY(QDir().mkpath(path(QLatin1String("out/slow"))));
        HttpDownloader downloader;
        downloader.addFileItem(addArchive(QStringLiteral("quick.7z"), quick, sha1Hex(quick)));
        downloader.addFileItem(addArchive(QStringLiteral("slow/late.7z"), slow, sha1Hex(slow)));
        QSignalSpy registerSpy(&downloader, &FileDownloader::registerFile);
        QSignalSpy completedSpy(&downloader, &FileDownloader::downloadCompleted);
        downloader.download(FileDownloader::Sha1);
        QTRY_COMPARE_WITH_TIMEOUT(registerSpy.size(), 1, 20000);
        // The quick archive did not wait for the rest of its batch.
        QCOMPARE(completedSpy.size(), 0);
        QVERIFY(QFileInfo(path(QLatin1String("out/slow/late.7z"))).size() < slow.size());
        QCOMPARE(registerSpy.at(0).at(0).value<FileTaskItem>().value(Tavlo::TargetRole).toString(),
                 path(QLatin1String("out/quick.7z")));
        QVERIFY(waitForEnd(downloader));
        // Each archive once, the early one included.
        QCOMPARE(completedSpy.size(), 1);
        QCOMPARE(registerSpy.size(), 2);
    }

    void failuresAbort_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("warns");
        QTest::newRow("missing side file") << "missing.7z" << false;
        QTest::newRow("server wants credentials") << "private/locked.7z" << true;
    }

    void failuresAbort()
    {
        QFETCH(QString, name);
        QFETCH(bool, warns);
        HttpDownloader downloader;
        FileTaskItem item(url(name + QLatin1String(".sha1")), path(QLatin1String("out/x.7z.sha1")));
        if (name.startsWith(QLatin1String("private/")))
            addArchive(name, "locked", sha1Hex("locked"));
        downloader.addFileItem(item);
        QSignalSpy abortedSpy(&downloader, &FileDownloader::downloadAborted);
        QSignalSpy completedSpy(&downloader, &FileDownloader::downloadCompleted);
        // The server's request is logged before it ends the download.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String(".+")));
        QTest::failOnWarning(QRegularExpression(QLatin1String("^Hash verification")));
        downloader.download(FileDownloader::Sha1);
        QVERIFY(waitForEnd(downloader));
        QCOMPARE(completedSpy.size(), 0);
        QCOMPARE(abortedSpy.size(), 1);
        QCOMPARE(abortedSpy.at(0).at(0).value<Tavlo::JobError>(), Tavlo::TransferFailure);
        QVERIFY(!abortedSpy.at(0).at(1).toString().isEmpty());
        QVERIFY(!downloader.sha1Downloded());
    }
};

QTEST_GUILESS_MAIN(tst_HttpDownloader)

#include "tst_httpdownloader.moc"
