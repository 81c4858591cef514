/*
 * Runs an installer against a local nginx repository, with login, proxy or both, and checks what a
 * user typing credentials would see and what is left on disk. The columns and rows describe a
 * case; verify() fetches one row, starts the servers, builds the installer for the repository's
 * address and runs it on a terminal. It then judges the prompts, the messages, the exit code, the
 * installed files and the servers' logs. The checks return from verify() at the first failure, so
 * later ones may rely on earlier ones.
 */
#include "credentialscase.h"

#include "consolerun.h"
#include "nginxfixture.h"
#include "samplesite.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

namespace CredentialsCase {

QString user() { return QStringLiteral("reader"); }
QString password() { return QStringLiteral("s3cret-repo"); }
QString proxyUser() { return QStringLiteral("traveller"); }
QString proxyPassword() { return QStringLiteral("s3cret-proxy"); }

QStringList serverAsked()
{
    return { QStringLiteral("Server Requires Authentication"),
             QStringLiteral("You need to supply a username and password to access this site.") };
}

QStringList proxyAsked()
{
    return { QStringLiteral("The proxy 127.0.0.1:%1 requires a username and password"),
             QStringLiteral("Retrying with new credentials ...") };
}

// The names and types here must match the QFETCH lines in verify(), and their order must match the
// values streamed in addRow().
void addColumns()
{
    QTest::addColumn<bool>("serverAuth");
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("messages");
}

void addRow(const char *name, bool serverAuth, bool proxy, const QStringList &answers,
            bool succeeds, const QStringList &messages)
{
    QTest::newRow(name) << serverAuth << proxy << answers << succeeds << messages;
}

void verify()
{
    // Skipping comes first, before a site is prepared or a server is started.
    if (!NginxFixture::isAvailable())
        QSKIP("nginx is not installed");

    QFETCH(bool, serverAuth);
    QFETCH(bool, proxy);
    QFETCH(QStringList, answers);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, messages);

    SampleSite site;
    QVERIFY2(site.prepare(), qPrintable(site.errorString()));
    NginxFixture origin;
    if (serverAuth)
        origin.setBasicAuth(user(), password());
    QVERIFY2(origin.start(site.servedRoot()), qPrintable(origin.errorString()));
    // Started only for proxy rows, but declared here because the message and log checks further
    // down use it too.
    NginxFixture forward;
    ConsoleRun run;
    run.environment = site.environment();
    if (proxy) {
        QVERIFY2(forward.startProxy(proxyUser(), proxyPassword()),
                 qPrintable(forward.errorString()));
        run.environment.insert(QStringLiteral("http_proxy"),
                               QStringLiteral("http://127.0.0.1:%1").arg(forward.port()));
    }
    // The repository's address goes into the installer, so the origin is started before the
    // installer is made.
    QVERIFY2(site.makeInstaller(origin.url(QStringLiteral("/repository"))),
             qPrintable(site.errorString()));
    run.program = site.installer();
    run.arguments = QStringList { QStringLiteral("install") } + site.installArguments();
    run.answers = answers;
    QVERIFY2(run.run(), qPrintable(run.report()));

    // Two typed answers require exactly 2 prompts; a typed answer followed by a null one requires
    // 2 + 1 = 3, as one more prompt is expected after the input has ended. The list must not be
    // empty, since last() is called on it.
    QCOMPARE(run.promptCount(), int(answers.size()) + (answers.last().isNull() ? 1 : 0));
    for (QString message : messages) {
        // arg() prints a warning for a text without a place marker, so only texts that have one go
        // through it.
        if (message.contains(QLatin1String("%1")))
            message = message.arg(forward.port());
        QVERIFY2(run.output.contains(message), qPrintable(message + QLatin1String("\n") + run.report()));
    }
    if (succeeds) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
        QVERIFY2(run.output.contains(QLatin1String("Installation finished!")), qPrintable(run.report()));
        QVERIFY(QFileInfo(site.target() + QStringLiteral("/bin/hello")).isFile());
        QVERIFY(QFileInfo::exists(site.target() + QStringLiteral("/network.xml")));
        if (serverAuth) {
            // Once the typed login was accepted, the metadata and the
            // archives are asked for with it at once: only the description
            // the login was typed for was refused.
            // Each line: the request, its status, the range asked for.
            const QStringList log = origin.accessLog();
            // Matches archive names in which a digit stands right before the part, such as
            // "0bin.7z"; at least two such requests must have been logged.
            QVERIFY(log.filter(QRegularExpression(QStringLiteral("\\d(bin|lib|share)\\.7z"))).size() >= 2);
            // Without a refusal in the log the login was never demanded, and the loop below would
            // prove nothing.
            QVERIFY(!log.filter(QStringLiteral(" 401 ")).isEmpty());
            for (const QString &line : log) {
                // Field 1 is the second word: "/repository/Updates.xml 401 -" gives "401".
                if (line.section(QLatin1Char(' '), 1, 1) == QLatin1String("401"))
                    QVERIFY2(line.contains(QLatin1String("/Updates.xml")), qPrintable(log.join(u'\n')));
            }
        }
    } else {
        QVERIFY2(run.exitCode != 0, qPrintable(run.report()));
        // A failed run must leave neither the payload nor the installer's own record of components
        // in the target folder.
        QVERIFY(!QFileInfo::exists(site.target() + QStringLiteral("/bin/hello")));
        QVERIFY(!QFileInfo::exists(site.target() + QStringLiteral("/components.xml")));
    }
    if (proxy) {
        // Everything went through the proxy.
        QVERIFY(!forward.accessLog().isEmpty());
        // A failing row with a proxy has to fail at the proxy: not one request may have reached
        // the origin.
        if (!succeeds)
            QVERIFY2(origin.accessLog().isEmpty(), qPrintable(origin.accessLog().join(QLatin1Char('\n'))));
    }

    // The typed passwords appear in no output, no echo and no file left
    // behind (the stored ones are kept in protected form).
    const QList<QByteArray> passwords { "s3cret-repo", "s3cret-proxy" };
    for (const QByteArray &secret : passwords) {
        QVERIFY2(!run.output.contains(QLatin1String(secret)), secret.constData());
        QVERIFY2(!run.echoed.contains(secret), run.echoed.constData());
    }
    const QStringList files = site.filesContaining(passwords);
    QVERIFY2(files.isEmpty(), qPrintable(files.join(QLatin1Char(' '))));
}

} // namespace CredentialsCase
