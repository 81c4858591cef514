/*
 * Runs TestRepository against local servers and directories and checks the error, the message and
 * often the number of finished signals it ends with. Each case gets a fresh core and a scripted
 * credentials prompt from init(), sets up a test on the stack and passes it to runTest(), which
 * starts it, waits and returns the outcome. Login cases feed the prompt or standard input, then
 * count the questions asked or the requests received. The dialog prompt, TMPDIR and stdin are
 * shared by the whole process, so cleanup() puts the prompt and stdin back after each case.
 */
#include "binarymarker.h"
#include "credentialsprompt.h"
#include "joberror.h"
#include "nginxfixture.h"
#include "packagemanagercore.h"
#include "packagemanagerproxyfactory.h"
#include "settings.h"
#include "testhttpserver.h"
#include "testrepository.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cstdio>
#include <memory>

using namespace Tavlo;

namespace {

// Answers credentials questions from a script; an exhausted script refuses.
class ScriptedPrompt : public CredentialsPrompt
{
public:
    // A default-constructed answer is a refusal, which the login cases use as such.
    struct Answer
    {
        bool accept = false;
        QString user;
        QString password;
    };

    bool askProxyCredentials(const QNetworkProxy &, QString *user, QString *password) override
    {
        return answer(&proxyAsked, user, password);
    }
    bool askServerCredentials(const QString &, QString *user, QString *password) override
    {
        return answer(&serverAsked, user, password);
    }

    // One queue for both kinds of question, used up from the front in the order they are asked.
    QList<Answer> answers;
    // The counters include refused questions and those asked after the script ran out, so a test
    // that keeps asking is noticed.
    int proxyAsked = 0;
    int serverAsked = 0;

private:
    bool answer(int *counter, QString *user, QString *password)
    {
        // Counted before the script is looked at, so that a question without an answer is counted
        // as well.
        ++*counter;
        if (answers.isEmpty())
            return false;
        // The user and password are handed out even with a refusal; the return value alone says
        // whether they were accepted.
        const Answer next = answers.takeFirst();
        *user = next.user;
        *password = next.password;
        return next.accept;
    }
};

// What a run left behind, copied out of the test so that a case can compare it after further runs.
struct Outcome
{
    int error = -1;
    QString errorString;
    int finished = 0;
};

// Runs the test to its end and collects the result. Canceling the watchdog's way turns a hang into
// a Canceled outcome, which a case expecting another error or message then reports.
Outcome runTest(TestRepository &test)
{
    // Attached before start(), so that a test which finishes at once, as with an empty URL, is
    // counted too.
    QSignalSpy finished(&test, &Job::finished);
    // A test that never ends must not hang the run.
    QTimer::singleShot(30000, &test, [&test] { test.cancel(); });
    test.start();
    test.waitForFinished();
    return { test.error(), test.errorString(), int(finished.count()) };
}

TestHttpServer::Response servedBody(const QByteArray &body)
{
    TestHttpServer::Response response;
    response.body = body;
    return response;
}

// The address each probe is expected to ask for: the description's path and a query made of digits
// alone, such as /repo/Updates.xml?123. Anchored at both ends, so a doubled slash or a further
// parameter does not match.
const QRegularExpression &probePath()
{
    static const QRegularExpression expression(QStringLiteral("^/repo/Updates\\.xml\\?\\d+$"));
    return expression;
}

} // namespace

// Lets the answers travel through a QTest data column; the macro has to stand outside the unnamed
// namespace, at global scope.
Q_DECLARE_METATYPE(QList<ScriptedPrompt::Answer>)

class tst_TestRepository : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Replaced for each case. The tests are local to their functions and are children of the core,
    // so they are gone before cleanup() deletes it.
    std::unique_ptr<PackageManagerCore> m_core;
    ScriptedPrompt m_prompt;

    // Replaces the current core; the new one is fully constructed before the old one is deleted.
    // Only the last argument varies between cases.
    void makeCore(bool commandLine)
    {
        m_core = std::make_unique<PackageManagerCore>(BinaryMarker::Installer,
            QList<OperationBlob>(), QString(), QString(), QString(), Protocol::Mode(1),
            QHash<QString, QString>(), commandLine);
    }

    // Lists what probes have left in the temporary directory. The name filter keeps the
    // console-input file, which lies in the same place, out of the result.
    QStringList probeFiles() const
    {
        return QDir(m_tmp.path()).entryList({ QStringLiteral("tavlo-*") }, QDir::Files);
    }

    // Sends the core's traffic through a local HTTP proxy. It changes the current core, so it has
    // to come after any makeCore().
    void useProxy(quint16 port)
    {
        m_core->settings().setProxyType(Settings::ManualProxy);
        m_core->settings().setHttpProxy(QNetworkProxy(QNetworkProxy::HttpProxy,
                                                      QStringLiteral("127.0.0.1"), port));
        // The factory is fetched after the settings were changed and then installed, so that it is
        // not one obtained under the earlier settings.
        m_core->setProxyFactory(m_core->proxyFactory());
    }

    // Standard input from a file, as a headless user would type it.
    void typeOnConsole(const QByteArray &text)
    {
        const QString path = m_tmp.filePath(QStringLiteral("console-input"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        // Flushes the text to disk before stdin is opened on the same file. An empty text leaves
        // stdin at its end from the first read.
        file.close();
        QVERIFY(std::freopen(QFile::encodeName(path).constData(), "r", stdin));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // The probe's temporary files land here, where the cases can see them.
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    }

    // Gives each case a core without the command line flag, an empty script and counters at zero,
    // whatever the case before it used up.
    void init()
    {
        makeCore(false);
        m_prompt = ScriptedPrompt();
        CredentialsPrompt::setDialogPrompt(&m_prompt);
    }

    // Runs after failed cases too, so a case may change the prompt, the core or stdin without
    // restoring them itself.
    void cleanup()
    {
        // The prompt was registered as a plain pointer to a member of this object, so it is taken
        // back before the fixture goes away.
        CredentialsPrompt::setDialogPrompt(nullptr);
        m_core.reset();
        // Keeps text left over from one case from being read as input by the next.
        QVERIFY(std::freopen("/dev/null", "r", stdin));
    }

    void defaults()
    {
        TestRepository test(m_core.get());
        // With the core as its parent the test would be deleted along with it; here it goes first
        // and leaves the parent's list of children.
        QCOMPARE(test.parent(), m_core.get());
        QCOMPARE(test.attemptTimeout(), 10000);
        // The cases rely on this: they create tests on the stack and read error() after the end.
        QVERIFY(!test.autoDelete());
        QVERIFY(test.hasCapability(Job::Cancelable));
    }

    void missingCore()
    {
        TestRepository test(nullptr);
        // A URL is set so that the missing core is the one thing wrong; without it the empty URL
        // would be a second reason to fail.
        test.setRepository(Repository(QUrl(QStringLiteral("http://127.0.0.1:1/repo")), false, false));
        const Outcome outcome = runTest(test);
        QCOMPARE(outcome.error, int(Canceled));
        // Canceled also stands for refused logins, timeouts and cancel() in the cases below, so
        // the message is what tells them apart.
        QCOMPARE(outcome.errorString, QStringLiteral("Missing package manager core engine."));
    }

    void emptyUrl()
    {
        // No repository is set, so the test runs with a default-constructed one.
        TestRepository test(m_core.get());
        const Outcome outcome = runTest(test);
        QCOMPARE(outcome.error, int(InvalidUrl));
        QCOMPARE(outcome.errorString, QStringLiteral("Empty repository URL."));
    }

    // The answer of the server decides; only well-formedness counts.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");

        QTest::newRow("repository description") << 200
            << QByteArray("<Updates><ApplicationName>x</ApplicationName></Updates>") << int(NoError)
            << QString();
        // The root element is not Updates, yet the test passes: the probe checks the syntax, not
        // the meaning.
        QTest::newRow("any well-formed XML") << 200 << QByteArray("<?xml version=\"1.0\"?><html/>")
            << int(NoError) << QString();
        QTest::newRow("empty") << 200 << QByteArray() << int(InvalidUpdatesFile)
            << QStringLiteral("Cannot parse Updates.xml: ");
        QTest::newRow("not XML") << 200 << QByteArray("this is not XML") << int(InvalidUpdatesFile)
            << QStringLiteral("Cannot parse Updates.xml: ");
        QTest::newRow("unclosed element") << 200 << QByteArray("<Updates>") << int(InvalidUpdatesFile)
            << QStringLiteral("Cannot parse Updates.xml: ");
        // The two failing statuses must be reported as transfer errors and not as unreadable XML,
        // although the bodies would not parse either.
        QTest::newRow("missing") << 404 << QByteArray("gone") << int(TransferFailure)
            << QStringLiteral("Cannot open Updates.xml for reading: ");
        QTest::newRow("server error") << 500 << QByteArray() << int(TransferFailure)
            << QStringLiteral("Cannot open Updates.xml for reading: ");
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        QFETCH(QString, text);

        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        server.route("/repo/Updates.xml", [status, body](const TestHttpServer::Request &) {
            return status == 200 ? servedBody(body) : TestHttpServer::status(status, body);
        });

        TestRepository test(m_core.get());
        test.setRepository(Repository(server.url(QStringLiteral("/repo")), false, false));
        const Outcome outcome = runTest(test);
        QCOMPARE(outcome.error, error);
        // Only the start is compared, since the reason that follows comes from the parser or the
        // network and is not fixed here.
        QVERIFY2(outcome.errorString.startsWith(text), qPrintable(outcome.errorString));
        if (error != NoError)
            QVERIFY(outcome.errorString.size() > text.size()); // the reason follows
        QCOMPARE(outcome.finished, 1);
        // One request for each outcome: neither a bad status nor a broken document leads to
        // another attempt. It also guards the calls to first() below.
        QCOMPARE(server.requests().size(), 1);
        QVERIFY2(probePath().match(QString::fromLatin1(server.requests().first().target)).hasMatch(),
                 server.requests().first().target.constData());
        // The probe's download is not left behind.
        QCOMPARE(probeFiles(), QStringList());
    }

    // A real web server: a repository passes, a directory without a
    // description does not.
    void webServer()
    {
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is not installed");
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("repo"))));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("empty"))));
        QFile file(root.filePath(QStringLiteral("repo/Updates.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<Updates><ApplicationName>{AnyApplication}</ApplicationName></Updates>");
        // The description has to be complete on disk before the server hands it out.
        file.close();
        NginxFixture nginx;
        QVERIFY2(nginx.start(root.path()), qPrintable(nginx.errorString()));

        TestRepository test(m_core.get());
        // A trailing slash is kept: the server sees two before the file name.
        test.setRepository(Repository(nginx.url(QStringLiteral("/repo/")), false, false));
        Outcome outcome = runTest(test);
        QVERIFY2(outcome.error == NoError, qPrintable(outcome.errorString));

        // The same test object is used again, so this also checks that the success of the first
        // run does not carry over into the second.
        test.setRepository(Repository(nginx.url(QStringLiteral("/empty")), false, false));
        outcome = runTest(test);
        QCOMPARE(outcome.error, int(TransferFailure));
        QCOMPARE(probeFiles(), QStringList());

        const QStringList log = nginx.accessLog();
        // One line for each run, so the failed probe was not repeated either.
        QCOMPARE(log.size(), 2);
        QVERIFY2(log.first().startsWith(QLatin1String("/repo//Updates.xml?")), qPrintable(log.first()));
    }

    // An unpacked repository is a directory; its URL is used as it is.
    void fileRepository_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<int>("error");
        QTest::newRow("description") << QByteArray("<Updates/>") << int(NoError);
        QTest::newRow("no description") << QByteArray() << int(TransferFailure);
        QTest::newRow("broken description") << QByteArray("<Updates") << int(InvalidUpdatesFile);
    }

    void fileRepository()
    {
        QFETCH(QByteArray, description);
        QFETCH(int, error);
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        // An empty array stands for no file at all rather than an empty file, which is how the "no
        // description" row gets a transfer error instead of a parse error.
        if (!description.isEmpty()) {
            // Local to this block, so that the file is closed and its contents flushed before the
            // probe reads it.
            QFile file(directory.filePath(QStringLiteral("Updates.xml")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(description);
        }
        TestRepository test(m_core.get());
        test.setRepository(Repository(QUrl::fromLocalFile(directory.path()), false, true));
        const Outcome outcome = runTest(test);
        QVERIFY2(outcome.error == error, qPrintable(outcome.errorString));
        // Checked after failures as well as after success: the temporary copy has to go in both
        // cases.
        QCOMPARE(probeFiles(), QStringList());
        // The description the probe read is the repository's, not its copy.
        QCOMPARE(QFile::exists(directory.filePath(QStringLiteral("Updates.xml"))),
                 !description.isEmpty());
    }

    // A server that wants a login: the answer decides, and accepted
    // credentials are kept with the repository. Each attempt asks with a
    // number of its own.
    void serverCredentials_data()
    {
        QTest::addColumn<QList<ScriptedPrompt::Answer>>("answers");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        // How many questions the user should see; a wrong login costs one more, a refusal ends the
        // test.
        QTest::addColumn<int>("asked");

        const ScriptedPrompt::Answer good { true, QStringLiteral("user"), QStringLiteral("secret") };
        const ScriptedPrompt::Answer wrong { true, QStringLiteral("user"), QStringLiteral("wrong") };
        const ScriptedPrompt::Answer refusal;
        QTest::newRow("accepted") << QList<ScriptedPrompt::Answer> { good } << int(NoError)
                                  << QString() << 1;
        QTest::newRow("wrong, then accepted") << QList<ScriptedPrompt::Answer> { wrong, good }
                                              << int(NoError) << QString() << 2;
        QTest::newRow("refused") << QList<ScriptedPrompt::Answer> { refusal } << int(Canceled)
                                 << QStringLiteral("Download canceled.") << 1;
        QTest::newRow("wrong, then refused") << QList<ScriptedPrompt::Answer> { wrong, refusal }
                                             << int(Canceled) << QStringLiteral("Download canceled.")
                                             << 2;
    }

    void serverCredentials()
    {
        QFETCH(QList<ScriptedPrompt::Answer>, answers);
        QFETCH(int, error);
        QFETCH(QString, text);
        QFETCH(int, asked);

        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // Rejects everything but the one correct login, so the "wrong" answers lead to another
        // question through a real 401 reply.
        server.route("/repo/Updates.xml", [](const TestHttpServer::Request &request) {
            if (!TestHttpServer::hasBasicCredentials(request, "authorization", "user", "secret"))
                return TestHttpServer::authenticationRequired("repository");
            return servedBody("<Updates/>");
        });
        m_prompt.answers = answers;

        TestRepository test(m_core.get());
        test.setRepository(Repository(server.url(QStringLiteral("/repo")), false, false));
        const Outcome outcome = runTest(test);
        QVERIFY2(outcome.error == error, qPrintable(outcome.errorString));
        QCOMPARE(outcome.errorString, text);
        QCOMPARE(outcome.finished, 1);
        QCOMPARE(m_prompt.serverAsked, asked);
        if (error == NoError) {
            // Read from the test, not from the repository handed in above, because the test holds
            // its own with the accepted login filled in.
            QCOMPARE(test.repository().username(), QStringLiteral("user"));
            QCOMPARE(test.repository().password(), QStringLiteral("secret"));
        }

        // Every attempt draws its own number; within one, the login is a resend.
        QSet<QByteArray> queries;
        for (const TestHttpServer::Request &request : server.requests()) {
            QVERIFY2(probePath().match(QString::fromLatin1(request.target)).hasMatch(),
                     request.target.constData());
            queries.insert(request.target);
        }
        // Each accepted answer starts a further attempt, while a refusal starts none. A good login
        // gives 1 + 1 = 2 queries, wrong then good 2 + 1 = 3, a refusal 1 + 0 = 1, and wrong then
        // refused 2 + 0 = 2. Resends within an attempt repeat the query and so vanish in the set.
        QCOMPARE(queries.size(), asked + (error == NoError ? 1 : 0));
    }

    // A proxy that wants a login: a refusal asks again with the same proxy,
    // accepted credentials go into the core's proxy factory.
    void proxyCredentials()
    {
        // This server plays the proxy: it answers the request for the repository itself instead of
        // passing it on.
        TestHttpServer proxy;
        QVERIFY2(proxy.start(), qPrintable(proxy.errorString()));
        proxy.route("/repo/Updates.xml", [](const TestHttpServer::Request &request) {
            if (!TestHttpServer::hasBasicCredentials(request, "proxy-authorization", "proxyuser",
                                                     "proxysecret")) {
                return TestHttpServer::proxyAuthenticationRequired("proxy");
            }
            return servedBody("<Updates/>");
        });
        useProxy(proxy.port());
        // The first answer refuses. In serverCredentials() a refusal ends the test, but here a
        // second question must follow, which is why two are expected below.
        m_prompt.answers = { ScriptedPrompt::Answer(),
                             { true, QStringLiteral("proxyuser"), QStringLiteral("proxysecret") } };

        TestRepository test(m_core.get());
        // The .invalid domain is reserved and does not resolve, so the test can succeed only by
        // way of the proxy.
        test.setRepository(Repository(QUrl(QStringLiteral("http://repository.invalid/repo")),
                                      false, false));
        const Outcome outcome = runTest(test);
        QVERIFY2(outcome.error == NoError, qPrintable(outcome.errorString));
        QCOMPARE(m_prompt.proxyAsked, 2);
        // The caller owns the factory it gets from the core, hence the smart pointer.
        std::unique_ptr<PackageManagerProxyFactory> factory(m_core->proxyFactory());
        const QList<ProxyCredential> credentials = factory->proxyCredentials();
        // Exactly one entry: the refused question must not leave an empty credential behind.
        QCOMPARE(credentials.size(), 1);
        QCOMPARE(credentials.first().user, QStringLiteral("proxyuser"));
        QCOMPARE(credentials.first().port, int(proxy.port()));
    }

    // Questions nobody can answer end the test instead of asking forever.
    void unanswerableQuestions_data()
    {
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<bool>("commandLine");
        QTest::addColumn<QByteArray>("console");
        QTest::addColumn<int>("error");

        QTest::newRow("proxy, no prompt") << true << false << QByteArray() << int(Canceled);
        QTest::newRow("proxy, console at its end") << true << true << QByteArray() << int(Canceled);
        // Blank lines are no answer: they have to end the test just as the end of input does.
        QTest::newRow("proxy, console only blanks") << true << true << QByteArray(" \n\n") << int(Canceled);
        // User and password may come on two lines, as here, or on one line with a blank between
        // them, as in the last row.
        QTest::newRow("proxy, typed on the console") << true << true
            << QByteArray("proxyuser\nproxysecret\n") << int(NoError);
        QTest::newRow("server, no prompt") << false << false << QByteArray() << int(Canceled);
        QTest::newRow("server, console at its end") << false << true << QByteArray() << int(Canceled);
        QTest::newRow("server, typed on the console") << false << true
            << QByteArray("proxyuser proxysecret\n") << int(NoError);
    }

    void unanswerableQuestions()
    {
        QFETCH(bool, proxy);
        QFETCH(bool, commandLine);
        QFETCH(QByteArray, console);
        QFETCH(int, error);

        // Replaces the core made by init(), since the command line flag is given at construction.
        // It has to come before useProxy(), which changes the settings of the current core.
        makeCore(commandLine);
        // Takes away the prompt that init() installed; with it in place its empty script would
        // refuse and the console would not be put to the test.
        CredentialsPrompt::setDialogPrompt(nullptr);
        typeOnConsole(console);

        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // The proxy and the server rows share one handler and one login; they differ in the header
        // that carries it and in the kind of refusal sent back.
        const QByteArray header = proxy ? "proxy-authorization" : "authorization";
        server.route("/repo/Updates.xml", [proxy, header](const TestHttpServer::Request &request) {
            if (!TestHttpServer::hasBasicCredentials(request, header, "proxyuser", "proxysecret")) {
                return proxy ? TestHttpServer::proxyAuthenticationRequired("proxy")
                             : TestHttpServer::authenticationRequired("repository");
            }
            return servedBody("<Updates/>");
        });
        QUrl url = server.url(QStringLiteral("/repo"));
        if (proxy) {
            useProxy(server.port());
            // A name that does not resolve, so that the request has to go through the proxy.
            url = QUrl(QStringLiteral("http://repository.invalid/repo"));
        }

        TestRepository test(m_core.get());
        test.setRepository(Repository(url, false, false));
        const Outcome outcome = runTest(test);
        QVERIFY2(outcome.error == error, qPrintable(outcome.errorString));
        // Asked once, then given up instead of asking again.
        if (error != NoError) {
            QCOMPARE(outcome.errorString, QStringLiteral("Download canceled."));
            // The one request is the attempt that was turned down; a second would mean that the
            // test tried again without a login.
            QCOMPARE(server.requests().size(), 1);
        }
    }

    // A stalled server: the attempt ends at its time limit, named by the
    // display name or else the URL; the end of the canceled download
    // changes nothing.
    void timeout_data()
    {
        QTest::addColumn<QString>("displayName");
        // In milliseconds, far below the default of 10000 and the watchdog's 30000 in runTest(),
        // so neither of them can end the run first.
        QTest::addColumn<int>("limit");
        QTest::newRow("display name") << QStringLiteral("Sample repository") << 300;
        QTest::newRow("URL") << QString() << 300;
    }

    void timeout()
    {
        QFETCH(QString, displayName);
        QFETCH(int, limit);

        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        server.route("/repo/Updates.xml", [](const TestHttpServer::Request &) {
            TestHttpServer::Response response;
            // 9 + 64 + 10 = 83 bytes of well-formed XML, stalled early on: the download cannot
            // complete, so the limit has to end the attempt.
            response.body = "<Updates>" + QByteArray(64, ' ') + "</Updates>";
            response.stallAfter = 10;
            return response;
        });

        Repository repository(server.url(QStringLiteral("/repo")), false, false);
        repository.setDisplayName(displayName);
        TestRepository test(m_core.get());
        test.setAttemptTimeout(limit);
        test.setRepository(repository);
        const Outcome outcome = runTest(test);
        QCOMPARE(outcome.error, int(Canceled));
        // The expected name comes from displayname(), which covers both rows: the name that was
        // set, or the URL if it is empty.
        QCOMPARE(outcome.errorString, QStringLiteral("Timeout while testing repository \"%1\".")
                                          .arg(repository.displayname()));
        QCOMPARE(outcome.finished, 1);

        // Whatever the canceled download does later is ignored.
        QSignalSpy finished(&test, &Job::finished);
        // Keeps the event loop running, so that late signals of the canceled download would be
        // delivered. The new spy counts from here on, so the regular finish above is not included.
        QTest::qWait(500);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(test.error(), int(Canceled));
    }

    void cancel()
    {
        TestHttpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        server.route("/repo/Updates.xml", [](const TestHttpServer::Request &) {
            TestHttpServer::Response response;
            response.body = QByteArray(4096, ' ');
            response.stallAfter = 10;
            return response;
        });
        TestRepository test(m_core.get());
        test.setRepository(Repository(server.url(QStringLiteral("/repo")), false, false));
        // Fires while the answer is stalled and long before the default limit of 10000 ms. The
        // error code would be the same after a timeout, so the message below shows which of the
        // two ended the test.
        QTimer::singleShot(200, &test, [&test] { test.cancel(); });
        const Outcome outcome = runTest(test);
        QCOMPARE(outcome.error, int(Canceled));
        QCOMPARE(outcome.errorString, QStringLiteral("Download canceled."));
    }
};

QTEST_GUILESS_MAIN(tst_TestRepository)
#include "tst_testrepository.moc"
