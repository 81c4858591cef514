/*
 * Runs DownloadFileTask and Downloader against HTTP servers of the test itself. A case registers
 * routes that answer, stall, break off or refuse, then runs its items either as a task on a pool
 * thread or through a DirectRun, whose downloader takes short limits. The end comes back as an
 * Outcome with kind, message and results, and the server's list of requests shows what was asked,
 * with which headers. Accepted logins and learnt host limits are process-wide and are cleared
 * before each case. One case starts this same program again as a helper process.
 */
#include "authenticationrequiredexception.h"
#include "downloadfiletask.h"
#include "downloadfiletask_p.h"
#include "downloadrun.h"
#include "filedownloaderproxyfactory.h"
#include "hostrequestlimits.h"
#include "knowncredentials.h"
#include "metadownloadexception.h"
#include "taskexception.h"
#include "testhttpserver.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutex>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslConfiguration>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

#include <csignal>
#include <sys/resource.h>

using namespace Tavlo;
using Server = TestHttpServer;

namespace {

// Answers every proxy query with the one proxy it was built with, whatever URL is asked for.
class FixedProxyFactory : public LumoUpdater::FileDownloaderProxyFactory
{
public:
    explicit FixedProxyFactory(const QNetworkProxy &proxy) : m_proxy(proxy) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &) override { return { m_proxy }; }
    // Returns a new object for the caller to own; the proxy is copied along with any login it
    // holds.
    FileDownloaderProxyFactory *clone() const override { return new FixedProxyFactory(m_proxy); }

private:
    QNetworkProxy m_proxy;
};

// Every log line of the process, to prove that no secret reaches the log.
QMutex logMutex;
// Guarded by logMutex, because a message handler is called on whichever thread logs, the pool
// threads of the tasks included.
QStringList logLines;
QtMessageHandler previousHandler = nullptr;
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // The lock covers the append alone. The previous handler runs after it is released, so a
        // message logged from there cannot deadlock on this mutex, which is not recursive.
        QMutexLocker locker(&logMutex);
        logLines.append(message);
    }
    // QTest's own handler has to see the messages too, or the ignoreMessage calls in the cases
    // below would not find theirs.
    if (previousHandler)
        previousHandler(type, context, message);
}
// Returns a copy taken under the lock, so the caller can walk through it while other threads go on
// logging.
QStringList capturedLog()
{
    QMutexLocker locker(&logMutex);
    return logLines;
}

// The Range headers of the requests, in order; the network layer may send a
// request again by itself when its connection broke before any answer, and
// such a repetition is left out.
QList<QByteArray> rangesAsked(const QList<TestHttpServer::Request> &requests)
{
    QList<QByteArray> ranges;
    for (const TestHttpServer::Request &request : requests) {
        const QByteArray range = request.header("range");
        // Merges neighbours only: no range, no range, 1000- becomes no range, 1000-. A deliberate
        // repeat with the same range is folded away as well, so a case that needs the exact count
        // has to look at the request list itself.
        if (ranges.isEmpty() || ranges.last() != range)
            ranges.append(range);
    }
    return ranges;
}

// Answers path with body, sent pauseMs after the headers.
void routePaused(TestHttpServer &server, const QByteArray &path, const QByteArray &body, int pauseMs)
{
    // Body and pause are captured by value, because the handler runs long after this function has
    // returned.
    server.route(path, [body, pauseMs](const TestHttpServer::Request &request) {
        TestHttpServer::Response response = TestHttpServer::file(request, body);
        response.pauseAfter = 0;
        response.pauseMs = pauseMs;
        return response;
    });
}

} // namespace

// The temporary directory lives as long as the test object, so a file written by one case or data
// row is still there in the next. Checks that a target does not exist therefore depend on file
// names of their own.
class tst_DownloadFileTask : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Installed once for the whole run. The log keeps growing, so a case that inspects it
        // remembers the size beforehand and looks at the later lines.
        previousHandler = qInstallMessageHandler(captureMessage);
    }

    // Logins accepted and servers' bounds learnt in one case are not known
    // in the next.
    void init()
    {
        KnownCredentials::instance().clear();
        HostRequestLimits::instance().clear();
    }

    void emptyItemList()
    {
        // With no items there is no reply whose arrival could end the run, so the task has to
        // finish by itself; otherwise the outcome would be a timeout.
        DownloadFileTask task({});
        const Outcome outcome = runTaskToEnd(task);
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.kind, Outcome::None);
        QVERIFY(outcome.results.isEmpty());
    }

    void batchOfFiles()
    {
        Server server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // A few bytes, a body that spans many network packets, and an empty one, whose target must
        // still exist and have the hash of empty input.
        const QList<QByteArray> bodies = { QByteArray("small"), randomBytes(200000), QByteArray() };
        QList<FileTaskItem> items;
        for (int i = 0; i < bodies.size(); ++i) {
            const QByteArray name = "/file" + QByteArray::number(i);
            server.serveFile(name, bodies.at(i));
            FileTaskItem item = itemFor(server.url(QString::fromLatin1(name)),
                                        path(QStringLiteral("batch%1").arg(i)));
            item.insert(ComponentNameRole, QStringLiteral("component %1").arg(i));
            items.append(item);
        }

        DownloadFileTask task(items);
        QSignalSpy downloaded(&task, &DownloadFileTask::fileDownloaded);
        const Outcome outcome = runTaskToEnd(task);
        QCOMPARE(outcome.kind, Outcome::None);
        QCOMPARE(outcome.results.size(), 3);
        QSet<QString> components;
        for (const FileTaskResult &result : outcome.results) {
            const FileTaskItem item = result.value(TaskItemRole).value<FileTaskItem>();
            // Results may come in another order than the items, so the index is read back from the
            // last digit of the source URL. This works for up to ten files.
            const int index = item.source().right(1).toInt();
            QCOMPARE(result.target(), path(QStringLiteral("batch%1").arg(index)));
            QCOMPARE(readFile(result.target()), bodies.at(index));
            QCOMPARE(result.value(ChecksumRole).toByteArray(), sha1(bodies.at(index)));
            // The hash of ordinary data sits on the result; the item gets a checksum only when the
            // file is a checksum file.
            QVERIFY(!item.value(ChecksumRole).isValid());
        }
        // The last signals may reach the spy after the run has ended, so the check keeps the event
        // loop going until the three are there.
        QTRY_COMPARE(downloaded.size(), 3);
        for (const QList<QVariant> &arguments : downloaded) {
            QVERIFY(arguments.at(0).toString().startsWith(QLatin1String("batch")));
            components.insert(arguments.at(1).toString());
        }
        // Three signals with three different component names together mean that each file was
        // announced once.
        QCOMPARE(components.size(), 3);
        // HTTP/2 stays off and nothing asks for a range on a first request.
        for (const Server::Request &request : server.requests())
            QVERIFY(request.header("range").isEmpty());
    }

    void invalidUrlStopsTheRest()
    {
        Server server;
        QVERIFY(server.start());
        QList<FileTaskItem> items;
        for (int i = 0; i < 5; ++i) {
            server.route("/f" + QByteArray::number(i), [](const Server::Request &request) {
                Server::Response response = Server::file(request, randomBytes(1000));
                response.stallAfter = 10; // keep the run open until the exception ends it
                return response;
            });
            items.append(itemFor(server.url(QStringLiteral("/f%1").arg(i)), path(QStringLiteral("inv%1").arg(i))));
        }
        // An IPv6 host without its closing bracket is not a valid URL, so the third of five items
        // fails before any request for it can be made.
        items[2] = FileTaskItem(QStringLiteral("http://[::1"), path(QStringLiteral("inv2")));

        DownloadFileTask task(items);
        const Outcome outcome = runTaskToEnd(task);
        QCOMPARE(outcome.kind, Outcome::Task);
        QVERIFY2(outcome.message.startsWith(QLatin1String("Invalid source URL \"")), qPrintable(outcome.message));
        QVERIFY(outcome.results.isEmpty());
        // The first two were requested, though the run may end before they
        // reach the server; the last two never were.
        QTest::qWait(200);
        QCOMPARE(server.requests("/f3").size(), 0);
        QCOMPARE(server.requests("/f4").size(), 0);
    }

    void checksumFileAndTemporaryTarget()
    {
        Server server;
        QVERIFY(server.start());
        const QByteArray checksumText = sha1("payload").toHex();
        server.serveFile("/archive.7z.sha1", checksumText);
        server.serveFile("/data", "some data");

        DownloadFileTask task({ itemFor(server.url(QStringLiteral("/archive.7z.sha1")),
                                        path(QStringLiteral("archive.7z.sha1"))),
                                FileTaskItem(server.url(QStringLiteral("/data")).toString()) });
        const Outcome outcome = runTaskToEnd(task);
        QCOMPARE(outcome.kind, Outcome::None);
        QCOMPARE(outcome.results.size(), 2);
        for (const FileTaskResult &result : outcome.results) {
            const FileTaskItem item = result.value(TaskItemRole).value<FileTaskItem>();
            if (item.source().endsWith(QLatin1String(".sha1"))) {
                // The result of a checksum file carries the SHA-1 of empty input, while the text
                // that was downloaded goes to the item for a later comparison with the archive.
                QCOMPARE(result.value(ChecksumRole).toByteArray(), sha1(QByteArray()));
                QCOMPARE(item.value(ChecksumRole).toByteArray(), checksumText);
                QCOMPARE(readFile(result.target()), checksumText);
            } else {
                // No target: a temporary file that stays for the caller.
                QVERIFY(!result.target().isEmpty());
                QVERIFY(QFileInfo(result.target()).isAbsolute());
                QCOMPARE(readFile(result.target()), QByteArray("some data"));
                QCOMPARE(result.value(ChecksumRole).toByteArray(), sha1("some data"));
                // The temporary file outlives the task, so the test removes it, and a failed
                // removal counts as a failure.
                QVERIFY(QFile::remove(result.target()));
            }
        }
    }

    void redirects_data()
    {
        QTest::addColumn<QByteArrayList>("chain");   // path -> next path, in order of requests
        QTest::addColumn<QString>("error");          // empty: the content arrives

        // The start URL is not recorded, so one return to it is followed.
        QTest::newRow("A B A") << QByteArrayList{ "/a", "/b", "/a", "" } << QString();
        // The first redirect leads to /b and the second to /c. The third leads to /b again, which
        // is a loop. The %1 is filled with the server's base URL.
        QTest::newRow("A B C B") << QByteArrayList{ "/a", "/b", "/c", "/b" }
                                 << QStringLiteral("Redirect loop detected for \"%1/b\".");
        // The Location is a bare b, which has to be resolved against /a to give /b.
        QTest::newRow("relative") << QByteArrayList{ "/a", "b", "" } << QString();
    }
    void redirects()
    {
        QFETCH(QByteArrayList, chain);
        QFETCH(QString, error);

        Server server;
        QVERIFY(server.start());
        // The n-th request goes to chain[n] and is sent on to chain[n + 1];
        // the last one, when empty, is the content.
        auto step = std::make_shared<std::atomic<int>>(0);
        const QByteArray body = randomBytes(5000);
        auto handler = [chain, step, body](const Server::Request &request) {
            // Counts the requests over all three paths. For A B A, request 0 is sent on to /b,
            // request 1 back to /a, and request 2 finds the empty last entry and gets the body.
            const int n = (*step)++;
            // Even steps answer with 302 and odd ones with 301, so chains with two or more
            // redirects meet both codes.
            if (n + 1 < chain.size() && !chain.at(n + 1).isEmpty())
                return Server::redirect(chain.at(n + 1), n % 2 ? 301 : 302);
            return Server::file(request, body);
        };
        for (const char *p : { "/a", "/b", "/c" })
            server.route(p, handler);

        DownloadFileTask task({ itemFor(server.url(QStringLiteral("/a")), path(QStringLiteral("redirected"))) });
        const Outcome outcome = runTaskToEnd(task);
        const QString base = server.url(QString()).toString();
        if (error.isEmpty()) {
            QCOMPARE(outcome.kind, Outcome::None);
            QCOMPARE(outcome.results.size(), 1);
            QCOMPARE(readFile(path(QStringLiteral("redirected"))), body);
            QCOMPARE(outcome.results.first().value(ChecksumRole).toByteArray(), sha1(body));
            const FileTaskItem item = outcome.results.first().value(TaskItemRole).value<FileTaskItem>();
            QVERIFY(item.source().startsWith(base));
        } else {
            QCOMPARE(outcome.kind, Outcome::Task);
            QCOMPARE(outcome.message, error.arg(base));
        }
    }

    // A redirect leads only to http or https, never down from https, and a
    // chain of distinct URLs ends.
    void refusedRedirects_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("error");
        QTest::newRow("to file") << false << QByteArray("file:///etc/passwd")
                                 << "Redirect from \"%1/start\" to \"file:///etc/passwd\" is not allowed.";
        QTest::newRow("to ftp") << false << QByteArray("ftp://127.0.0.1/x")
                                << "Redirect from \"%1/start\" to \"ftp://127.0.0.1/x\" is not allowed.";
        // The scheme has to be refused before anything is sent: a connection attempt to port 1
        // would fail with a different message.
        QTest::newRow("https to http") << true << QByteArray("http://127.0.0.1:1/x")
                                       << "Redirect from \"%1/start\" to \"http://127.0.0.1:1/x\" is not allowed.";
        // Redirect n leads to /hopn. Refusing /hop21 therefore means that twenty redirects were
        // followed, which makes 21 requests with /start.
        QTest::newRow("endless chain") << false << QByteArray()
                                       << "Too many redirects for \"%1/hop21\".";
    }
    void refusedRedirects()
    {
        QFETCH(bool, secure);
        QFETCH(QByteArray, location);
        QFETCH(QString, error);

        Server server(secure ? Server::Https : Server::Http);
        // A server that cannot start, as may happen with HTTPS when no TLS backend works, skips
        // the row with its reason instead of failing it.
        if (!server.start())
            QSKIP(qPrintable(server.errorString()));
        QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        if (secure) {
            QSslConfiguration trusting = saved;
            trusting.addCaCertificate(server.certificate());
            QSslConfiguration::setDefaultConfiguration(trusting);
        }
        // The default configuration holds for the whole process. The guard puts it back on every
        // way out, including the returns inside the QCOMPARE macros, so that later cases do not
        // accept this server's certificate.
        const auto restore = qScopeGuard([saved] { QSslConfiguration::setDefaultConfiguration(saved); });

        if (location.isEmpty()) {
            server.route("/start", [](const Server::Request &) { return Server::redirect("/hop1"); });
            // Thirty hops are more than a run may follow, so the chain is ended by the redirect
            // limit and not by a path the server does not know.
            for (int i = 1; i <= 30; ++i) {
                const QByteArray next = "/hop" + QByteArray::number(i + 1);
                server.route("/hop" + QByteArray::number(i), [next](const Server::Request &) {
                    return Server::redirect(next);
                });
            }
        } else {
            server.route("/start", [location](const Server::Request &) { return Server::redirect(location); });
        }

        DownloadFileTask task({ itemFor(server.url(QStringLiteral("/start")), path(QStringLiteral("refused"))) });
        const Outcome outcome = runTaskToEnd(task);
        QCOMPARE(outcome.kind, Outcome::Task);
        QCOMPARE(outcome.message, error.arg(server.url(QString()).toString()));
        if (location.isEmpty())
            QCOMPARE(server.requests().size(), Downloader::MaxRedirects + 1);
    }

    void percentProgress()
    {
        Server server;
        QVERIFY(server.start());
        QList<FileTaskItem> items;
        server.serveFile("/p0", "tiny");
        items.append(itemFor(server.url(QStringLiteral("/p0")), path(QStringLiteral("p0"))));
        for (int i = 1; i < 4; ++i) {
            const QByteArray name = "/p" + QByteArray::number(i);
            // The large files wait until the tiny one is there, so that
            // chunks follow its completion.
            routePaused(server, name, randomBytes(3 * 1024 * 1024), 300);
            items.append(itemFor(server.url(QString::fromLatin1(name)), path(QString::fromLatin1(name.mid(1)))));
        }

        DownloadFileTask task(items);
        // The future itself is needed here, because the values in between can be read only while
        // the run is going on.
        QFuture<FileTaskResult> future = runTask<FileTaskResult>(&task);
        QList<int> values;
        QStringList texts;
        QDeadlineTimer deadline(15000);
        while (!future.isFinished() && !deadline.hasExpired()) {
            const int value = future.progressValue();
            // Skips the initial 0 and afterwards records changes only. The poll comes about once a
            // millisecond, so a value that lasts less may be passed over; the checks below do not
            // expect every step.
            if (values.isEmpty() ? value != 0 : value != values.last()) {
                values.append(value);
                texts.append(future.progressText());
            }
            QThread::msleep(1);
        }
        // Past the 15 s the run is cancelled, so that collecting its results cannot hang the case.
        if (!future.isFinished())
            future.cancel();
        QCOMPARE(collect(future).results.size(), 4);
        QVERIFY2(!values.isEmpty(), qPrintable(QString::number(future.progressValue())));
        QCOMPARE(values.first() % 25, 0);
        // Progress in percent counts files, not bytes: one of four is 100 / 4 = 25. A large file
        // that is half done must not give a value in between.
        for (int value : values)
            QVERIFY2(value == 25 || value == 50 || value == 75, qPrintable(QString::number(value)));
        // The text is read right after the first change of the value, so it must already be set
        // when the first file is complete.
        QVERIFY(!texts.first().isEmpty());
    }

    void byteProgress()
    {
        Server server;
        QVERIFY(server.start());
        const QByteArray a = randomBytes(300000), b = randomBytes(100000);
        server.serveFile("/a", a);
        server.serveFile("/b", b);
        DownloadFileTask task({ itemFor(server.url(QStringLiteral("/a")), path(QStringLiteral("ba"))),
                                itemFor(server.url(QStringLiteral("/b")), path(QStringLiteral("bb"))) });
        task.setProgressValueInBytes(true);
        QVERIFY(task.progressValueInBytes());
        QSignalSpy progress(&task, &DownloadFileTask::progressChanged);
        QCOMPARE(runTaskToEnd(task).results.size(), 2);
        QTRY_VERIFY(!progress.isEmpty());
        quint64 last = 0;
        for (const QList<QVariant> &arguments : progress) {
            // One count covers both files, and it must not fall when their chunks arrive in turns.
            QVERIFY(arguments.at(0).toULongLong() >= last);
            last = arguments.at(0).toULongLong();
        }
        // The last value has to be the sum of both bodies, 300000 + 100000 = 400000 bytes.
        QTRY_COMPARE(progress.last().at(0).toULongLong(), quint64(a.size() + b.size()));
    }

    void failedDescriptionIsReported()
    {
        Server server;
        QVERIFY(server.start());
        server.serveFile("/one/Updates.xml", "<Updates/>");
        server.serveFile("/three/Updates.xml", "<Updates/>");
        QList<FileTaskItem> items;
        // No route is registered for the second name, so that request gets a 404, which shows up
        // below as Not Found.
        for (const char *name : { "one", "two", "three" }) {
            items.append(itemFor(server.url(QStringLiteral("/%1/Updates.xml").arg(QLatin1String(name))),
                                 path(QStringLiteral("%1.xml").arg(QLatin1String(name)))));
        }
        // QTest also fails the case when an expected message does not come, so this checks that
        // the warning is logged with the right URL.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^Network error while downloading '.*/two/Updates.xml': .*\\.$")));
        DownloadFileTask task(items);
        const Outcome outcome = runTaskToEnd(task);
        QCOMPARE(outcome.kind, Outcome::None);
        // The run goes on; the failed description comes back without a
        // file, with its item and the reason, so that the caller can name it.
        QCOMPARE(outcome.results.size(), 3);
        int failed = 0;
        for (const FileTaskResult &result : outcome.results) {
            // An empty target is what marks a failed description; results with a target are the
            // two that arrived.
            if (!result.target().isEmpty())
                continue;
            ++failed;
            const FileTaskItem item = result.value(TaskItemRole).value<FileTaskItem>();
            QVERIFY2(item.source().endsWith(QLatin1String("/two/Updates.xml")), qPrintable(item.source()));
            QVERIFY2(result.value(ErrorStringRole).toString().contains(QLatin1String("Not Found")),
                     qPrintable(result.value(ErrorStringRole).toString()));
        }
        QCOMPARE(failed, 1);
    }

    void httpErrors_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("kind");
        // The file name decides the exception: both paths give the same HTTP error, but the one
        // ending in _meta.7z has to raise a MetaDownloadException, which a handler for
        // TaskException does not catch.
        QTest::newRow("plain") << QByteArray("/missing.7z") << int(Outcome::Task);
        QTest::newRow("metadata") << QByteArray("/pkg/1.0_meta.7z") << int(Outcome::Meta);
    }
    void httpErrors()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, kind);
        Server server;
        QVERIFY(server.start());
        const QUrl url = server.url(QString::fromLatin1(name));
        DownloadFileTask task({ itemFor(url, path(QStringLiteral("missing"))) });
        const Outcome outcome = runTaskToEnd(task);
        QCOMPARE(int(outcome.kind), kind);
        QVERIFY2(outcome.message.startsWith(QStringLiteral("Network error while downloading '%1': ")
                                            .arg(url.toString())), qPrintable(outcome.message));
        QVERIFY(outcome.message.endsWith(QLatin1Char('.')));
    }

    void targetErrors()
    {
        Server server;
        QVERIFY(server.start());
        server.serveFile("/x", "x");
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("adirectory")));

        // The server could deliver the file, so the error can only come from the target, which is
        // an existing directory.
        DownloadFileTask directory({ itemFor(server.url(QStringLiteral("/x")), path(QStringLiteral("adirectory"))) });
        Outcome outcome = runTaskToEnd(directory);
        QCOMPARE(outcome.kind, Outcome::Task);
        QCOMPARE(outcome.message, QStringLiteral("Target file \"%1\" already exists but is not a file.")
                                  .arg(path(QStringLiteral("adirectory"))));

        // The parent directories do not exist, and the task is expected to report that rather than
        // to create them.
        const QString unreachable = path(QStringLiteral("no/such/dir/file"));
        DownloadFileTask missing({ itemFor(server.url(QStringLiteral("/x")), unreachable) });
        outcome = runTaskToEnd(missing);
        QCOMPARE(outcome.kind, Outcome::Task);
        QVERIFY2(outcome.message.startsWith(QStringLiteral("Cannot open file \"%1\" for writing: ")
                                            .arg(QDir::toNativeSeparators(unreachable))),
                 qPrintable(outcome.message));
    }

    // A write that fails (here: beyond the file size limit of a helper
    // process) ends the run with its error.
    void writeFailure()
    {
        // The file size limit holds for a whole process and, once lowered, cannot be raised again
        // without privileges. It is therefore set in a child: the same program, which main() sends
        // to writeFailureHelper() when the variable is set.
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVLO_TEST_HELPER"), QStringLiteral("write-failure"));
        environment.insert(QStringLiteral("TAVLO_TEST_TARGET"), path(QStringLiteral("limited")));
        helper.setProcessEnvironment(environment);
        helper.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(helper.waitForFinished(20000));
        const QString out = QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
        // The helper exits with 0 only when the download ended in a TaskException. 1 stands for
        // another end, 2 and 3 for a failed setup.
        QCOMPARE(helper.exitCode(), 0);
        QVERIFY2(out.startsWith(QStringLiteral("Writing to file \"%1\" failed: ")
                                .arg(path(QStringLiteral("limited")))), qPrintable(out));
    }

    void serverAuthentication_data()
    {
        QTest::addColumn<QString>("user");      // credentials of the item
        QTest::addColumn<QString>("taskUser");  // default credentials of the task
        QTest::addColumn<bool>("serverAccepts");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("item credentials") << "alice" << "" << true << true;
        QTest::newRow("task credentials") << "" << "alice" << true << true;
        // The task's login is given a wrong password below, so success shows that the item's login
        // was the one sent.
        QTest::newRow("item wins over task") << "alice" << "mallory" << true << true;
        QTest::newRow("none") << "" << "" << true << false;
        // The login is right, but the server turns it down all the same. The run must end with the
        // exception instead of sending the same login over and over.
        QTest::newRow("rejected: no second try") << "alice" << "" << false << false;
    }
    void serverAuthentication()
    {
        QFETCH(QString, user);
        QFETCH(QString, taskUser);
        QFETCH(bool, serverAccepts);
        QFETCH(bool, succeeds);

        const QByteArray password = "s3cret-pass";
        Server server;
        QVERIFY(server.start());
        server.route("/private", [serverAccepts, password](const Server::Request &request) {
            if (serverAccepts && Server::hasBasicCredentials(request, "authorization", "alice", password))
                return Server::file(request, "private data");
            return Server::authenticationRequired("Repository");
        });

        FileTaskItem item = itemFor(server.url(QStringLiteral("/private")), path(QStringLiteral("private")));
        if (!user.isEmpty()) {
            QAuthenticator authenticator;
            authenticator.setUser(user);
            authenticator.setPassword(QString::fromLatin1(password));
            item.insert(AuthenticatorRole, QVariant::fromValue(authenticator));
        }
        DownloadFileTask task({ item });
        if (!taskUser.isEmpty()) {
            QAuthenticator authenticator;
            authenticator.setUser(taskUser);
            // Only alice gets the right password, so a task login of mallory would be refused if
            // it were used.
            authenticator.setPassword(taskUser == QLatin1String("alice") ? QString::fromLatin1(password)
                                                                         : QStringLiteral("wrong"));
            task.setAuthenticator(authenticator);
        }

        // The captured log reaches back to the start of the program, so this mark separates the
        // lines of this row.
        const int logBefore = capturedLog().size();
        const Outcome outcome = runTaskToEnd(task);
        if (succeeds) {
            QCOMPARE(outcome.kind, Outcome::None);
            QCOMPARE(readFile(path(QStringLiteral("private"))), QByteArray("private data"));
        } else {
            QCOMPARE(outcome.kind, Outcome::Authentication);
            QCOMPARE(outcome.authType, AuthenticationRequiredException::Server);
            QCOMPARE(outcome.message, QStringLiteral("Repository at 127.0.0.1"));
            QCOMPARE(outcome.item.source(), item.source());
            // The offered, empty authenticator goes back for the caller to fill.
            const QAuthenticator offered = outcome.item.value(AuthenticatorRole).value<QAuthenticator>();
            // The realm comes from the server's challenge, so a caller can show it when it asks
            // for a login. If the item had no login, the user name in it is still empty.
            QCOMPARE(offered.realm(), QStringLiteral("Repository"));
            if (user.isEmpty())
                QVERIFY(offered.user().isEmpty());
            // At most one request without the login and one with it.
            QVERIFY(server.requests().size() <= 2);
        }
        // Neither the plain password nor the Base64 form of user and password, as a Basic
        // Authorization header carries it, may turn up in a line logged during this row.
        for (const QString &line : capturedLog().mid(logBefore)) {
            QVERIFY2(!line.contains(QString::fromLatin1(password)), qPrintable(line));
            QVERIFY2(!line.contains(QString::fromLatin1(("alice:" + password).toBase64())), qPrintable(line));
        }
    }

    // Once the server accepted a Basic login, the following requests into
    // its protection space carry it at once, in later tasks too: one 401 for
    // nine files. Another folder, another port or another realm's challenge
    // is first asked without it.
    void acceptedLoginIsSentAtOnce()
    {
        const QByteArray password = "s3cret-pass";
        QAtomicInt refusals = 0; // outlives the servers' handlers
        Server server, otherPort;
        QVERIFY(server.start());
        QVERIFY(otherPort.start());
        // Makes a handler for a realm: the right login gets a text that names the path, and any
        // other request is counted in refusals and answered with a 401. The count is thus the
        // number of requests that came without a valid login.
        const auto guarded = [&refusals, password](const QByteArray &realm) {
            return [&refusals, password, realm](const Server::Request &request) {
                if (Server::hasBasicCredentials(request, "authorization", "alice", password))
                    return Server::file(request, "data of " + request.path);
                refusals.fetchAndAddOrdered(1);
                return Server::authenticationRequired(realm);
            };
        };
        for (int i = 0; i < 9; ++i)
            server.route("/repo/file" + QByteArray::number(i), guarded("Repository"));
        server.route("/other/file", guarded("Repository"));
        otherPort.route("/repo/file0", guarded("Repository"));

        QAuthenticator login;
        login.setUser(QStringLiteral("alice"));
        login.setPassword(QString::fromLatin1(password));
        // Runs one task over the URLs and returns how it ended. Each item carries the login, so
        // whether it goes out at once or only after a 401 is up to the downloader. The file from
        // the other port is saved as elsewhere, so that it does not overwrite file0.
        const auto run = [&](const QList<QUrl> &urls) {
            QList<FileTaskItem> items;
            for (const QUrl &url : urls) {
                FileTaskItem item = itemFor(url, path(url.port() == server.port() ? url.fileName()
                                                                                   : QStringLiteral("elsewhere")));
                item.insert(AuthenticatorRole, QVariant::fromValue(login));
                items.append(item);
            }
            DownloadFileTask task(items);
            return runTaskToEnd(task).kind;
        };

        // The first contact costs one refusal: a request without the login, the 401, and then the
        // request that is accepted.
        QCOMPARE(run({ server.url(QStringLiteral("/repo/file0")) }), Outcome::None);
        QCOMPARE(int(refusals), 1);
        // first takes the values 1 and 5, so files 1 to 4 and 5 to 8 go in two further tasks. The
        // count of refusals must stay at 1 through both.
        for (int first = 1; first < 9; first += 4) {
            QList<QUrl> batch;
            for (int i = first; i < first + 4; ++i)
                batch.append(server.url(QStringLiteral("/repo/file%1").arg(i)));
            QCOMPARE(run(batch), Outcome::None);
        }
        QCOMPARE(int(refusals), 1);
        QCOMPARE(readFile(path(QStringLiteral("file8"))), QByteArray("data of /repo/file8"));
        // file0 is left out because its first request is the one that went without the login.
        for (const Server::Request &request : server.requests()) {
            if (request.path != "/repo/file0")
                QVERIFY2(!request.header("authorization").isEmpty(), request.path.constData());
        }

        // Outside the accepted space the login waits for the server's question.
        QCOMPARE(run({ server.url(QStringLiteral("/other/file")) }), Outcome::None);
        QCOMPARE(int(refusals), 2);
        QCOMPARE(run({ otherPort.url(QStringLiteral("/repo/file0")) }), Outcome::None);
        QCOMPARE(int(refusals), 3);
        // The same path and realm on another port is a different server, so its first request must
        // not carry the login.
        QVERIFY(otherPort.requests().first().header("authorization").isEmpty());
    }

    // Credentials given for one origin are not offered to another one that
    // a redirect leads to.
    void credentialsStayWithTheirOrigin()
    {
        Server origin, other;
        QVERIFY(origin.start());
        QVERIFY(other.start());
        other.route("/file", [](const Server::Request &request) {
            // If the login did arrive here, the file would be served and the run would end without
            // the exception expected below.
            if (!request.header("authorization").isEmpty())
                return Server::file(request, "leaked");
            return Server::authenticationRequired("Other");
        });
        const QByteArray target = other.url(QStringLiteral("/file")).toEncoded();
        origin.route("/start", [target](const Server::Request &) { return Server::redirect(target); });

        FileTaskItem item = itemFor(origin.url(QStringLiteral("/start")), path(QStringLiteral("origin")));
        QAuthenticator authenticator;
        authenticator.setUser(QStringLiteral("alice"));
        authenticator.setPassword(QStringLiteral("pw"));
        item.insert(AuthenticatorRole, QVariant::fromValue(authenticator));
        DownloadFileTask task({ item });
        const Outcome outcome = runTaskToEnd(task);
        QCOMPARE(outcome.kind, Outcome::Authentication);
        // The message names the realm of the second server, so the challenge that ended the run
        // came from behind the redirect.
        QCOMPARE(outcome.message, QStringLiteral("Other at 127.0.0.1"));
        for (const Server::Request &request : other.requests())
            QVERIFY(request.header("authorization").isEmpty());
    }

    void proxyAuthentication()
    {
        Server proxy;
        QVERIFY(proxy.start());
        proxy.route("/file", [](const Server::Request &request) {
            if (Server::hasBasicCredentials(request, "proxy-authorization", "bob", "proxy-pw"))
                return Server::file(request, "through the proxy");
            return Server::proxyAuthenticationRequired("Proxy");
        });
        // The request is meant to be answered by the test server acting as the proxy; nothing has
        // to listen on port 1 itself.
        const QUrl url(QStringLiteral("http://127.0.0.1:1/file"));

        DownloadFileTask refused({ itemFor(url, path(QStringLiteral("proxied"))) });
        refused.setProxyFactory(new FixedProxyFactory(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port())));
        Outcome outcome = runTaskToEnd(refused);
        QCOMPARE(outcome.kind, Outcome::Authentication);
        QCOMPARE(outcome.authType, AuthenticationRequiredException::Proxy);
        QCOMPARE(outcome.message, QStringLiteral("Proxy requires authentication."));
        QCOMPARE(outcome.proxy.hostName(), QStringLiteral("127.0.0.1"));
        QCOMPARE(outcome.proxy.port(), proxy.port());
        QVERIFY(!proxy.requests().isEmpty());
        // A proxy receives the absolute URL in the request line, where the origin server would see
        // /file alone. This shows that the request really went out as a proxy request.
        QCOMPARE(proxy.requests().first().target, QByteArray("http://127.0.0.1:1/file"));

        DownloadFileTask accepted({ itemFor(url, path(QStringLiteral("proxied"))) });
        // Here the proxy object brings its own login, which has to answer the proxy's challenge
        // without an exception.
        accepted.setProxyFactory(new FixedProxyFactory(QNetworkProxy(QNetworkProxy::HttpProxy,
            QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("bob"), QStringLiteral("proxy-pw"))));
        outcome = runTaskToEnd(accepted);
        QCOMPARE(outcome.kind, Outcome::None);
        QCOMPARE(readFile(path(QStringLiteral("proxied"))), QByteArray("through the proxy"));
    }

    void tls()
    {
        Server server(Server::Https);
        if (!server.start())
            QSKIP(qPrintable(server.errorString()));
        server.serveFile("/secure", "over tls");
        const QUrl url = server.url(QStringLiteral("/secure"));

        // Not trusted: the errors are logged and never ignored.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SSL error: ")));
        DownloadFileTask untrusted({ itemFor(url, path(QStringLiteral("secure"))) });
        Outcome outcome = runTaskToEnd(untrusted);
        QCOMPARE(outcome.kind, Outcome::Task);
        QVERIFY2(outcome.message.startsWith(QStringLiteral("Network error while downloading '%1': ")
                                            .arg(url.toString())), qPrintable(outcome.message));

        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = saved;
        // The same URL that has just failed must succeed once the server's certificate counts as
        // an authority. The default configuration has to be in place before the second task runs.
        trusting.addCaCertificate(server.certificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
        const auto restore = qScopeGuard([saved] { QSslConfiguration::setDefaultConfiguration(saved); });
        DownloadFileTask trusted({ itemFor(url, path(QStringLiteral("secure"))) });
        outcome = runTaskToEnd(trusted);
        QCOMPARE(outcome.kind, Outcome::None);
        QCOMPARE(readFile(path(QStringLiteral("secure"))), QByteArray("over tls"));
    }

    void cancelEndsTheRun_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("one file") << 1 << QString();
        // Shared by several downloaders, each of which must stop.
        QTest::newRow("batch of checksum files") << 60 << QStringLiteral(".sha1");
    }
    void cancelEndsTheRun()
    {
        QFETCH(int, files);
        QFETCH(QString, suffix);
        Server server;
        QVERIFY(server.start());
        QList<FileTaskItem> items;
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("/slow%1%2").arg(i).arg(suffix);
            server.route(name.toLatin1(), [](const Server::Request &request) {
                Server::Response response = Server::file(request, randomBytes(10000));
                // Each answer stops after 20 of its 10000 bytes, so no file can complete and the
                // run can end only through the cancel.
                response.stallAfter = 20;
                return response;
            });
            items.append(itemFor(server.url(name), path(name.mid(1))));
        }
        // As many requests as the run makes at once reach the server: each
        // downloader's own number, within the network manager's six
        // connections to one host.
        const qsizetype each = qMin<qsizetype>(Downloader::requestsEachFor(items), 6);
        // One file gives one request. With 60 files, eight downloaders of six requests each would
        // make 48; fewer downloaders make the number smaller, so it is computed and not written
        // down.
        const qsizetype atOnce = qMin<qsizetype>(files, Downloader::downloadersFor(items) * each);
        DownloadFileTask task(items);
        QFuture<FileTaskResult> future = runTask<FileTaskResult>(&task);
        // A failed check still ends the run, so that nothing waits for it.
        const auto end = qScopeGuard([&future] {
            future.cancel();
            future.waitForFinished();
        });
        QTRY_VERIFY2(server.requests().size() >= atOnce,
                     qPrintable(QStringLiteral("%1 of %2 requests").arg(server.requests().size()).arg(atOnce)));
        future.cancel();
        // Five seconds are far less than the default 30 s without data, so the end has to come
        // from the cancel and not from a deadline.
        QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 5000);
        QVERIFY(future.isCanceled());
    }

    // A batch of small files (checksum files) is shared by up to eight
    // downloaders, one of archives that declare large sizes by up to three;
    // a few files, or files of unknown size, stay with one.
    void batchesShared_data()
    {
        QTest::addColumn<int>("checksumFiles");
        QTest::addColumn<int>("otherFiles");
        // The other files' declared size; 0 declares none.
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<bool>("shared");
        QTest::newRow("60 checksum files") << 60 << 0 << qint64(0) << true;
        QTest::newRow("5 checksum files") << 5 << 0 << qint64(0) << false;
        QTest::newRow("60 archives of 1 MiB") << 0 << 60 << qint64(1 << 20) << true;
        QTest::newRow("3 archives of 1 MiB") << 0 << 3 << qint64(1 << 20) << false;
        // In all this is 60 times 128 KiB, or 7.5 MiB, which is more than the 24 archives of
        // sharedBatchOfArchives declare together, about 7.0 MiB. The total alone thus does not
        // decide whether a batch is shared.
        QTest::newRow("60 archives of 128 KiB") << 0 << 60 << qint64(1 << 17) << false;
        QTest::newRow("60 files of unknown size") << 0 << 60 << qint64(0) << false;
        // A single archive among checksum files is enough to keep the batch with one downloader,
        // although the 59 checksum files and the archive's declared size would each point to
        // sharing.
        QTest::newRow("59 checksum files and an archive") << 59 << 1 << qint64(1 << 20) << false;
    }
    void batchesShared()
    {
        QFETCH(int, checksumFiles);
        QFETCH(int, otherFiles);
        QFETCH(qint64, declared);
        QFETCH(bool, shared);
        if (QThread::idealThreadCount() < 2)
            QSKIP("one core: every batch has one downloader");
        QList<FileTaskItem> items;
        for (int i = 0; i < checksumFiles; ++i)
            items.append(FileTaskItem(QStringLiteral("http://127.0.0.1:1/a%1.7z.sha1").arg(i), QString()));
        for (int i = 0; i < otherFiles; ++i) {
            FileTaskItem item(QStringLiteral("http://127.0.0.1:1/b%1.7z").arg(i), QString());
            if (declared > 0)
                item.insert(MaximumSizeRole, quint64(declared));
            items.append(item);
        }
        // Only the decision is tested: no task is run, so nothing is requested from the URLs.
        QCOMPARE(Downloader::downloadersFor(items) > 1, shared);
    }

private:
    // Runs a batch that several downloaders share and checks what every
    // such run gives: each file once with its body and a byte count that only
    // grows to the batch's size; check looks at each result besides.
    static void runSharedBatch(const QList<FileTaskItem> &items, const QHash<QString, QByteArray> &bodies,
                               quint64 total,
                               const std::function<void(const FileTaskResult &, const QByteArray &)> &check)
    {
        if (QThread::idealThreadCount() > 1)
            QVERIFY(Downloader::downloadersFor(items) > 1);
        DownloadFileTask task(items);
        // Needed for the checks of progressChanged at the end, which compare byte counts with the
        // size of the batch.
        task.setProgressValueInBytes(true);
        QSignalSpy downloaded(&task, &DownloadFileTask::fileDownloaded);
        QSignalSpy progress(&task, &DownloadFileTask::progressChanged);
        const Outcome outcome = runTaskToEnd(task);
        QCOMPARE(outcome.kind, Outcome::None);
        QCOMPARE(outcome.results.size(), items.size());
        QSet<QString> targets;
        for (const FileTaskResult &result : outcome.results) {
            targets.insert(result.target());
            const QByteArray body = bodies.value(result.target());
            QVERIFY(readFile(result.target()) == body);
            check(result, body);
            // A failed QCOMPARE inside check returns from check alone. Without this test the loop
            // would go on and report the remaining files as well.
            if (QTest::currentTestFailed())
                return;
        }
        // As many distinct targets as items, with as many results, means that no file came twice
        // and none was left out.
        QCOMPARE(targets.size(), items.size());
        QTRY_COMPARE(downloaded.size(), items.size());
        QTRY_VERIFY(!progress.isEmpty());
        quint64 last = 0;
        for (const QList<QVariant> &arguments : progress) {
            // The count is fed by several downloaders at once. A smaller number after a larger one
            // would mean that their shares were added up or delivered out of order.
            QVERIFY(arguments.at(0).toULongLong() >= last);
            last = arguments.at(0).toULongLong();
        }
        QTRY_COMPARE(progress.last().at(0).toULongLong(), total);
    }

private Q_SLOTS:
    // What one downloader does for a batch, the downloaders sharing one do:
    // every file once and complete, redirects followed, logins answered, and
    // one byte count that only grows to the batch's size.
    void sharedBatchOfChecksumFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain") << QStringLiteral("plain");
        QTest::newRow("redirected") << QStringLiteral("redirected");
        QTest::newRow("login") << QStringLiteral("login");
    }
    void sharedBatchOfChecksumFiles()
    {
        QFETCH(QString, kind);
        const int count = 60;
        const QByteArray password = "batch-pass";
        Server server;
        QVERIFY(server.start());
        QList<FileTaskItem> items;
        QHash<QString, QByteArray> bodies; // by target
        quint64 total = 0;
        for (int i = 0; i < count; ++i) {
            const QByteArray name = "/sum" + QByteArray::number(i) + ".sha1";
            // Sizes differ, so that the downloaders finish at different times.
            const QByteArray body = sha1(QByteArray::number(i)).toHex().repeated(1 + i % 7);
            // Bodies run from 40 bytes at i = 0 to 280 at i = 6 and start over at i = 7. Their sum
            // is the value the byte count has to end at.
            total += quint64(body.size());
            if (kind == QLatin1String("redirected")) {
                // The item's URL answers with a redirect and the body lies under /moved. Only the
                // bodies are in total, so following a redirect must not count anything twice.
                server.route(name, [name](const Server::Request &) { return Server::redirect("/moved" + name); });
                server.serveFile("/moved" + name, body);
            } else if (kind == QLatin1String("login")) {
                // Each path asks for the login by itself and each item carries it, so the
                // downloaders have to answer challenges independently of each other without ending
                // the run.
                server.route(name, [body, password](const Server::Request &request) {
                    if (Server::hasBasicCredentials(request, "authorization", "alice", password))
                        return Server::file(request, body);
                    return Server::authenticationRequired("Sums");
                });
            } else {
                server.serveFile(name, body);
            }
            FileTaskItem item = itemFor(server.url(QString::fromLatin1(name)),
                                        path(kind + QString::fromLatin1(name).mid(1)));
            if (kind == QLatin1String("login")) {
                QAuthenticator authenticator;
                authenticator.setUser(QStringLiteral("alice"));
                authenticator.setPassword(QString::fromLatin1(password));
                item.insert(AuthenticatorRole, QVariant::fromValue(authenticator));
            }
            // The key is the item's target, because runSharedBatch looks the body up by the target
            // of the result.
            bodies.insert(item.value(TargetRole).toString(), body);
            items.append(item);
        }
        runSharedBatch(items, bodies, total, [](const FileTaskResult &result, const QByteArray &body) {
            // A checksum file's text is what its archive is checked against.
            const FileTaskItem item = result.value(TaskItemRole).value<FileTaskItem>();
            QCOMPARE(item.value(ChecksumRole).toByteArray(), body);
        });
        // A failed check leaves only runSharedBatch, so the caller has to stop by itself.
        if (QTest::currentTestFailed())
            return;
        // The item's own URL must have been asked in each kind, also where the body came from
        // /moved.
        for (int i = 0; i < count; ++i)
            QCOMPARE(server.requests("/sum" + QByteArray::number(i) + ".sha1").isEmpty(), false);
    }

    // Archives shared by several downloaders arrive whole and hashed, a
    // transfer cut short resumes where it broke, and the byte count only
    // grows to the batch's size.
    void sharedBatchOfArchives_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain") << QStringLiteral("plain");
        QTest::newRow("cut short") << QStringLiteral("cut");
        QTest::newRow("redirected") << QStringLiteral("redirected");
    }
    void sharedBatchOfArchives()
    {
        QFETCH(QString, kind);
        const int count = 24;
        Server server;
        QVERIFY(server.start());
        QList<FileTaskItem> items;
        QHash<QString, QByteArray> bodies; // by target
        quint64 total = 0;
        for (int i = 0; i < count; ++i) {
            const QByteArray name = "/archive" + QByteArray::number(i) + ".7z";
            // Sizes grow in steps of 7919 from 150000 to 150000 + 23 * 7919 = 332137 bytes, so no
            // two archives have the same length and they do not finish together.
            QByteArray body(150000 + 7919 * i, Qt::Uninitialized);
            // Byte b of archive i is (b * 31 + i) % 251. At the same offset no two archives agree,
            // so a piece written to the wrong file shows in the comparison.
            for (qsizetype b = 0; b < body.size(); ++b)
                body[b] = char((b * 31 + i) % 251);
            total += quint64(body.size());
            if (kind == QLatin1String("redirected")) {
                server.route(name, [name](const Server::Request &) { return Server::redirect("/moved" + name); });
                server.serveFile("/moved" + name, body);
            } else if (kind == QLatin1String("cut") && i % 5 == 0) {
                // Archives 0, 5, 10, 15 and 20 are cut at half on their first request and served
                // in full range afterwards. The counter is shared, so that it keeps its value when
                // the handler is copied.
                auto asked = std::make_shared<int>(0);
                server.route(name, [body, asked](const Server::Request &request) {
                    Server::Response response = Server::file(request, body);
                    if ((*asked)++ == 0)
                        response.dropAfter = body.size() / 2;
                    return response;
                });
            } else {
                server.serveFile(name, body);
            }
            FileTaskItem item = itemFor(server.url(QString::fromLatin1(name)),
                                        path(kind + QString::fromLatin1(name).mid(1)));
            // As the archive download job declares it, with its margin.
            item.insert(MaximumSizeRole, quint64(body.size() + 65536));
            bodies.insert(item.value(TargetRole).toString(), body);
            items.append(item);
        }
        runSharedBatch(items, bodies, total, [](const FileTaskResult &result, const QByteArray &body) {
            QCOMPARE(result.value(ChecksumRole).toByteArray(), sha1(body));
        });
        if (QTest::currentTestFailed())
            return;
        if (kind == QLatin1String("cut")) {
            // The network layer itself may send the first request once more
            // when the connection closes under it; the downloader asks once,
            // for the rest.
            const QList<Server::Request> asked = server.requests("/archive0.7z");
            QVERIFY2(asked.size() == 2 || asked.size() == 3, qPrintable(QString::number(asked.size())));
            for (qsizetype i = 0; i + 1 < asked.size(); ++i)
                QCOMPARE(asked.at(i).header("range"), QByteArray());
            // Archive 0 has 150000 bytes and breaks off at half, so the rest starts at byte 75000.
            // The requests before the last one carry no range.
            QCOMPARE(asked.last().header("range"), QByteArray("bytes=75000-"));
        }
    }

    // Held, no downloader of a shared batch completes a file or asks for
    // another; let go, they all go on.
    void sharedBatchIsHeld()
    {
        // Many files, each answered only after 200 ms, keep the run busy long enough for the hold
        // to fall into the middle of it.
        const int count = 120;
        Server server;
        QVERIFY(server.start());
        QList<FileTaskItem> items;
        for (int i = 0; i < count; ++i) {
            const QByteArray name = "/held" + QByteArray::number(i) + ".sha1";
            routePaused(server, name, QByteArray(40, 'a'), 200);
            items.append(itemFor(server.url(QString::fromLatin1(name)), path(QString::fromLatin1(name.mid(1)))));
        }
        DownloadFileTask task(items);
        QFuture<FileTaskResult> future = runTask<FileTaskResult>(&task);
        // Waits for a first result, so that the hold meets downloads under way and not a run that
        // has yet to start.
        QTRY_VERIFY(future.resultCount() >= 1);
        future.setSuspended(true);
        // Answers on their way when the hold began may still be counted.
        QTest::qWait(300);
        const int held = future.resultCount();
        const qsizetype asked = server.requests().size();
        // If the whole batch were through by now, the hold would have nothing to stop and the two
        // comparisons below would prove nothing.
        QVERIFY2(held < count, qPrintable(QString::number(held)));
        // Twice the pause of an answer: a downloader that went on in spite of the hold would
        // complete a file or send a request in this time.
        QTest::qWait(400);
        QCOMPARE(future.resultCount(), held);
        QCOMPARE(server.requests().size(), asked);
        // The held run must lose nothing: after the release the full number of files arrives, each
        // with its content.
        future.setSuspended(false);
        const Outcome outcome = collect(future);
        QCOMPARE(outcome.kind, Outcome::None);
        QCOMPARE(outcome.results.size(), count);
        for (const FileTaskResult &result : outcome.results)
            QCOMPARE(readFile(result.target()), QByteArray(40, 'a'));
    }

    // -- recovery, on a downloader driven here with a short deadline

    void defaults()
    {
        Downloader downloader;
        // In milliseconds. Several cases below rely on this value: their own waits are shorter, so
        // that a retry driven by the deadline would come too late.
        QCOMPARE(downloader.deadlineTimeout(), 30000);
        QCOMPARE(downloader.maximumStallCount(), 5);
        QVERIFY(!downloader.isDownloadPaused());
        QVERIFY(!downloader.isDownloadResumed());
    }

    void stalledTransferResumes_data()
    {
        QTest::addColumn<bool>("honourRange");
        QTest::addColumn<bool>("announceLength");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QByteArray>("expectedRange");
        // The server honours the range, so bytes 2000 to 4999 are added to what the file already
        // has.
        QTest::newRow("206 appends") << true << true << false << QByteArray("bytes=2000-");
        // The range is asked for, but the answer is a 200 with the whole body. The 2000 bytes
        // already received must be dropped, or the file would come out too long and with a wrong
        // hash.
        QTest::newRow("200 restarts") << false << true << false << QByteArray("bytes=2000-");
        // Without an announced length the second request asks for the file from its start, so no
        // Range header is expected.
        QTest::newRow("unknown size restarts") << true << false << false << QByteArray();
        // Here the server closes the connection after 2000 bytes instead of falling silent.
        QTest::newRow("dropped connection") << true << true << true << QByteArray("bytes=2000-");
    }
    void stalledTransferResumes()
    {
        QFETCH(bool, honourRange);
        QFETCH(bool, announceLength);
        QFETCH(bool, drop);
        QFETCH(QByteArray, expectedRange);

        Server server;
        QVERIFY(server.start());
        const QByteArray body = randomBytes(5000);
        // Shared by the copies of the handler, and atomic because requests may be handled on
        // another thread than the test's.
        auto attempts = std::make_shared<std::atomic<int>>(0);
        server.route("/big", [=](const Server::Request &request) {
            Server::Response response = Server::file(request, body, honourRange);
            response.announceLength = announceLength;
            // Disturbs the first request alone: 1000 bytes, a pause of 100 ms, 1000 more, and then
            // the stop. The next request therefore has 2000 bytes to build on.
            if ((*attempts)++ == 0) {
                // A pause first, so that the client reports progress with the
                // announced size before the transfer stops.
                response.pauseAfter = 1000;
                response.pauseMs = 100;
                if (drop)
                    response.dropAfter = 2000;
                else
                    response.stallAfter = 2000;
            }
            return response;
        });
        server.serveFile("/done", "finished early");

        DirectRun run;
        // One second without data counts as a stall here, which keeps the case short compared with
        // the default of 30 s.
        run.downloader.setDownloadDeadlineTimeout(1000);
        run.start({ itemFor(server.url(QStringLiteral("/big")), path(QStringLiteral("big"))),
                    itemFor(server.url(QStringLiteral("/done")), path(QStringLiteral("done"))) });
        const Outcome outcome = run.wait();
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.kind, Outcome::None);
        QCOMPARE(outcome.results.size(), 2);
        QCOMPARE(readFile(path(QStringLiteral("big"))), body);
        for (const FileTaskResult &result : outcome.results) {
            if (result.target() == path(QStringLiteral("big")))
                QCOMPARE(result.value(ChecksumRole).toByteArray(), sha1(body));
        }
        // A loaded machine may need more than one retry; the first says it.
        const QList<Server::Request> requests = server.requests("/big");
        QVERIFY(requests.size() >= 2);
        QCOMPARE(requests.at(1).header("range"), expectedRange);
        // The finished transfer is not requested again.
        QCOMPARE(server.requests("/done").size(), 1);
        // Stays true after the run, so it tells afterwards that a transfer was taken up again.
        QVERIFY(run.downloader.isDownloadResumed());
    }

    void networkLossPausesAndResumes()
    {
        Server server;
        QVERIFY(server.start());
        const QByteArray body = randomBytes(8000);
        auto attempts = std::make_shared<std::atomic<int>>(0);
        server.route("/big", [=](const Server::Request &request) {
            Server::Response response = Server::file(request, body);
            if ((*attempts)++ == 0) {
                response.pauseAfter = 1000;
                response.pauseMs = 150;
                response.stallAfter = 3000;
            }
            return response;
        });
        server.serveFile("/done", "done");

        DirectRun run;
        // Shorter than the wait during the pause below, so a deadline that kept running would be
        // noticed.
        run.downloader.setDownloadDeadlineTimeout(2000);
        QSignalSpy disconnected(&run.downloader, &Downloader::networkDisconnected);
        QSignalSpy progress(&run.downloader, &Downloader::progressChanged);
        run.start({ itemFor(server.url(QStringLiteral("/big")), path(QStringLiteral("paused"))),
                    itemFor(server.url(QStringLiteral("/done")), path(QStringLiteral("done2"))) }, true);
        // 3000 bytes of /big and the 4 bytes of /done make 3004. At this point the large transfer
        // has reached its stall and the small file is in, so the loss hits one open and one
        // finished transfer.
        QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toULongLong() >= 3004);

        // The slot is called directly, so the real network state of the machine does not matter.
        // The signal is expected at once, without an event loop in between.
        run.downloader.onReachabilityChanged(QNetworkInformation::Reachability::Disconnected);
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(run.downloader.isDownloadPaused());
        // Paused: no deadline runs, so nothing is requested again.
        QTest::qWait(2500);
        // The 2500 ms are longer than the deadline of 2000 ms, so a deadline still running would
        // have caused a second request by now.
        QCOMPARE(server.requests("/big").size(), 1);

        // Raised before the connection returns, so that a slow machine does not take the resumed
        // transfer for another stall and send a third request.
        run.downloader.setDownloadDeadlineTimeout(10000);
        run.downloader.onReachabilityChanged(QNetworkInformation::Reachability::Online);
        const Outcome outcome = run.wait();
        QCOMPARE(outcome.kind, Outcome::None);
        QCOMPARE(readFile(path(QStringLiteral("paused"))), body);
        QCOMPARE(server.requests("/big").size(), 2);
        // The resumed request starts where the file stood at the loss, after the 3000 bytes of the
        // first answer.
        QCOMPARE(server.requests("/big").at(1).header("range"), QByteArray("bytes=3000-"));
        QCOMPARE(server.requests("/done").size(), 1);

        // Online again without a loss in between does nothing.
        run.downloader.onReachabilityChanged(QNetworkInformation::Reachability::Online);
        // Two requests for /big and one for /done, as before the repeated signal.
        QCOMPARE(server.requests().size(), 3);
    }

    // A server that refuses a request while it serves another of ours gets
    // one at a time from then on; the refused file goes again once the
    // other has ended and the wait the server asked for is over, a wait no
    // longer than the run's bound.
    void busyServerIsAskedAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter"); // empty: none
        QTest::addColumn<int>("boundMs");            // the run's longest wait
        QTest::addColumn<int>("leastWaitMs");        // from the refusal to the next request
        QTest::newRow("503") << 503 << QByteArray() << 30000 << 0;
        QTest::newRow("429, Retry-After 1") << 429 << QByteArray("1") << 30000 << 1000;
        // An HTTP date two seconds on, made when the case starts.
        QTest::newRow("Retry-After as a date") << 503 << QByteArray("date") << 30000 << 1000;
        // The server asks for 3600 s, but the run's bound cuts the wait to 500 ms, so the next
        // request comes after half a second instead of an hour.
        QTest::newRow("Retry-After an hour, bounded") << 503 << QByteArray("3600") << 500 << 500;
    }
    void busyServerIsAskedAgain()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, boundMs);
        QFETCH(int, leastWaitMs);
        if (retryAfter == "date") {
            // The C locale gives the English day and month names an HTTP date needs, whatever the
            // system's language. The format has whole seconds, so up to one of the two added
            // seconds is lost; the row therefore expects a wait of at least 1000 ms.
            retryAfter = QLocale::c().toString(QDateTime::currentDateTimeUtc().addSecs(2),
                                               QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
        }

        Server server;
        QVERIFY(server.start());
        const QByteArray held = randomBytes(20000), refused = randomBytes(30000);
        // When each request came, by path, in ms since the start.
        struct Arrivals
        {
            // Guards times, to which the handlers add an entry for each request and which the test
            // reads at the end.
            QMutex mutex;
            QElapsedTimer clock;
            QHash<QByteArray, QList<qint64>> times;
        };
        auto arrivals = std::make_shared<Arrivals>();
        arrivals->clock.start();
        const auto note = [arrivals](const QByteArray &path) {
            QMutexLocker lock(&arrivals->mutex);
            arrivals->times[path].append(arrivals->clock.elapsed());
        };
        // Busy with this one for a while after its headers.
        server.route("/held", [=](const Server::Request &request) {
            note(request.path);
            Server::Response response = Server::file(request, held);
            response.pauseAfter = 0;
            response.pauseMs = 400;
            return response;
        });
        server.route("/refused", [=](const Server::Request &request) {
            // Has to come before the lock in the next line: note() takes the same mutex itself,
            // and locking it twice in one thread would hang.
            note(request.path);
            QMutexLocker lock(&arrivals->mutex);
            // The request just noted is already in the list, so size 1 means the first request,
            // which is refused; from the second on the file is served.
            if (arrivals->times.value(request.path).size() > 1)
                return Server::file(request, refused);
            Server::Response response = Server::status(status, "busy");
            if (!retryAfter.isEmpty())
                response.headers.append(qMakePair(QByteArray("Retry-After"), retryAfter));
            return response;
        });

        DirectRun run;
        run.downloader.setMaximumRetryWait(boundMs);
        const QUrl url = server.url(QStringLiteral("/refused"));
        run.start({ itemFor(server.url(QStringLiteral("/held")), path(QStringLiteral("held"))),
                    itemFor(url, path(QStringLiteral("refused"))) });
        const Outcome outcome = run.wait();
        QVERIFY(!outcome.timedOut);
        QVERIFY2(outcome.kind == Outcome::None, qPrintable(outcome.message));
        QCOMPARE(outcome.results.size(), 2);
        QVERIFY(readFile(path(QStringLiteral("held"))) == held);
        QVERIFY(readFile(path(QStringLiteral("refused"))) == refused);
        // The refusal leaves a limit of one request for this host. It is kept in the process-wide
        // instance, which is why init() clears it before the next case.
        QCOMPARE(HostRequestLimits::instance().limit(url), 1);

        QMutexLocker lock(&arrivals->mutex);
        const QList<qint64> tries = arrivals->times.value("/refused");
        // One refused request and one that was served. The transfer of /held went on undisturbed,
        // as it was asked for only once.
        QCOMPARE(tries.size(), 2);
        QCOMPARE(arrivals->times.value("/held").size(), 1);
        // Not before the other request had its answer, nor before the wait.
        QVERIFY2(tries.at(1) >= arrivals->times.value("/held").first() + 400,
                 qPrintable(QStringLiteral("%1 ms").arg(tries.at(1))));
        // Measured at the server between the two arrivals, so it includes the wait as well as the
        // time the answer needed.
        QVERIFY2(tries.at(1) - tries.at(0) >= leastWaitMs,
                 qPrintable(QStringLiteral("%1 ms").arg(tries.at(1) - tries.at(0))));
    }

    // A refused file whose wait ends while the run is held is not asked for
    // until the run is let go.
    void refusedFileWaitsForTheHold()
    {
        Server server;
        QVERIFY(server.start());
        const QByteArray refused = randomBytes(30000);
        routePaused(server, "/first", randomBytes(20000), 200);
        server.route("/refused", [&server, refused](const Server::Request &request) {
            // The list already contains the request being answered, so the first one is refused
            // and the second gets the file.
            if (server.requests("/refused").size() > 1)
                return Server::file(request, refused);
            Server::Response response = Server::status(503, "busy");
            // Three seconds: the run is held below long before the wait ends.
            response.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("3")));
            return response;
        });
        DownloadFileTask task({ itemFor(server.url(QStringLiteral("/first")), path(QStringLiteral("first"))),
                                itemFor(server.url(QStringLiteral("/refused")), path(QStringLiteral("refused"))) });
        QFuture<FileTaskResult> future = runTask<FileTaskResult>(&task);
        const auto end = qScopeGuard([&future] {
            future.cancel();
            future.waitForFinished();
        });
        // The first file is in, the refused one waits out its seconds.
        QTRY_VERIFY(future.resultCount() >= 1);
        // The first file is there after roughly 200 ms, so the hold begins well inside the three
        // seconds of the refused one.
        future.setSuspended(true);
        QCOMPARE(server.requests("/refused").size(), 1);
        // Longer than the three seconds of Retry-After, so the wait runs out during the hold. A
        // second request now would mean that the retry does not respect the hold.
        QTest::qWait(3500);
        QCOMPARE(server.requests("/refused").size(), 1);
        future.setSuspended(false);
        const Outcome outcome = collect(future);
        QVERIFY2(outcome.kind == Outcome::None, qPrintable(outcome.message));
        QCOMPARE(outcome.results.size(), 2);
        QCOMPARE(server.requests("/refused").size(), 2);
        QVERIFY(readFile(path(QStringLiteral("refused"))) == refused);
    }

    // A refusal of the only request at a server ends the run, as any other
    // answer of the server's does; nothing of the page reaches the file.
    void refusalOfTheOnlyRequest_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("503") << 503;
        QTest::newRow("429") << 429;
    }
    void refusalOfTheOnlyRequest()
    {
        QFETCH(int, status);
        Server server;
        QVERIFY(server.start());
        server.route("/alone.7z", [status](const Server::Request &) {
            Server::Response response = Server::status(status, "busy");
            response.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
            return response;
        });
        const QUrl url = server.url(QStringLiteral("/alone.7z"));
        const QString target = path(QStringLiteral("alone%1").arg(status));
        DownloadFileTask task({ itemFor(url, target) });
        const Outcome outcome = runTaskToEnd(task);
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.kind, Outcome::Task);
        QVERIFY2(outcome.message.startsWith(QStringLiteral("Network error while downloading '%1': ")
                                            .arg(url.toString())), qPrintable(outcome.message));
        // With no other request of the run at this server, the refusal is final: Retry-After does
        // not bring a second try.
        QCOMPARE(server.requests("/alone.7z").size(), 1);
        // The text busy is the body of the error page; it must not be stored as if it were the
        // content of the archive.
        QVERIFY(!readFile(target).contains("busy"));
        // A refusal of a lone request says nothing about parallel ones, so no limit is learnt for
        // the host.
        QCOMPARE(HostRequestLimits::instance().limit(url), HostRequestLimits::Unbounded);
    }

    // A server that stalls on every request gets a bounded number of them,
    // each resuming where the file stands, and then the run fails by name.
    void stallsAreBounded_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<qint64>("stallAfter");
        QTest::addColumn<bool>("resumes");
        // Three answers of 2000 bytes each stay far below the 50000 of the body, so the file
        // cannot complete before the limit of three stalls is reached.
        QTest::newRow("archive stalls mid-body") << QByteArray("/repo/a/1.0content.7z") << qint64(2000) << true;
        QTest::newRow("Updates.xml stalls") << QByteArray("/repo/Updates.xml") << qint64(100) << true;
        // Headers come, but no byte of the body, so the file stands at 0 and the next request
        // carries no Range.
        QTest::newRow("nothing of the body") << QByteArray("/repo/b/1.0content.7z") << qint64(0) << false;
    }
    void stallsAreBounded()
    {
        QFETCH(QByteArray, path);
        QFETCH(qint64, stallAfter);
        QFETCH(bool, resumes);

        Server server;
        QVERIFY(server.start());
        const QByteArray body = randomBytes(50000);
        auto offset = std::make_shared<std::atomic<qint64>>(0);
        server.route(path, [=](const Server::Request &request) {
            Server::Response response = Server::file(request, body);
            // Each answer stalls a little further on.
            response.stallAfter = stallAfter == 0 ? 0 : qMin<qint64>(
                response.body.size(), stallAfter);
            *offset += response.stallAfter;
            return response;
        });

        DirectRun run;
        run.downloader.setDownloadDeadlineTimeout(300);
        // Three stalls of 300 ms each end the run after about a second. The same two numbers
        // appear in the expected message, as 0.3 seconds and 3 times.
        run.downloader.setMaximumStalls(3);
        const QUrl url = server.url(QString::fromLatin1(path));
        // Names the target after the data row, with underscores for blanks, so that another row's
        // file cannot disturb the check that the target is gone. The this pointer is needed
        // because the fetched variable path hides the member function of that name.
        const QString target = this->path(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        run.start({ itemFor(url, target) });
        const Outcome outcome = run.wait(15000);
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.kind, Outcome::Task);
        QCOMPARE(outcome.message, QStringLiteral("Download of \"%1\" failed: no data arrived within "
                                                 "0.3 seconds, 3 times.").arg(url.toString()));
        const QList<Server::Request> requests = server.requests(path);
        QCOMPARE(requests.size(), 3);
        if (resumes) {
            // Each answer adds stallAfter bytes, so the requests start at 0, 2000 and 4000 for the
            // archive and at 0, 100 and 200 for Updates.xml.
            QCOMPARE(requests.at(1).header("range"), QByteArray("bytes=") + QByteArray::number(stallAfter) + '-');
            QCOMPARE(requests.at(2).header("range"), QByteArray("bytes=") + QByteArray::number(2 * stallAfter) + '-');
        } else {
            QVERIFY(requests.at(1).header("range").isEmpty());
        }
        // No half file is left as if it were one.
        QVERIFY(!QFileInfo::exists(target));
    }

    // A body larger than its description allows, or larger than any file of
    // its kind can be, stops there.
    void oversizedBodies_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<qint64>("declared"); // MaximumSizeRole; 0 for none
        QTest::addColumn<bool>("announceLength");
        QTest::addColumn<qint64>("bodySize"); // endless up to this size unless announced
        QTest::addColumn<qint64>("limit");

        // The 512 MiB are only the server's own end for the body; the download has to stop as soon
        // as it passes the 41750 declared bytes.
        QTest::newRow("endless archive body") << QByteArray("/a/1.0content.7z") << qint64(41750)
            << false << qint64(512 * 1024 * 1024) << qint64(41750);
        // The announced length of 5000 already exceeds the declared 4000, so the excess can be
        // known from the headers.
        QTest::newRow("announced larger than declared") << QByteArray("/a/1.0content.7z") << qint64(4000)
            << true << qint64(5000) << qint64(4000);
        // The item declares a size here too, but the message is expected to name the fixed bound
        // for checksum files.
        QTest::newRow("endless checksum file") << QByteArray("/a/1.0content.7z.sha1") << qint64(41750)
            << false << qint64(512 * 1024 * 1024) << qint64(Downloader::MaxChecksumFileSize);
        // Nothing is declared, so the bound has to follow from the name Updates.xml.
        QTest::newRow("endless Updates.xml") << QByteArray("/Updates.xml") << qint64(0)
            << false << qint64(512 * 1024 * 1024) << qint64(Downloader::MaxUpdatesXmlSize);
    }
    void oversizedBodies()
    {
        QFETCH(QByteArray, path);
        QFETCH(qint64, declared);
        QFETCH(bool, announceLength);
        QFETCH(qint64, bodySize);
        QFETCH(qint64, limit);

        Server server;
        QVERIFY(server.start());
        server.route(path, [=](const Server::Request &) {
            Server::Response response;
            response.announceLength = announceLength;
            if (announceLength) {
                response.body = randomBytes(bodySize);
            } else {
                // An endless body starts with one character and has no announced length, so the
                // client can find out its size only by counting what arrives.
                response.body = "<";
                response.endlessUpTo = bodySize;
            }
            return response;
        });
        const QUrl url = server.url(QString::fromLatin1(path));
        FileTaskItem item = itemFor(url, this->path(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        if (declared > 0)
            item.insert(MaximumSizeRole, quint64(declared));

        DirectRun run;
        run.start({ item });
        const Outcome outcome = run.wait(30000);
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.kind, Outcome::Task);
        QCOMPARE(outcome.message, QStringLiteral("Download of \"%1\" stopped: it is larger than the %2 "
                                                 "bytes its description allows.").arg(url.toString()).arg(limit));
        // The partial file is removed, and the stop is final: unlike a broken connection, an
        // oversized body is not asked for again.
        QVERIFY(!QFileInfo::exists(item.value(TargetRole).toString()));
        QCOMPARE(server.requests(path).size(), 1);
    }

    // A server that answers a resumed request with an error ends the file;
    // only broken connections are tried again.
    void errorAfterResumeEndsTheFile()
    {
        Server server;
        QVERIFY(server.start());
        const QByteArray body = randomBytes(5000);
        auto attempts = std::make_shared<std::atomic<int>>(0);
        server.route("/gone", [=](const Server::Request &request) {
            if ((*attempts)++ == 0) {
                Server::Response response = Server::file(request, body);
                // The first answer stops after 1000 of 5000 bytes, which makes the downloader ask
                // again after the 200 ms deadline and so meet the 404.
                response.stallAfter = 1000;
                return response;
            }
            return Server::status(404, "gone");
        });
        DirectRun run;
        run.downloader.setDownloadDeadlineTimeout(200);
        const QUrl url = server.url(QStringLiteral("/gone"));
        run.start({ itemFor(url, path(QStringLiteral("gone"))) });
        const Outcome outcome = run.wait();
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.kind, Outcome::Task);
        QVERIFY2(outcome.message.startsWith(QStringLiteral("Network error while downloading '%1': ")
                                            .arg(url.toString())), qPrintable(outcome.message));
        // One request that stalled and one that got the 404; a third would mean that the error was
        // taken for a broken connection.
        QCOMPARE(server.requests().size(), 2);
    }

    // A reset or a body shorter than its Content-Length is known when the
    // reply ends: the rest is asked for at once, with a Range from where the
    // file stands. The deadline keeps its default of 30 s, which the run's
    // wait would not outlast.
    void brokenTransfersResumeAtOnce_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("reset mid-body") << true;
        QTest::newRow("body shorter than announced") << false;
    }
    void brokenTransfersResumeAtOnce()
    {
        QFETCH(bool, reset);
        Server server;
        QVERIFY(server.start());
        // 16384 of 40960 bytes arrive on the first try, so the second request must read
        // bytes=16384-.
        const qint64 brokenAt = 16 * 1024;
        QList<FileTaskItem> items;
        QHash<QString, QByteArray> bodies;
        for (int i = 0; i < 3; ++i) {
            const QByteArray body = randomBytes(40 * 1024);
            const QByteArray route = "/repo/a/1.0." + QByteArray::number(i) + "content.7z";
            auto attempts = std::make_shared<std::atomic<int>>(0);
            server.route(route, [=](const Server::Request &request) {
                Server::Response response = Server::file(request, body);
                // Breaks the first request for each file in one of two ways: resetAfter resets the
                // connection, while dropAfter ends the body early although the Content-Length
                // still says 40960.
                if ((*attempts)++ == 0)
                    (reset ? response.resetAfter : response.dropAfter) = brokenAt;
                return response;
            });
            const QString target = path(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')
                                        + QString::number(i));
            items.append(itemFor(server.url(QString::fromLatin1(route)), target));
            bodies.insert(target, body);
        }

        DirectRun run;
        // The case rests on this value. If the default became shorter than the 20 s the run is
        // given below, a retry after the deadline could pass for an immediate one.
        QCOMPARE(run.downloader.deadlineTimeout(), 30000);
        run.start(items);
        const Outcome outcome = run.wait(20000);
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.kind, Outcome::None);
        QCOMPARE(outcome.results.size(), 3);
        for (const FileTaskResult &result : outcome.results) {
            QCOMPARE(readFile(result.target()), bodies.value(result.target()));
            // The hash has to cover both parts of the file, the one before the break and the one
            // after it.
            QCOMPARE(result.value(ChecksumRole).toByteArray(), sha1(bodies.value(result.target())));
        }
        for (int i = 0; i < 3; ++i) {
            const QByteArray route = "/repo/a/1.0." + QByteArray::number(i) + "content.7z";
            // Compared through rangesAsked, so that a first request repeated by the network layer
            // itself does not count as a retry of the downloader.
            QCOMPARE(rangesAsked(server.requests(route)),
                     QList<QByteArray>({ QByteArray(), "bytes=" + QByteArray::number(brokenAt) + '-' }));
        }
    }

    // The retries after broken connections are counted: a server that breaks
    // every one gets a bounded number of requests. One that breaks and then
    // goes silent still meets the no-data limit.
    void brokenTransfersAreBounded_data()
    {
        QTest::addColumn<bool>("silentAfterBreak");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<QList<QByteArray>>("ranges");
        QTest::addColumn<QString>("reason");
        // Each answer breaks after 1000 bytes, so the requests start at 0, 1000 and 2000, and the
        // third break ends the run. The deadline is left at 30 s to show that it plays no part.
        QTest::newRow("breaks every time") << false << 30000
            << QList<QByteArray>({ QByteArray(), "bytes=1000-", "bytes=2000-" })
            << "the connection broke 3 times.";
        // The first stall of the resumed request asks for the same range again.
        QTest::newRow("breaks, then silent") << true << 300
            << QList<QByteArray>({ QByteArray(), "bytes=1000-" })
            << "no data arrived within 0.3 seconds, 3 times.";
    }
    void brokenTransfersAreBounded()
    {
        QFETCH(bool, silentAfterBreak);
        QFETCH(int, deadlineMs);
        QFETCH(QList<QByteArray>, ranges);
        QFETCH(QString, reason);

        Server server;
        QVERIFY(server.start());
        const QByteArray body = randomBytes(50000);
        auto attempts = std::make_shared<std::atomic<int>>(0);
        server.route("/repo/b/1.0content.7z", [=](const Server::Request &request) {
            Server::Response response = Server::file(request, body);
            // Each broken answer brings 1000 bytes more.
            if ((*attempts)++ == 0 || !silentAfterBreak)
                response.resetAfter = 1000;
            else
                response.stallAfter = 0;
            return response;
        });

        DirectRun run;
        run.downloader.setDownloadDeadlineTimeout(deadlineMs);
        // The one limit covers both rows: three broken connections in the first, three stalls in
        // the second.
        run.downloader.setMaximumStalls(3);
        const QUrl url = server.url(QStringLiteral("/repo/b/1.0content.7z"));
        const QString target = path(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        run.start({ itemFor(url, target) });
        const Outcome outcome = run.wait(15000);
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.kind, Outcome::Task);
        QCOMPARE(outcome.message, QStringLiteral("Download of \"%1\" failed: %2").arg(url.toString(), reason));
        // In the second row the resumed request brings no data, so its repeats ask for 1000-
        // again, and rangesAsked folds them into a single entry.
        QCOMPARE(rangesAsked(server.requests("/repo/b/1.0content.7z")), ranges);
        // After the last failure the partial file is gone, although several kilobytes or fewer had
        // already been received.
        QVERIFY(!QFileInfo::exists(target));
    }
};

// Runs in the child process that writeFailure() starts: a download hits the file size limit, and
// its message goes to standard output for the parent to compare. Returns 0 for a TaskException, 1
// for any other end, 2 when the server does not start and 3 when the limit cannot be set.
static int writeFailureHelper()
{
    TestHttpServer server;
    if (!server.start())
        return 2;
    server.serveFile("/big", randomBytes(200000));
    // Writing past the limit raises SIGXFSZ, which by default kills the process. With the signal
    // ignored the write itself fails, and the downloader gets the chance to report it.
    std::signal(SIGXFSZ, SIG_IGN);
    // 4096 bytes against a body of 200000, so the write fails partway. The limit applies to files
    // and not to sockets or pipes, so the server and the output to the parent go on working.
    const rlimit limit { 4096, 4096 };
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    DownloadFileTask task({ itemFor(server.url(QStringLiteral("/big")),
                                    qEnvironmentVariable("TAVLO_TEST_TARGET")) });
    const Outcome outcome = runTaskToEnd(task);
    std::printf("%s\n", outcome.message.toUtf8().constData());
    return outcome.kind == Outcome::Task ? 0 : 1;
}

// Written out instead of using a QTEST macro, because the program has two roles: with
// TAVLO_TEST_HELPER set to write-failure it is the helper and runs no test, otherwise it runs the
// test class.
int main(int argc, char **argv)
{
    // Created before the choice of role, because the helper runs a server and a download as well
    // and needs the application object for them.
    QCoreApplication app(argc, argv);
    if (qgetenv("TAVLO_TEST_HELPER") == "write-failure")
        return writeFailureHelper();
    tst_DownloadFileTask test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_downloadfiletask.moc"
