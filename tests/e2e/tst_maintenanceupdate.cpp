/*
 * Installs the first version straight from nginx over https, then rewrites the installed
 * network.xml to name a local proxy, switches the repository to version 2 and runs the maintenance
 * tool's update. The order matters: network.xml lies in the installed target, and the proxy must
 * be running before its port can be written there. The proxy's recorded requests and nginx's log
 * show which way the update went, and the files on disk show its result and whether the proxy
 * password was kept. Both rows share these steps and differ in where the credentials come from.
 */
#include "consolerun.h"
#include "nginxfixture.h"
#include "samplesite.h"
#include "testcertificates.h"
#include "testhttpserver.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QtTest>

// The maintenance tool updates an installation from https through a proxy
// set by hand in network.xml; the proxy tunnels with CONNECT and wants its
// own credentials.
class tst_MaintenanceUpdate : public QObject
{
    Q_OBJECT

private:
    TestCertificates m_certificates;
    QString m_noTrust;

    // The port fills %1 first; the three strings then go in together, so a "%3" inside a user name
    // or "%4" inside a password is not replaced in turn. Nothing is escaped for XML, so the values
    // must be free of characters such as "<" and "&".
    static QByteArray networkXml(quint16 proxyPort, const QString &user, const QString &password,
                                 const QString &cache)
    {
        return QStringLiteral(
            "<?xml version=\"1.0\"?>\n"
            "<Network>\n"
            "  <ProxyType>2</ProxyType>\n"
            "  <Ftp><Host></Host><Port>0</Port><Username></Username><Password></Password></Ftp>\n"
            "  <Http><Host>127.0.0.1</Host><Port>%1</Port><Username>%2</Username>"
            "<Password>%3</Password></Http>\n"
            "  <Repositories/>\n"
            "  <LocalCachePath>%4</LocalCachePath>\n"
            "</Network>\n").arg(proxyPort).arg(user, password, cache).toUtf8();
    }

    // Used for the installer and for the maintenance tool, since both have to accept the
    // certificate of the same server.
    ConsoleRun trustedRun(const SampleSite &site, const QString &program, const QStringList &arguments)
    {
        ConsoleRun run;
        run.program = QStringLiteral("unshare");
        run.arguments = TestCertificates::trustedCommand(m_certificates.trustDirectory(), program,
                                                         arguments);
        run.environment = site.environment();
        return run;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is not installed");
        QVERIFY2(m_certificates.create(), qPrintable(m_certificates.errorString()));
        // Both rows install from the trusted server, so without private trust the whole class is
        // skipped.
        if (!TestCertificates::canTrustPrivately(m_certificates.trustDirectory(), &m_noTrust))
            QSKIP(qPrintable(m_noTrust));
    }

    void update_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("answers");
        // A password written in the clear by hand is still read.
        QTest::newRow("stored in network.xml") << true << QStringList();
        // User name first, then password, in the order of the prompts. For this row network.xml is
        // written with both empty, so the tool has to ask.
        QTest::newRow("typed") << false
            << QStringList { QStringLiteral("traveller"), QStringLiteral("s3cret-proxy") };
    }

    void update()
    {
        QFETCH(bool, stored);
        QFETCH(QStringList, answers);

        SampleSite site;
        QVERIFY2(site.prepare(), qPrintable(site.errorString()));
        NginxFixture nginx;
        nginx.setTls(m_certificates.serverCertificate(), m_certificates.serverKey());
        QVERIFY2(nginx.start(site.servedRoot()), qPrintable(nginx.errorString()));
        QVERIFY2(site.makeInstaller(nginx.url(QStringLiteral("/repository"))),
                 qPrintable(site.errorString()));

        // Runs before the proxy exists and so reaches nginx directly; its requests are in the same
        // access log that is read after the update.
        ConsoleRun install = trustedRun(site, site.installer(),
                                        QStringList { QStringLiteral("install") } + site.installArguments());
        QVERIFY2(install.run(), qPrintable(install.report()));
        QVERIFY2(install.exitCode == 0, qPrintable(install.report()));

        TestHttpServer proxy;
        // Decides on each tunnel: without the right credentials the client is asked for them, with
        // them the 200 opens the tunnel. The handler captures nothing and keeps no state, so every
        // new connection has to bring the credentials again.
        proxy.allowTunnels([](const TestHttpServer::Request &request) {
            if (!TestHttpServer::hasBasicCredentials(request, "proxy-authorization", "traveller",
                                                     "s3cret-proxy")) {
                return TestHttpServer::proxyAuthenticationRequired("proxy");
            }
            return TestHttpServer::status(200);
        });
        QVERIFY2(proxy.start(), qPrintable(proxy.errorString()));
        // Replaces the whole file, so nothing of the settings the installer wrote there survives.
        QFile network(site.target() + QStringLiteral("/network.xml"));
        QVERIFY(network.open(QIODevice::WriteOnly | QIODevice::Truncate));
        network.write(networkXml(proxy.port(), stored ? QStringLiteral("traveller") : QString(),
                                 stored ? QStringLiteral("s3cret-proxy") : QString(), site.cache()));
        // Closing flushes the text to disk before the tool starts, and lets the same object be
        // opened for reading at the end.
        network.close();
        QVERIFY2(site.switchToVersion2(), qPrintable(site.errorString()));
        // The log already holds the install's requests; this count is the mark that the update's
        // have to exceed.
        const int served = int(nginx.accessLog().size());

        ConsoleRun update = trustedRun(site, site.maintenanceTool(),
            { QStringLiteral("update"), QStringLiteral("--cache-path"), site.cache(),
              QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command"),
              QStringLiteral("--verbose") });
        update.answers = answers;
        QVERIFY2(update.run(), qPrintable(update.report()));
        QVERIFY2(update.exitCode == 0, qPrintable(update.report()));
        // None for the stored row, two for the typed one: a stored password that was not read, or
        // a typed one asked for twice, would change the number.
        QCOMPARE(update.promptCount(), int(answers.size()));

        QVERIFY(QFileInfo(site.target() + QStringLiteral("/lib/libsample.so.1.1.0")).isFile());
        // The old version's files go with it.
        QVERIFY2(!QFileInfo::exists(site.target() + QStringLiteral("/lib/libsample.so.1.0.0")),
                 qPrintable(update.report()));
        QVERIFY(QFileInfo(site.target() + QStringLiteral("/bin/sample-helper")).isFile());
        QVERIFY(QFileInfo(site.target() + QStringLiteral("/bin/hello")).isFile());
        QFile registry(site.target() + QStringLiteral("/components.xml"));
        QVERIFY(registry.open(QIODevice::ReadOnly));
        QVERIFY(registry.readAll().contains("1.1.0"));

        // Every request of the update came through an authorised tunnel to
        // the repository's server.
        const QList<TestHttpServer::Request> requests = proxy.requests();
        QVERIFY(!requests.isEmpty());
        bool tunnelled = false;
        // The first CONNECT may come without credentials and be turned away, so one request that
        // carries them is enough. Method and target are checked on all: a plain request, or a
        // tunnel to anything but nginx's port, fails.
        for (const TestHttpServer::Request &request : requests) {
            QCOMPARE(request.method, QByteArray("CONNECT"));
            QCOMPARE(request.target, "127.0.0.1:" + QByteArray::number(nginx.port()));
            tunnelled = tunnelled || TestHttpServer::hasBasicCredentials(
                request, "proxy-authorization", "traveller", "s3cret-proxy");
        }
        QVERIFY(tunnelled);
        // The proxy's record shows only that tunnels were asked for; the longer log shows that
        // requests arrived at the server after the install.
        QVERIFY(nginx.accessLog().size() > served);

        // The update runs with --verbose, so the password has to stay out of the detailed output
        // too, and out of what was echoed when it was typed.
        QVERIFY(!update.output.contains(QLatin1String("s3cret-proxy")));
        QVERIFY(!update.echoed.contains("s3cret-proxy"));
        // The tool writes its settings back: the manual proxy stays, its
        // password no longer in the clear.
        QVERIFY(network.open(QIODevice::ReadOnly));
        QVERIFY(network.readAll().contains("<ProxyType>2</ProxyType>"));
        // Searches the site's files and not just network.xml. In the stored row the password was
        // in that file in the clear before the update, so an empty result means the tool has
        // rewritten it.
        const QStringList files = site.filesContaining({ "s3cret-proxy" });
        QVERIFY2(files.isEmpty(), qPrintable(files.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(tst_MaintenanceUpdate)
#include "tst_maintenanceupdate.moc"
