/*
 * Checks which proxy PackageManagerProxyFactory returns for a query, how stored credentials are
 * matched and cloned, and how they are asked for. Most tests build a core with its proxy
 * configuration, change the settings and query the factory. Prompts are answered by a fake dialog
 * registered in a static slot, or on the console of a child process. That child is this same
 * executable: main() looks at an environment variable and runs either the tests or the console
 * helper. The last test joins the parts in a download through a local proxy that demands a login.
 */
#include "authenticationrequiredexception.h"
#include "consolecredentialsprompt.h"
#include "credentialsprompt.h"
#include "downloadfiletask.h"
#include "packagemanagerproxyfactory.h"
#include "coreproxyconfiguration.h"
#include "packagemanagercore.h"
#include "protocol.h"
#include "settings.h"
#include "testhttpserver.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <termios.h>
#include <unistd.h>

using namespace Tavlo;

namespace {

// A real core; the factory reads its settings through the core's own
// proxy configuration.
class CoreFixture
{
public:
    // The configuration keeps to the order of the members: it receives the address of a core that
    // is already constructed, and it is destroyed before that core.
    CoreFixture()
        : core(BinaryMarker::Installer, {}, QString(), QString(), QString(),
               Protocol::Mode::Production, {}, false)
        , configuration(&core)
    {}

    // Takes a plain int so that a test can also pass a value outside the named ones. As used
    // below, 0 means no proxy, 1 the system's and 2 the user's own.
    void setType(int type) { core.settings().setProxyType(Settings::ProxyType(type)); }
    void setHttp(const QNetworkProxy &proxy) { core.settings().setHttpProxy(proxy); }
    void setFtp(const QNetworkProxy &proxy) { core.settings().setFtpProxy(proxy); }
    QNetworkProxy http() const { return core.settings().httpProxy(); }

    PackageManagerCore core;
    CoreProxyConfiguration configuration;
};

// Stands in for the wizard's dialog.
class FakeDialog : public CredentialsPrompt
{
public:
    // The answers are written even when accept is false, so a rejected prompt still leaves a user
    // and password behind that the factory has to ignore.
    bool askProxyCredentials(const QNetworkProxy &proxy, QString *user, QString *password) override
    {
        offered = proxy;
        ++calls;
        *user = answerUser;
        *password = answerPassword;
        return accept;
    }
    // Holds the proxy of the latest call only; an earlier one is overwritten.
    QNetworkProxy offered;
    int calls = 0;
    bool accept = true;
    QString answerUser;
    QString answerPassword;
};

// Builds a URL query, whose scheme can decide the proxy. A query made from host and port, as some
// tests use, is a socket query and has no URL scheme.
QNetworkProxyQuery urlQuery(const char *url)
{
    return QNetworkProxyQuery(QUrl(QString::fromLatin1(url)));
}

} // namespace

class tst_PackageManagerProxyFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and every data row, also after a failed one. The dialogs are
    // local variables of the tests, so the static pointer must be reset before the next test could
    // reach a destroyed one. The variable would otherwise alter later system proxy lookups.
    void cleanup()
    {
        CredentialsPrompt::setDialogPrompt(nullptr);
        qunsetenv("http_proxy");
    }

    // No type is set here, so this also fixes the default of a fresh core. An HTTP proxy is
    // configured all the same, to show that the type wins over a filled-in host.
    void noProxy()
    {
        CoreFixture core;
        core.setHttp(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("h"), 1));
        PackageManagerProxyFactory factory(&core.configuration);
        for (const QNetworkProxyQuery &query : { urlQuery("http://a/"), urlQuery("ftp://a/"),
                                                 QNetworkProxyQuery(QStringLiteral("a"), 80) }) {
            // The answer is one explicit NoProxy entry and not an empty list.
            const QList<QNetworkProxy> proxies = factory.queryProxy(query);
            QCOMPARE(proxies.size(), 1);
            QCOMPARE(proxies.first().type(), QNetworkProxy::NoProxy);
            QVERIFY(proxies.first().hostName().isEmpty());
            QCOMPARE(proxies.first().port(), quint16(0));
        }
    }

    // An empty host together with DefaultProxy stands for a query that neither configured proxy
    // covers.
    void userDefinedPerScheme_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QNetworkProxyQuery>("query");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("proxyType");
        const QNetworkProxyQuery socketQuery(QStringLiteral("a"), 80);
        QTest::newRow("ftp") << 2 << urlQuery("ftp://a/x") << "ftp.proxy" << int(QNetworkProxy::HttpProxy);
        QTest::newRow("http") << 2 << urlQuery("http://a/x") << "http.proxy" << int(QNetworkProxy::HttpProxy);
        // There is no separate setting for https; it shares the proxy of http.
        QTest::newRow("https") << 2 << urlQuery("https://a/x") << "http.proxy" << int(QNetworkProxy::HttpProxy);
        // With type 2, a file URL and a socket query still get one entry, a default proxy without
        // a host, and not NoProxy as with type 0.
        QTest::newRow("file") << 2 << urlQuery("file:///x") << "" << int(QNetworkProxy::DefaultProxy);
        QTest::newRow("socket query") << 2 << socketQuery << "" << int(QNetworkProxy::DefaultProxy);
        // 7 is none of the types used elsewhere, and it is handled like type 2: the https query
        // still gets the HTTP proxy.
        QTest::newRow("any other type") << 7 << urlQuery("https://a/x") << "http.proxy" << int(QNetworkProxy::HttpProxy);
    }
    void userDefinedPerScheme()
    {
        QFETCH(int, type);
        QFETCH(QNetworkProxyQuery, query);
        QFETCH(QString, host);
        QFETCH(int, proxyType);
        CoreFixture core;
        core.setType(type);
        // Different hosts and ports for the two settings make a swapped choice visible.
        core.setHttp(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("http.proxy"), 3128));
        core.setFtp(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("ftp.proxy"), 2121));
        PackageManagerProxyFactory factory(&core.configuration);
        const QList<QNetworkProxy> proxies = factory.queryProxy(query);
        QCOMPARE(proxies.size(), 1);
        QCOMPARE(proxies.first().hostName(), host);
        QCOMPARE(int(proxies.first().type()), proxyType);
        QVERIFY(proxies.first().user().isEmpty());
    }

    // Stored credentials replace those of the settings, by host and port.
    void credentialsForUserDefinedProxy()
    {
        CoreFixture core;
        core.setType(2);
        core.setHttp(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy"), 3128,
                                  QStringLiteral("settings-user"), QStringLiteral("settings-pw")));
        PackageManagerProxyFactory factory(&core.configuration);
        // Asked once before anything is stored, to show that the login from the settings is used
        // until a stored one exists.
        QCOMPARE(factory.queryProxy(urlQuery("http://a/")).first().user(), QStringLiteral("settings-user"));
        // Only the host and port of the passed proxy matter for the match; its own user and
        // password are the old ones and are not what gets stored.
        factory.setProxyCredentials(core.http(), QStringLiteral("typed"), QStringLiteral("pw"));
        const QNetworkProxy proxy = factory.queryProxy(urlQuery("http://a/")).first();
        QCOMPARE(proxy.user(), QStringLiteral("typed"));
        QCOMPARE(proxy.password(), QStringLiteral("pw"));
    }

    // The system proxy is always proxy.example:3128, and each row stores credentials under a
    // slightly different key.
    void credentialsForSystemProxy_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("attached");
        QTest::newRow("same host and port") << "proxy.example" << 3128 << true;
        QTest::newRow("other port") << "proxy.example" << 8080 << false;
        // Host names are compared with regard to case, so this entry does not match although DNS
        // would treat both names alike.
        QTest::newRow("host differs in case") << "Proxy.Example" << 3128 << false;
    }
    void credentialsForSystemProxy()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, attached);
        // The system's proxy here comes from the environment.
        qputenv("http_proxy", "http://proxy.example:3128");
        CoreFixture core;
        // Type 1 makes the factory ask the system, which reads the variable set above. That
        // address carries no login, so a user in the result can only come from the stored entry.
        core.setType(1);
        PackageManagerProxyFactory factory(&core.configuration);
        factory.setProxyCredentials(QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port)),
                                    QStringLiteral("u"), QStringLiteral("p"));
        const QList<QNetworkProxy> proxies = factory.queryProxy(urlQuery("http://site.example/"));
        QVERIFY(!proxies.isEmpty());
        QCOMPARE(proxies.first().hostName(), QStringLiteral("proxy.example"));
        // Without a match the proxy is still returned, only with an empty user and password.
        QCOMPARE(proxies.first().user(), attached ? QStringLiteral("u") : QString());
        QCOMPARE(proxies.first().password(), attached ? QStringLiteral("p") : QString());
    }

    // The key is host and port. Storing p:1, q:1 and p:1 again leaves two entries, and the second
    // store for p replaces the first in place, so p stays at the front.
    void storeTwiceKeepsOneEntry()
    {
        // No configuration is needed because this test only stores and lists credentials and makes
        // no query.
        PackageManagerProxyFactory factory(nullptr);
        const QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("p"), 1);
        factory.setProxyCredentials(proxy, QStringLiteral("a"), QStringLiteral("1"));
        factory.setProxyCredentials(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("q"), 1),
                                    QStringLiteral("x"), QStringLiteral("y"));
        factory.setProxyCredentials(proxy, QStringLiteral("b"), QStringLiteral("2"));
        const QList<ProxyCredential> credentials = factory.proxyCredentials();
        QCOMPARE(credentials.size(), 2);
        QCOMPARE(credentials.first().host, QStringLiteral("p"));
        QCOMPARE(credentials.first().user, QStringLiteral("b"));
        QCOMPARE(credentials.first().password, QStringLiteral("2"));
    }

    // Credentials are copied at the moment of cloning: "before" misses what is stored later,
    // "after" has it, and a change to a clone does not reach the factory. Settings behave
    // differently, since the clones share the core.
    void clonesAreIsolated()
    {
        CoreFixture core;
        core.setType(2);
        core.setHttp(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy"), 3128));
        PackageManagerProxyFactory factory(&core.configuration);
        // clone() returns a pointer that the caller has to delete, hence the scoped pointers.
        QScopedPointer<PackageManagerProxyFactory> before(factory.clone());
        factory.setProxyCredentials(core.http(), QStringLiteral("u"), QStringLiteral("p"));
        QScopedPointer<PackageManagerProxyFactory> after(factory.clone());
        before->setProxyCredentials(core.http(), QStringLiteral("other"), QStringLiteral("o"));

        QCOMPARE(factory.queryProxy(urlQuery("http://a/")).first().user(), QStringLiteral("u"));
        QCOMPARE(after->queryProxy(urlQuery("http://a/")).first().user(), QStringLiteral("u"));
        QCOMPARE(before->queryProxy(urlQuery("http://a/")).first().user(), QStringLiteral("other"));
        // The core goes with the clone: its settings are read anew.
        core.setType(0);
        QCOMPARE(after->queryProxy(urlQuery("http://a/")).first().type(), QNetworkProxy::NoProxy);
    }

    // Acceptance alone is not enough: the entry is stored only if the dialog is accepted and the
    // user is not empty.
    void askThroughDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("stored");
        QTest::newRow("accepted") << true << "u" << "p" << true;
        QTest::newRow("empty user, password dropped") << true << "" << "p" << false;
        QTest::newRow("rejected") << false << "u" << "p" << false;
    }
    void askThroughDialog()
    {
        QFETCH(bool, accept);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, stored);

        FakeDialog dialog;
        dialog.accept = accept;
        dialog.answerUser = user;
        dialog.answerPassword = password;
        // Has to be registered before the factory asks, and the dialog must outlive its
        // registration; cleanup() ends that.
        CredentialsPrompt::setDialogPrompt(&dialog);

        CoreFixture core;
        PackageManagerProxyFactory factory(&core.configuration);
        const QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy"), 3128,
                                  QStringLiteral("before"), QStringLiteral("old"));
        // The return value tells whether credentials were stored, which lets a caller decide
        // whether another attempt makes sense.
        QCOMPARE(factory.askProxyCredentials(proxy), stored);
        QCOMPARE(dialog.calls, 1);
        // The prompt sees the proxy with its previous user, so it is able to show the name that
        // was refused.
        QCOMPARE(dialog.offered.user(), QStringLiteral("before"));
        QCOMPARE(factory.proxyCredentials().size(), stored ? 1 : 0);
        if (stored) {
            QCOMPARE(factory.proxyCredentials().first().user, user);
            QCOMPARE(factory.proxyCredentials().first().port, 3128);
            // Every call asks again.
            QVERIFY(factory.askProxyCredentials(proxy));
            // The entry from the first call does not answer the second one. A refused login could
            // otherwise never be corrected.
            QCOMPARE(dialog.calls, 2);
        }
    }

    // Neither source of an answer exists: no dialog is registered, and the core is not marked as a
    // command line instance as it is in consolePromptHelper(). The factory then reports failure
    // and stores nothing.
    void noDialogAvailable()
    {
        CoreFixture core;
        PackageManagerProxyFactory factory(&core.configuration);
        QVERIFY(!factory.askProxyCredentials(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("p"), 1)));
        QVERIFY(factory.proxyCredentials().isEmpty());
    }

    // Headless: asked on the terminal of a real second process.
    void askOnConsole()
    {
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVLO_TEST_HELPER"), QStringLiteral("console-prompt"));
        // Turns on the tavlo log categories in the child, whose messages on standard error are
        // checked below.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tavlo.*=true"));
        helper.setProcessEnvironment(environment);
        helper.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(helper.waitForStarted());
        // The blanks before the name are dropped and its UTF-8 bytes have to survive. Of the
        // password line only the first word counts, so the text after it must not show up in the
        // result.
        helper.write("  j\xc3\xbcrgen\n s3cret rest of line\n");
        // Ends the child's input, so a further read there meets the end of the data instead of
        // waiting until the timeout.
        helper.closeWriteChannel();
        QVERIFY(helper.waitForFinished(10000));
        const QString out = QString::fromUtf8(helper.readAllStandardOutput());
        const QString err = QString::fromUtf8(helper.readAllStandardError());
        QCOMPARE(helper.exitCode(), 0);
        // The comparison is exact. Input from a pipe is not echoed, so both prompts stand on one
        // line, and the helper prints no echo state because its input is no terminal.
        QCOMPARE(out, QString::fromUtf8("Username: Password: \nstored j\xc3\xbcrgen s3cret\n"));
        QVERIFY2(err.contains(QLatin1String("The proxy proxy.example:3128 requires a username and password")),
                 qPrintable(err));
        QVERIFY2(err.contains(QLatin1String("Retrying with new credentials ...")), qPrintable(err));
        // The helper prints the password to standard output on purpose; in the log messages it
        // must not appear.
        QVERIFY(!err.contains(QLatin1String("s3cret")));
    }

    // On a real terminal the password is not echoed, and echo comes back.
    void consoleEchoOff()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("script(1) is needed for a pseudo-terminal");
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVLO_TEST_HELPER"), QStringLiteral("console-prompt"));
        helper.setProcessEnvironment(environment);
        // script runs the command on a pseudo-terminal, with -e passing on its exit code and
        // /dev/null taking the recording. The inner quotes keep a path with spaces together, since
        // the command goes through a shell.
        helper.start(QStringLiteral("script"), { QStringLiteral("-qec"),
                     QStringLiteral("'%1'").arg(QCoreApplication::applicationFilePath()),
                     QStringLiteral("/dev/null") });
        QVERIFY(helper.waitForStarted());
        QByteArray out;
        helper.write("alice\n");
        // The condition also collects output: each retry appends what has arrived. The password is
        // sent only after its prompt, because the terminal would echo anything typed while echo is
        // still on.
        QTRY_VERIFY_WITH_TIMEOUT((out += helper.readAllStandardOutput()).contains("Password: "), 10000);
        helper.write("s3cret\n");
        QVERIFY(helper.waitForFinished(10000));
        out += helper.readAllStandardOutput();
        const qsizetype prompt = out.indexOf("Password: ");
        const qsizetype stored = out.indexOf("stored alice s3cret");
        // Also fails if the final line is missing, since indexOf() then gives -1, which is never
        // greater than the prompt's position.
        QVERIFY2(stored > prompt, out.constData());
        QVERIFY2(out.left(prompt).contains("alice"), out.constData()); // the name is echoed
        // The range ends where the helper's own line begins, as that line contains the password
        // legitimately.
        QVERIFY2(!out.mid(prompt, stored - prompt).contains("s3cret"), out.constData());
        QVERIFY2(out.contains("echo restored"), out.constData());
    }

    // The whole round: a 407, the prompt, a clone with the credentials, and
    // the download again through it.
    void proxyRoundTrip()
    {
        TestHttpServer proxy;
        QVERIFY(proxy.start());
        // Plays the proxy: it answers the request itself when the login fits and otherwise demands
        // one with a 407.
        proxy.route("/file", [](const TestHttpServer::Request &request) {
            if (TestHttpServer::hasBasicCredentials(request, "proxy-authorization", "bob", "pw"))
                return TestHttpServer::file(request, "via proxy");
            return TestHttpServer::proxyAuthenticationRequired("Proxy");
        });
        CoreFixture core;
        core.setType(2);
        core.setHttp(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
        PackageManagerProxyFactory factory(&core.configuration);
        FakeDialog dialog;
        dialog.answerUser = QStringLiteral("bob");
        dialog.answerPassword = QStringLiteral("pw");
        CredentialsPrompt::setDialogPrompt(&dialog);

        QTemporaryDir dir;
        // The target address is not meant to be reached. The proxy produces the content, so the
        // expected text can only have come through it.
        const FileTaskItem item(QStringLiteral("http://127.0.0.1:1/file"), dir.filePath(QStringLiteral("f")));
        auto run = [&](PackageManagerProxyFactory *clone) {
            DownloadFileTask task({ item });
            task.setProxyFactory(clone);
            QFuture<FileTaskResult> future = runTask<FileTaskResult>(&task);
            QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 15000);
            // Rethrows an exception stored in the future, which is how a failure of the task
            // reaches the catch block below. The wait before it keeps the event loop running,
            // which the local proxy needs to answer.
            future.waitForFinished();
        };

        // Declared outside the try block because the proxy is needed after the exception is gone.
        QNetworkProxy failed;
        try {
            // The first attempt has no credentials and must throw; coming back normally is the
            // failure.
            run(factory.clone());
            QFAIL("no proxy exception");
        } catch (const AuthenticationRequiredException &e) {
            QCOMPARE(e.type(), AuthenticationRequiredException::Proxy);
            failed = e.proxy();
        }
        // Credentials go into this clone and are copied into the next one, which the second
        // download uses. The original factory stays without them.
        QScopedPointer<PackageManagerProxyFactory> asked(factory.clone());
        QVERIFY(asked->askProxyCredentials(failed));
        run(asked->clone());
        QFile file(item.value(TargetRole).toString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("via proxy"));
    }
};

// The child's side of the two console tests. Marking the core as a command line instance leads the
// factory to the terminal, as no dialog is registered in this process. The exit code is 1 if no
// credentials were obtained.
static int consolePromptHelper()
{
    CoreFixture core;
    core.core.setCommandLineInstance(true);
    PackageManagerProxyFactory factory(&core.configuration);
    if (!factory.askProxyCredentials(QNetworkProxy(QNetworkProxy::HttpProxy,
                                                   QStringLiteral("proxy.example"), 3128)))
        return 1;
    // value(0) yields an empty entry for an empty list, where first() would not be allowed.
    const ProxyCredential credential = factory.proxyCredentials().value(0);
    std::printf("stored %s %s\n", credential.user.toUtf8().constData(),
                credential.password.toUtf8().constData());
    // Reads the terminal's state after the prompt has returned, so it shows whether echo was
    // switched back on. With a pipe as input nothing is printed, which the exact comparison in
    // askOnConsole() relies on.
    termios settings {};
    if (isatty(0) && tcgetattr(0, &settings) == 0)
        std::printf("echo %s\n", (settings.c_lflag & ECHO) ? "restored" : "off");
    return 0;
}

int main(int argc, char **argv)
{
    // Checked before any test runs; otherwise the child would run the whole suite again and start
    // children of its own.
    if (qgetenv("TAVLO_TEST_HELPER") == "console-prompt") {
        QCoreApplication app(argc, argv);
        return consolePromptHelper();
    }
    QCoreApplication app(argc, argv);
    tst_PackageManagerProxyFactory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_packagemanagerproxyfactory.moc"
