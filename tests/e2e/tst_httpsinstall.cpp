/*
 * Serves a sample repository over TLS from nginx, runs the console installer against it as a
 * separate process and judges the run by its exit code, its output, the files in the target and
 * the server's access log. The certificates are made once in initTestCase and shared; site and
 * servers are locals of each test. The order within a test is fixed: the site is prepared, the
 * server started on it, and then the installer made, because the repository address it is given
 * comes from the running server. Tests that need a trusted server skip when m_noTrust holds a
 * reason.
 */
#include "consolerun.h"
#include "nginxfixture.h"
#include "samplesite.h"
#include "testcertificates.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

// The installer over https from nginx: a certificate signed by the test's
// own authority is trusted, everything else is refused before anything is
// installed, and a wrong checksum on the server rolls the installation back.
class tst_HttpsInstall : public QObject
{
    Q_OBJECT

private:
    TestCertificates m_certificates;
    // Filled in initTestCase and empty when trust can be set up; otherwise the text becomes the
    // skip message of the tests that need it.
    QString m_noTrust; // why the executable cannot trust the test's authority

    // Sets the certificate before the start, so the server comes up with TLS. The directives are
    // extra nginx configuration, none by default. On false the reason is in the fixture's
    // errorString().
    bool startServer(NginxFixture *nginx, const SampleSite &site, bool trusted,
                     const QString &directives = QString())
    {
        if (trusted)
            nginx->setTls(m_certificates.serverCertificate(), m_certificates.serverKey());
        else
            nginx->setTls(m_certificates.selfSignedCertificate(), m_certificates.selfSignedKey());
        return nginx->start(site.servedRoot(), directives);
    }

    // Runs the installer with only the test's authority trusted.
    ConsoleRun installRun(const SampleSite &site, const QStringList &extra = QStringList())
    {
        ConsoleRun run;
        // The program started is unshare, and the installer is only part of its arguments. A
        // caller that wants the installer without the private trust has to replace both program
        // and arguments, as refused() does.
        run.program = QStringLiteral("unshare");
        run.arguments = TestCertificates::trustedCommand(
            m_certificates.trustDirectory(), site.installer(),
            QStringList { QStringLiteral("install") } + site.installArguments() + extra);
        run.environment = site.environment();
        return run;
    }

    // Checks a program file, the component registry and the maintenance tool. A failing QVERIFY
    // leaves only this function: the test is recorded as failed, but the caller runs on after the
    // call.
    static void verifyNothingInstalled(const SampleSite &site)
    {
        QVERIFY(!QFileInfo::exists(site.target() + QStringLiteral("/bin/hello")));
        QVERIFY(!QFileInfo::exists(site.target() + QStringLiteral("/components.xml")));
        QVERIFY(!QFileInfo::exists(site.maintenanceTool()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class.
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is not installed");
        QVERIFY2(m_certificates.create(), qPrintable(m_certificates.errorString()));
        // The result is not turned into a skip here, because the self-signed row of refused()
        // needs no private trust and can still run.
        TestCertificates::canTrustPrivately(m_certificates.trustDirectory(), &m_noTrust);
    }

    void install_data()
    {
        QTest::addColumn<QString>("queryString");
        QTest::newRow("plain") << QString();
        QTest::newRow("query string") << QStringLiteral("t=1");
    }

    void install()
    {
        QFETCH(QString, queryString);
        if (!m_noTrust.isEmpty())
            QSKIP(qPrintable(m_noTrust));
        SampleSite site;
        QVERIFY2(site.prepare(), qPrintable(site.errorString()));
        NginxFixture nginx;
        QVERIFY2(startServer(&nginx, site, true), qPrintable(nginx.errorString()));
        QVERIFY2(site.makeInstaller(nginx.url(QStringLiteral("/repository"))),
                 qPrintable(site.errorString()));

        // For the second row the extra argument reads "UrlQueryString=t=1"; the first row adds
        // none.
        ConsoleRun run = installRun(site, queryString.isEmpty()
            ? QStringList() : QStringList { QStringLiteral("UrlQueryString=") + queryString });
        QVERIFY2(run.run(), qPrintable(run.report()));
        QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
        QVERIFY2(run.output.contains(QLatin1String("Installation finished!")), qPrintable(run.report()));
        QVERIFY2(!run.output.contains(QLatin1String("SSL error")), qPrintable(run.report()));

        QVERIFY(QFileInfo(site.target() + QStringLiteral("/bin/hello")).isFile());
        QVERIFY(QFileInfo(site.target() + QStringLiteral("/lib/libsample.so.1")).isSymLink());
        for (const char *file : { "/components.xml", "/maintenancetool", "/maintenancetool.dat",
                                  "/maintenancetool.ini", "/network.xml" }) {
            QVERIFY2(QFile::exists(site.target() + QLatin1String(file)), file);
        }

        // One query number per process on every description request, after
        // the configured query string; checksums carry the query string alone.
        const QStringList log = nginx.accessLog();
        const QString prefix = queryString.isEmpty() ? QString() : queryString + QLatin1Char('&');
        // With "t=1" the prefix is "t=1&", and a line has to begin like
        // "/repository/Updates.xml?t=1&123 ". The prefix is escaped so that its characters are
        // taken literally, and the closing space rules out anything after the number.
        const QRegularExpression description(QStringLiteral("^/repository/Updates\\.xml\\?%1(\\d+) ")
                                             .arg(QRegularExpression::escape(prefix)));
        // A set, so repeated requests with the same number count once. A size of 1 at the end
        // means that at least one description was requested and that all of them carried the same
        // number.
        QSet<QString> numbers;
        int checksums = 0;
        for (const QString &line : log) {
            // Holds for every request, so a single redirect, missing file or server error fails
            // the test even if the installer recovered from it.
            QVERIFY2(line.contains(QLatin1String(" 200 ")), qPrintable(line));
            if (line.contains(QLatin1String("Updates.xml"))) {
                const QRegularExpressionMatch match = description.match(line);
                QVERIFY2(match.hasMatch(), qPrintable(line));
                numbers.insert(match.captured(1));
            }
            // Either ".sha1 " or, for the second row, ".sha1?t=1 ". The space that ends the
            // address makes a number appended to a checksum request fail the match.
            const QString checksumSuffix = queryString.isEmpty()
                ? QStringLiteral(".sha1 ") : QStringLiteral(".sha1?") + queryString + QLatin1Char(' ');
            if (line.contains(QLatin1String(".sha1"))) {
                QVERIFY2(line.contains(checksumSuffix), qPrintable(line));
                ++checksums;
            }
        }
        QCOMPARE(numbers.size(), 1);
        QCOMPARE(checksums, 3); // the archives of the two default components
    }

    // The column trusted selects both the server's certificate and the way the installer is
    // started. The redirect row needs a trusted server, since a refused certificate would end the
    // run before the redirect was seen.
    void refused_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("redirectToHttp");
        QTest::addColumn<QString>("message");
        QTest::newRow("self-signed certificate") << false << false
            << QStringLiteral("The certificate is self-signed, and untrusted");
        QTest::newRow("redirect to http") << true << true << QStringLiteral("is not allowed");
    }

    // Nothing that the refused server or a plain http server could send
    // gets installed.
    void refused()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, redirectToHttp);
        QFETCH(QString, message);
        if (trusted && !m_noTrust.isEmpty())
            QSKIP(qPrintable(m_noTrust));
        SampleSite site;
        QVERIFY2(site.prepare(), qPrintable(site.errorString()));
        // Serves the same folder as the https server, so a redirect that was followed would find a
        // complete repository. It has to start first because its port goes into the other server's
        // directives.
        NginxFixture plain;
        QVERIFY2(plain.start(site.servedRoot()), qPrintable(plain.errorString()));
        NginxFixture nginx;
        const QString directives = redirectToHttp
            ? QStringLiteral("location /repository/ { return 302 http://127.0.0.1:%1$request_uri; }")
                  .arg(plain.port())
            : QString();
        QVERIFY2(startServer(&nginx, site, trusted, directives), qPrintable(nginx.errorString()));
        QVERIFY2(site.makeInstaller(nginx.url(QStringLiteral("/repository"))),
                 qPrintable(site.errorString()));

        ConsoleRun run = installRun(site);
        if (!trusted) {
            // The system's own certificates: the test's authority is not among them.
            run.program = site.installer();
            run.arguments = QStringList { QStringLiteral("install") } + site.installArguments();
        }
        QVERIFY2(run.run(), qPrintable(run.report()));
        QVERIFY2(run.exitCode != 0, qPrintable(run.report()));
        QVERIFY2(run.output.contains(message), qPrintable(run.report()));
        // Only the certificate row fails in TLS; the redirect is refused after a good handshake,
        // so no SSL error is asked of it.
        if (!trusted)
            QVERIFY2(run.output.contains(QLatin1String("SSL error:")), qPrintable(run.report()));
        QVERIFY2(!run.output.contains(QLatin1String("Installation finished!")), qPrintable(run.report()));
        verifyNothingInstalled(site);
        // The redirect must not even be tried: a request to the plain server fails the test
        // whatever the installer did with the answer.
        QVERIFY2(plain.accessLog().isEmpty(), qPrintable(plain.accessLog().join(QLatin1Char('\n'))));
        // Requests for descriptions may reach the https server, but none for an archive.
        for (const QString &line : nginx.accessLog())
            QVERIFY2(!line.contains(QLatin1String(".7z")), qPrintable(line));
    }

    // The server's checksum of one archive is wrong: three attempts, each
    // reported, then the installation is rolled back.
    void wrongChecksum()
    {
        if (!m_noTrust.isEmpty())
            QSKIP(qPrintable(m_noTrust));
        SampleSite site;
        QVERIFY2(site.prepare(), qPrintable(site.errorString()));
        // Changed after prepare() has written the repository and before the server starts, so
        // every attempt reads the same wrong value. It has the 40 hex digits of a SHA-1, so it
        // fails by comparison and not by its form.
        QFile checksum(site.repository() + QStringLiteral("/sample.tools/1.0.0lib.7z.sha1"));
        QVERIFY2(checksum.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(checksum.fileName()));
        checksum.write("0123456789abcdef0123456789abcdef01234567");
        checksum.close();
        NginxFixture nginx;
        QVERIFY2(startServer(&nginx, site, true), qPrintable(nginx.errorString()));
        QVERIFY2(site.makeInstaller(nginx.url(QStringLiteral("/repository"))),
                 qPrintable(site.errorString()));

        ConsoleRun run = installRun(site);
        QVERIFY2(run.run(), qPrintable(run.report()));
        QVERIFY2(run.exitCode != 0, qPrintable(run.report()));
        QCOMPARE(run.output.count(QLatin1String("Expected: 0123456789abcdef0123456789abcdef01234567")), 3);
        // The port differs between runs and is matched as digits; the dots are escaped to match
        // only themselves.
        QCOMPARE(run.output.count(QRegularExpression(QStringLiteral(
                     "Hash verification error while downloading https://127\\.0\\.0\\.1:\\d+/"
                     "repository/sample\\.tools/1\\.0\\.0lib\\.7z\\. This can be a "
                     "temporary error, retrying download\\."))), 3);
        // The last line names the archive and its component.
        QVERIFY2(run.output.contains(QLatin1String("Cannot verify Hash of archive \"1.0.0lib.7z\" of component ")),
                 qPrintable(run.report()));
        QVERIFY2(!run.output.contains(QLatin1String("Installation finished!")), qPrintable(run.report()));
        verifyNothingInstalled(site);
        int archiveRequests = 0;
        // Adds 1 for each line that matches. The space after ".7z" keeps the requests for
        // "1.0.0lib.7z.sha1" out of the count, so 3 means three downloads of the archive itself.
        for (const QString &line : nginx.accessLog())
            archiveRequests += line.startsWith(QLatin1String("/repository/sample.tools/1.0.0lib.7z "));
        QCOMPARE(archiveRequests, 3);
    }
};

// The class is declared in a source file, so its moc output has to be included here for Q_OBJECT
// to link.
QTEST_GUILESS_MAIN(tst_HttpsInstall)
#include "tst_httpsinstall.moc"
