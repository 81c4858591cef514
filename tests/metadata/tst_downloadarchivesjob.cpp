/*
 * Runs DownloadArchivesJob against repositories built on disk and served as local files, by a test
 * HTTP server or through a test proxy. setUpRepository() builds the packages and a core with
 * matching components, archivesOf() lists what to fetch, and runJob() runs one job to its end and
 * gathers its signals in a JobRun for the test to check. The repository, the download folder and
 * the core are members shared by the tests: setUpRepository() has to come before the members are
 * used, and cleanup() drops the core after each test. The last tests check the static text helpers
 * alone and need no repository.
 */
#include "componentfixture.h"
#include "repositorybuilder.h"
#include "testhttpserver.h"

#include "credentialsprompt.h"
#include "downloadarchivesjob.h"
#include "filedownloader.h"
#include "joberror.h"
#include "packagemanagerproxyfactory.h"
#include "settings.h"

#include <QtCore/QTimer>
#include "init.h"
#include "messageboxhandler.h"

#include <QtTest/QtTest>

using namespace Tavlo;
using namespace ComponentFixture;

namespace {

using Archives = QList<std::pair<QString, QString>>;

// What one job run showed.
struct JobRun
{
    // Starts at -1, so a run whose result was not stored cannot pass for success, which is 0.
    int error = -1;
    QString errorString;
    QStringList outputs;
    QStringList statuses;
    // Local paths announced by fileDownloadReady, in the order they came. The checksum files are
    // not among them.
    QStringList readyFiles;
    QList<double> progress;
    // Number of FileDownloader children the job held when it ended: one for each URL scheme used,
    // and none when there was nothing to fetch.
    int downloaders = 0;
};

// In spite of its name, whileRunning is called before start(). It is the place to install timers
// or connections that act once the job runs. An expectedSize of 0 leaves the total unknown.
JobRun runJob(PackageManagerCore *core, const Archives &archives, quint64 expectedSize = 0,
              const std::function<void(DownloadArchivesJob *)> &whileRunning = {})
{
    JobRun run;
    DownloadArchivesJob job(core, QStringLiteral("downloadArchiveJob"));
    // The job lives on the stack here and is still queried after it has finished, so it must not
    // delete itself.
    job.setAutoDelete(false);
    job.setArchivesToDownload(archives);
    job.setExpectedTotalSize(expectedSize);
    // The lambdas write into run by reference. That holds because run is declared before the job
    // and so outlives it.
    QObject::connect(&job, &DownloadArchivesJob::outputTextChanged,
                     [&run](const QString &text) { run.outputs.append(text); });
    QObject::connect(&job, &DownloadArchivesJob::downloadStatusChanged,
                     [&run](const QString &text) { run.statuses.append(text); });
    QObject::connect(&job, &DownloadArchivesJob::fileDownloadReady,
                     [&run](const QString &path) { run.readyFiles.append(path); });
    QObject::connect(&job, &DownloadArchivesJob::progressChanged,
                     [&run](double value) { run.progress.append(value); });
    if (whileRunning)
        whileRunning(&job);
    // A job that never ends must not hang the test.
    QTimer::singleShot(30000, &job, [&job] { job.cancel(); });
    job.start();
    job.waitForFinished();
    run.error = job.error();
    run.errorString = job.errorString();
    // The downloaders are children of the job, so they have to be counted before it goes out of
    // scope.
    run.downloaders = int(job.findChildren<LumoUpdater::FileDownloader *>().size());
    return run;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Answers the proxy question in place of a dialog, with the user and password the test proxy
// accepts.
class FixedPrompt : public CredentialsPrompt
{
public:
    bool askProxyCredentials(const QNetworkProxy &, QString *user, QString *password) override
    {
        // Counted so that a test can tell one question for the whole run from one question per
        // file.
        ++asked;
        *user = QStringLiteral("proxyuser");
        *password = QStringLiteral("proxysecret");
        return true;
    }
    int asked = 0;
};

} // namespace

class tst_DownloadArchivesJob : public QObject
{
    Q_OBJECT

private:
    // A repository with the packages and a core holding them as components
    // whose archives come from repositoryUrl.
    void setUpRepository(const QStringList &packages, const QUrl &repositoryUrl = QUrl())
    {
        // Replacing the directories deletes those of the previous test or data row, so no download
        // left from there can satisfy a check.
        m_repository.reset(new QTemporaryDir);
        m_cache.reset(new QTemporaryDir);
        TestSupport::RepositorySpec spec;
        for (const QString &name : packages) {
            // A package comes with an archive already in its list; just its files are replaced.
            // Each file holds its package's name, so the archives of A and B differ and a mix-up
            // would show.
            TestSupport::RepositoryPackage package;
            package.name = name;
            package.archives.first().files = {
                { QStringLiteral("%1.txt").arg(name), "content of " + name.toUtf8(), 0644, {} } };
            spec.packages.append(package);
        }
        QString error;
        QVERIFY2(TestSupport::RepositoryBuilder::write(spec, m_repository->path(), &error),
                 qPrintable(error));

        m_core = makeCore();
        // Without a URL the components point at the directory itself. Tests with a server or a
        // proxy pass an address, though the files are still written to m_repository, from where
        // the test reads what to serve.
        const QUrl url = repositoryUrl.isEmpty() ? QUrl::fromLocalFile(m_repository->path())
                                                 : repositoryUrl;
        for (const QString &name : packages) {
            Component *component = makeComponent(m_core.get(), name,
                { { QStringLiteral("Version"), QStringLiteral("1.0.0") } });
            component->setRepositoryUrl(url);
            // The downloads land below this folder in a subfolder per component, such as
            // A/1.0.0content.7z.
            component->setLocalTempPath(m_cache->path());
            m_core->appendRootComponent(component);
        }
    }

    Archives archivesOf(const QStringList &packages, const QString &base) const
    {
        Archives archives;
        for (const QString &name : packages) {
            archives.append({ QStringLiteral("installer://%1/1.0.0content.7z").arg(name),
                              QStringLiteral("%1/%2/1.0.0content.7z").arg(base, name) });
        }
        return archives;
    }

    QString repositoryFile(const QString &relative) const
    {
        return m_repository->filePath(relative);
    }

private slots:
    void initTestCase()
    {
        Tavlo::init();
        MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::Reject);
    }

    // Runs after each test and each data row, also when one failed half way.
    void cleanup()
    {
        m_core.reset();
        // The prompt is set globally, and proxyCredentials() points it at a local object. Clearing
        // it keeps later tests from reaching an object that is gone.
        CredentialsPrompt::setDialogPrompt(nullptr);
    }

    // Checksum first, then the archive; each archive readable under its
    // installer:// name and handed over for deletion.
    void fileRepository()
    {
        setUpRepository({ QStringLiteral("A"), QStringLiteral("B") });
        const QString base = QUrl::fromLocalFile(m_repository->path()).toString();
        const JobRun run = runJob(m_core.get(), archivesOf({ "A", "B" }, base));

        QCOMPARE(run.error, 0);
        // Two archives and two checksum files share the file scheme, so one downloader does the
        // work for the four transfers.
        QCOMPARE(run.downloaders, 1);
        for (const QString &name : { QStringLiteral("A"), QStringLiteral("B") }) {
            const QString archive = repositoryFile(name + QLatin1String("/1.0.0content.7z"));
            QCOMPARE(readAll(QStringLiteral("installer://%1/1.0.0content.7z").arg(name)),
                     readAll(archive));
            const QString local = m_cache->filePath(name + QLatin1String("/1.0.0content.7z"));
            QVERIFY2(run.readyFiles.contains(local), qPrintable(run.readyFiles.join(u'\n')));
            QVERIFY(run.outputs.contains(QStringLiteral(
                "Archive \"1.0.0content.7z.sha1\" downloaded for component %1.").arg(name)));
            QVERIFY(run.outputs.contains(QStringLiteral(
                "Archive \"1.0.0content.7z\" downloaded for component %1.").arg(name)));
        }
        // Exactly the two archives are handed over. With the checksum files there would be four
        // entries.
        QCOMPARE(run.readyFiles.size(), 2);
    }

    void failures_data()
    {
        // Names the damage that failures() does before the run; an unmatched name falls into its
        // last branch, which empties the list.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("output");

        QTest::newRow("wrong checksum") << "sha1" << int(TransferFailure)
                                        << "Hash verification error while downloading ";
        QTest::newRow("missing archive") << "missing" << int(TransferFailure) << QString();
        // The URL in the message ends in .sha1 because the checksum is the first file asked for.
        QTest::newRow("unknown scheme") << "scheme" << int(TransferFailure)
                                        << "Scheme nosuch not supported (URL: "
                                           "nosuch://host/A/1.0.0content.7z.sha1).";
        QTest::newRow("name leaving the directory") << "name" << int(TransferFailure)
                                                    << QString();
        // An archive without a component is reported in the output and left out, and the job still
        // ends without an error.
        QTest::newRow("unknown component") << "component" << 0
                                           << "Cannot find component for Nobody.";
        QTest::newRow("nothing to fetch") << "empty" << 0 << QString();
    }

    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(int, error);
        QFETCH(QString, output);

        setUpRepository({ QStringLiteral("A") });
        QString base = QUrl::fromLocalFile(m_repository->path()).toString();
        Archives archives = archivesOf({ "A" }, base);
        const QString archive = repositoryFile(QStringLiteral("A/1.0.0content.7z"));
        if (fault == QLatin1String("sha1")) {
            QFile checksum(archive + QLatin1String(".sha1"));
            QVERIFY(checksum.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Forty zeros have the length of a SHA-1 digest in hex, so the file is well formed and
            // the comparison itself has to fail.
            checksum.write(QByteArray(40, '0'));
        } else if (fault == QLatin1String("missing")) {
            QVERIFY(QFile::remove(archive));
        } else if (fault == QLatin1String("scheme")) {
            archives = archivesOf({ "A" }, QStringLiteral("nosuch://host"));
        } else if (fault == QLatin1String("name")) {
            // Here the file name part is "..", which would lead from the component's folder to its
            // parent. With the checksum suffix added it becomes "...sha1", the name looked for at
            // the end of this function.
            archives = { { QStringLiteral("installer://A/.."), base + QLatin1String("/A/..") } };
        } else if (fault == QLatin1String("component")) {
            archives = { { QStringLiteral("installer://Nobody/1.0.0content.7z"),
                           base + QLatin1String("/Nobody/1.0.0content.7z") } };
        } else {
            archives.clear();
        }

        const JobRun run = runJob(m_core.get(), archives);
        QCOMPARE(run.error, error);
        QVERIFY(run.readyFiles.isEmpty());
        if (!output.isEmpty()) {
            // Compared as a prefix, because the checksum message goes on with the file after the
            // expected text.
            const bool shown = std::any_of(run.outputs.cbegin(), run.outputs.cend(),
                [&output](const QString &text) { return text.startsWith(output); });
            QVERIFY2(shown, qPrintable(run.outputs.join(u'\n')));
        }
        if (fault == QLatin1String("scheme"))
            QCOMPARE(run.errorString, output);
        if (fault == QLatin1String("empty"))
            QCOMPARE(run.downloaders, 0);
        // Nothing is written outside the component's download folder.
        QVERIFY(!QFileInfo::exists(m_cache->filePath(QStringLiteral("A/...sha1"))));
        // The same name one level up, where a path resolved through the parent would have put it.
        QVERIFY(!QFileInfo::exists(m_cache->filePath(QStringLiteral("...sha1"))));
    }

    // Over http with a query string, beside a file repository: one
    // downloader per scheme, the query after ".sha1"; the status line
    // reports sizes and, this early, no time estimate.
    void httpWithQueryString()
    {
        // The server is local to the test and stays alive until runJob() has returned, so the job
        // cannot outlive it.
        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        setUpRepository({ QStringLiteral("A"), QStringLiteral("B") },
                        server.url(QString()));
        const QByteArray archive = readAll(repositoryFile(QStringLiteral("A/1.0.0content.7z")));
        // A pause inside the transfer lets a status line through.
        server.route("/A/1.0.0content.7z", [archive](const TestHttpServer::Request &request) {
            TestHttpServer::Response response = TestHttpServer::file(request, archive);
            // The transfer stops after 10 bytes for 800 ms and then goes on, so it still completes
            // and the checksum can match.
            response.pauseAfter = 10;
            response.pauseMs = 800;
            return response;
        });
        server.serveFile("/A/1.0.0content.7z.sha1",
                         readAll(repositoryFile(QStringLiteral("A/1.0.0content.7z.sha1"))));
        m_core->setValue(QStringLiteral("UrlQueryString"), QStringLiteral("token=1"));

        // A comes over http and B from the directory, which makes two schemes in one list and so
        // two downloaders below.
        Archives archives = archivesOf({ "A" }, server.url(QString()).toString());
        archives += archivesOf({ "B" }, QUrl::fromLocalFile(m_repository->path()).toString());
        // Twice the size of A's archive is near enough for both, as the status text is checked
        // just for its start and its end.
        const JobRun run = runJob(m_core.get(), archives, quint64(archive.size()) * 2);

        QVERIFY2(run.error == 0, qPrintable(run.errorString));
        QCOMPARE(run.downloaders, 2);
        // The server looks requests up by path alone, so the entry is found although its target
        // carries the query string.
        const auto requests = server.requests("/A/1.0.0content.7z.sha1");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().target, QByteArray("/A/1.0.0content.7z.sha1?token=1"));
        QCOMPARE(readAll(QStringLiteral("installer://A/1.0.0content.7z")), archive);
        QVERIFY(!run.statuses.isEmpty());
        for (const QString &status : run.statuses) {
            QVERIFY2(status.startsWith(QLatin1String("Downloading: "))
                         && status.endsWith(QLatin1String(" - unknown time remaining.")),
                     qPrintable(status));
        }
    }

    // A body without end stops a little past the size the description
    // declares, instead of filling the disk.
    void endlessArchiveBody()
    {
        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        setUpRepository({ QStringLiteral("A") }, server.url(QString()));
        Component *component = m_core->componentByName(QStringLiteral("A"));
        QVERIFY(component);
        // The job takes its limit from this declared size plus a margin. For 41750 bytes that is
        // 41750 + 2609 + 65536 = 109895, with the sixteenth rounded down.
        component->setValue(QStringLiteral("CompressedSize"), QStringLiteral("41750"));
        server.route("/A/1.0.0content.7z", [](const TestHttpServer::Request &) {
            TestHttpServer::Response response;
            // Without an announced length the job cannot refuse the body up front; it has to count
            // what arrives.
            response.announceLength = false;
            response.body = "7z";
            // The server gives up after 256 MiB by itself, so the test would end even if the job
            // did not stop the transfer.
            response.endlessUpTo = 256 * 1024 * 1024;
            return response;
        });
        // The checksum file has to be there because it is fetched before the archive. Its value
        // plays no part, as the error expected below is the one for size.
        server.serveFile("/A/1.0.0content.7z.sha1", QByteArray(40, '0'));

        const JobRun run = runJob(m_core.get(), archivesOf({ "A" }, server.url(QString()).toString()));
        QCOMPARE(run.error, int(TransferFailure));
        QVERIFY2(run.errorString.contains(QStringLiteral("stopped: it is larger than the %1 bytes")
                                              .arg(41750 + 41750 / 16 + 65536)),
                 qPrintable(run.errorString));
        // The bound leaves room above the limit of 109895 bytes for data that was already under
        // way when the transfer was stopped.
        QVERIFY(QFileInfo(m_cache->filePath(QStringLiteral("A/1.0.0content.7z"))).size() < 200000);
        // Going over the size limit ends the job at once; a second request would mean that it
        // tried the endless body again.
        QCOMPARE(server.requests("/A/1.0.0content.7z").size(), 1);
    }

    // Cancel while an archive transfer stalls.
    void cancelDuringDownload()
    {
        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        setUpRepository({ QStringLiteral("A") });
        const QByteArray archive = readAll(repositoryFile(QStringLiteral("A/1.0.0content.7z")));
        server.serveFile("/A/1.0.0content.7z.sha1",
                         readAll(repositoryFile(QStringLiteral("A/1.0.0content.7z.sha1"))));
        server.route("/A/1.0.0content.7z", [archive](const TestHttpServer::Request &request) {
            TestHttpServer::Response response = TestHttpServer::file(request, archive);
            // After 10 bytes the server sends nothing more, so the transfer cannot finish before
            // the cancel reaches it.
            response.stallAfter = 10;
            return response;
        });

        const JobRun run = runJob(m_core.get(),
            archivesOf({ "A" }, server.url(QString()).toString()), 0,
            [&server](DownloadArchivesJob *job) {
                auto *poll = new QTimer(job);
                // Cancelling waits until the server has seen the request for the archive. Earlier,
                // the job could still be busy with the checksum, and the test would miss the case
                // it is about. The timer is a child of the job and ends with it.
                QObject::connect(poll, &QTimer::timeout, job, [job, &server] {
                    if (!server.requests("/A/1.0.0content.7z").isEmpty())
                        job->cancel();
                });
                poll->start(20);
            });
        QVERIFY2(run.error == int(JobError::Canceled), qPrintable(run.errorString));
        QCOMPARE(run.errorString, QStringLiteral("Download canceled."));
        QVERIFY(run.readyFiles.isEmpty());
    }

    // A proxy that wants credentials: the downloader asks the core's proxy
    // factory, which asks the user, and retries with what was typed.
    void proxyCredentials()
    {
        TestHttpServer proxy;
        QVERIFY2(proxy.start(), qPrintable(proxy.errorString()));
        // The top-level name "invalid" is reserved and does not resolve, so the files can arrive
        // through the proxy alone.
        const QUrl repository(QStringLiteral("http://repository.invalid"));
        setUpRepository({ QStringLiteral("A") }, repository);
        const QByteArray archive = readAll(repositoryFile(QStringLiteral("A/1.0.0content.7z")));
        const QByteArray checksum = readAll(repositoryFile(QStringLiteral("A/1.0.0content.7z.sha1")));
        // Builds a handler for one file that keeps its own copy of the body. Without the right
        // credentials it answers with the proxy's demand for them, otherwise with the file.
        const auto serve = [](const QByteArray &body) {
            return [body](const TestHttpServer::Request &request) {
                if (!TestHttpServer::hasBasicCredentials(request, "proxy-authorization",
                                                         "proxyuser", "proxysecret")) {
                    return TestHttpServer::proxyAuthenticationRequired("proxy");
                }
                return TestHttpServer::file(request, body);
            };
        };
        proxy.route("/A/1.0.0content.7z", serve(archive));
        proxy.route("/A/1.0.0content.7z.sha1", serve(checksum));

        FixedPrompt prompt;
        CredentialsPrompt::setDialogPrompt(&prompt);
        // The proxy settings are changed before the factory is fetched and set again below, so
        // that the factory handed to the core is one made after the change.
        m_core->settings().setProxyType(Settings::ManualProxy);
        m_core->settings().setHttpProxy(QNetworkProxy(QNetworkProxy::HttpProxy,
                                                      QStringLiteral("127.0.0.1"), proxy.port()));
        m_core->setProxyFactory(m_core->proxyFactory());

        const JobRun run = runJob(m_core.get(), archivesOf({ "A" }, repository.toString()));
        QVERIFY2(run.error == 0, qPrintable(run.errorString));
        // The checksum and the archive both need the credentials, but the answer given for the
        // first is reused for the second.
        QCOMPARE(prompt.asked, 1);
        QVERIFY2(run.readyFiles.size() == 1, qPrintable(run.outputs.join(u'\n')));
        QCOMPARE(readAll(QStringLiteral("installer://A/1.0.0content.7z")), archive);
        // proxyFactory() returns an object the caller owns. Fetched after the run, it must already
        // hold what the user typed, so the answer has reached the core and not just the
        // downloader.
        std::unique_ptr<PackageManagerProxyFactory> factory(m_core->proxyFactory());
        const QList<ProxyCredential> credentials = factory->proxyCredentials();
        QCOMPARE(credentials.size(), 1);
        QCOMPARE(credentials.first().user, QStringLiteral("proxyuser"));
    }

    void amountText_data()
    {
        QTest::addColumn<quint64>("received");
        QTest::addColumn<quint64>("total");
        QTest::addColumn<QString>("text");

        const quint64 mib = 1024 * 1024;
        // When both amounts fall into the same unit it is written once, after the total. In the
        // next row 512 KB and 10 MB differ, so each amount has its own unit.
        QTest::newRow("same unit once") << 5 * mib << 10 * mib << "5.00 of 10.00 MB";
        QTest::newRow("both units") << quint64(512 * 1024) << 10 * mib << "512.00 KB of 10.00 MB";
        // A total of 0 means unknown, and the text then tells just what was received. With nothing
        // received either, it is empty.
        QTest::newRow("total unknown") << 5 * mib << quint64(0) << "5.00 MB downloaded.";
        QTest::newRow("nothing yet") << quint64(0) << quint64(0) << QString();
    }

    void amountText()
    {
        QFETCH(quint64, received);
        QFETCH(quint64, total);
        QFETCH(QString, text);
        QCOMPARE(DownloadArchivesJob::amountText(received, total), text);
    }

    void remainingTimeText_data()
    {
        QTest::addColumn<quint64>("seconds");
        QTest::addColumn<QString>("text");

        // 3725 seconds are 3600 + 120 + 5: one hour and two minutes, with the 5 seconds dropped
        // once larger units are shown.
        QTest::newRow("hour and minutes") << quint64(3725) << " - 1 hour, 2 minutes remaining.";
        QTest::newRow("seconds only") << quint64(45) << " - 45 seconds remaining.";
        QTest::newRow("minutes only") << quint64(120) << " - 2 minutes remaining.";
        // Zero is raised to one second, so the text does not promise that nothing is left while
        // the job still runs.
        QTest::newRow("none left") << quint64(0) << " - 1 second remaining.";
        // 176460 seconds split into 2 x 86400, 3600 and 60. The singular is chosen for each unit
        // on its own.
        QTest::newRow("days") << quint64(2 * 86400 + 3600 + 60) << " - 2 days, 1 hour, 1 minute remaining.";
    }

    void remainingTimeText()
    {
        QFETCH(quint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(DownloadArchivesJob::remainingTimeText(seconds), text);
    }

private:
    // Members are destroyed in reverse order, so the core goes before the two directories its
    // components refer to.
    std::unique_ptr<QTemporaryDir> m_repository;
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<PackageManagerCore> m_core;
};

QTEST_MAIN(tst_DownloadArchivesJob)

#include "tst_downloadarchivesjob.moc"
