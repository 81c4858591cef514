/*
 * Runs the real installer on a terminal and types credentials at its prompts, one table row per
 * course of the dialogue. Each row starts an nginx origin and, if asked, an nginx proxy in front
 * of it, then makes an installer for the origin's address and runs it with the row's answers.
 * Afterwards the prompts, the messages, the installed files and the servers' logs are compared
 * with what the row expects. Last, the passwords are searched for in the output, the echo and the
 * whole site.
 */
#include "consolerun.h"
#include "nginxfixture.h"
#include "samplesite.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QtTest>

// Credentials typed on a terminal: a repository behind basic auth and a
// proxy (from http_proxy) that answers 407 until it gets its own pair.
class tst_Credentials : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A skip here skips the whole test case, not just this function.
    void initTestCase()
    {
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is not installed");
    }

    void install_data()
    {
        QTest::addColumn<bool>("serverAuth");
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QStringList>("messages");

        // install() repeats these pairs as literals for the servers and for the final search, so a
        // change here has to be made there too.
        const QString user = QStringLiteral("reader");
        const QString password = QStringLiteral("s3cret-repo");
        const QString proxyUser = QStringLiteral("traveller");
        const QString proxyPassword = QStringLiteral("s3cret-proxy");
        const QStringList serverAsked { QStringLiteral("Server Requires Authentication"),
            QStringLiteral("You need to supply a username and password to access this site.") };
        // The %1 is the proxy's port, which is known only once the proxy runs; install() fills it
        // in.
        const QStringList proxyAsked { QStringLiteral("The proxy 127.0.0.1:%1 requires a username and password"),
                                       QStringLiteral("Retrying with new credentials ...") };

        QTest::newRow("server, typed") << true << false << QStringList { user, password } << true
                                       << serverAsked;
        // A refused pair is asked for again in full, so the row types four answers: name, wrong
        // password, name, right password.
        QTest::newRow("server, wrong then right") << true << false
            << QStringList { user, QStringLiteral("wrong"), user, password } << true << serverAsked;
        // A null string stands for the end of the input, unlike an empty answer, and install()
        // counts its prompts differently.
        QTest::newRow("server, end of input") << true << false << QStringList { QString() } << false
            << serverAsked + QStringList { QStringLiteral("Authentication failed.") };
        QTest::newRow("proxy, typed") << false << true << QStringList { proxyUser, proxyPassword }
                                      << true << proxyAsked;
        QTest::newRow("proxy, wrong then right") << false << true
            << QStringList { proxyUser, QStringLiteral("wrong"), proxyUser, proxyPassword } << true
            << proxyAsked;
        QTest::newRow("proxy, refused") << false << true << QStringList { QString() } << false
            << QStringList { proxyAsked.first(), QStringLiteral("Missing proxy credentials.") };
        // The proxy's pair comes first, because no request reaches the origin until the proxy lets
        // it pass.
        QTest::newRow("proxy, then server") << true << true
            << QStringList { proxyUser, proxyPassword, user, password } << true
            << proxyAsked + serverAsked;
    }

    void install()
    {
        QFETCH(bool, serverAuth);
        QFETCH(bool, proxy);
        QFETCH(QStringList, answers);
        QFETCH(bool, succeeds);
        QFETCH(QStringList, messages);

        SampleSite site;
        QVERIFY2(site.prepare(), qPrintable(site.errorString()));
        NginxFixture origin;
        if (serverAuth)
            origin.setBasicAuth(QStringLiteral("reader"), QStringLiteral("s3cret-repo"));
        QVERIFY2(origin.start(site.servedRoot()), qPrintable(origin.errorString()));
        // Declared outside the condition so that the proxy lives through the run and its port and
        // log can still be read below. Rows without a proxy never start it.
        NginxFixture forward;
        ConsoleRun run;
        run.environment = site.environment();
        if (proxy) {
            QVERIFY2(forward.startProxy(QStringLiteral("traveller"), QStringLiteral("s3cret-proxy")),
                     qPrintable(forward.errorString()));
            // environment() dropped every inherited proxy variable, no_proxy included, so this is
            // the only setting and nothing exempts the loopback address.
            run.environment.insert(QStringLiteral("http_proxy"),
                                   QStringLiteral("http://127.0.0.1:%1").arg(forward.port()));
        }
        QVERIFY2(site.makeInstaller(origin.url(QStringLiteral("/repository"))),
                 qPrintable(site.errorString()));
        run.program = site.installer();
        run.arguments = QStringList { QStringLiteral("install") } + site.installArguments();
        run.answers = answers;
        QVERIFY2(run.run(), qPrintable(run.report()));

        // Each typed answer meets one prompt, and a null last answer means one prompt more: {
        // user, password } gives 2, { QString() } gives 1 + 1 = 2. The list must not be empty, as
        // last() needs an element.
        QCOMPARE(run.promptCount(), int(answers.size()) + (answers.last().isNull() ? 1 : 0));
        for (QString message : messages) {
            // Only a text with a place marker goes through arg(), which warns when there is none
            // to fill.
            if (message.contains(QLatin1String("%1")))
                message = message.arg(forward.port());
            QVERIFY2(run.output.contains(message), qPrintable(message + QLatin1String("\n") + run.report()));
        }
        if (succeeds) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
            QVERIFY2(run.output.contains(QLatin1String("Installation finished!")), qPrintable(run.report()));
            QVERIFY(QFileInfo(site.target() + QStringLiteral("/bin/hello")).isFile());
            QVERIFY(QFileInfo::exists(site.target() + QStringLiteral("/network.xml")));
        } else {
            // A failed run must leave neither the sample's program nor a registry of installed
            // components.
            QVERIFY2(run.exitCode != 0, qPrintable(run.report()));
            QVERIFY(!QFileInfo::exists(site.target() + QStringLiteral("/bin/hello")));
            QVERIFY(!QFileInfo::exists(site.target() + QStringLiteral("/components.xml")));
        }
        if (proxy) {
            // Everything went through the proxy.
            QVERIFY(!forward.accessLog().isEmpty());
            // Without its pair the proxy forwards nothing, so any line in the origin's log would
            // mean that a request got there regardless.
            if (!succeeds)
                QVERIFY2(origin.accessLog().isEmpty(), qPrintable(origin.accessLog().join(QLatin1Char('\n'))));
        }

        // The typed passwords appear in no output, no echo and no file left
        // behind (the stored ones are kept in protected form).
        const QList<QByteArray> passwords { "s3cret-repo", "s3cret-proxy" };
        // Both passwords are checked in every row, also in those that type only one or none.
        for (const QByteArray &password : passwords) {
            QVERIFY2(!run.output.contains(QLatin1String(password)), password.constData());
            QVERIFY2(!run.echoed.contains(password), run.echoed.constData());
        }
        // This covers the target, the cache, HOME and TMPDIR alike, since all lie within the site.
        const QStringList files = site.filesContaining(passwords);
        QVERIFY2(files.isEmpty(), qPrintable(files.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(tst_Credentials)
#include "tst_credentials.moc"
