#include "consolerun.h"
#include "nginxfixture.h"
#include "randombytes.h"
#include "repositorybuilder.h"
#include "samplesite.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QtTest>

// The executable, as a user starts it, installs from a mirror that serves
// each address only one or two connections at once (nginx's limit_conn) and
// refuses the others with 503: it asks the mirror for fewer at a time, and
// every file arrives whole.
class tst_BusyMirror : public QObject
{
    Q_OBJECT

    // More archives than the mirror serves at once, several to each of the
    // downloaders that share a batch.
    static constexpr int Components = 12;

    static QString name(int index) { return QStringLiteral("busy.c%1").arg(index); }

private Q_SLOTS:
    void install_data()
    {
        QTest::addColumn<int>("connections");
        QTest::newRow("limit_conn 1") << 1;
        QTest::newRow("limit_conn 2") << 2;
    }
    void install()
    {
        QFETCH(int, connections);
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is not installed");
        SampleSite site;
        QVERIFY2(site.prepare(false), qPrintable(site.errorString()));
        TestSupport::RepositorySpec spec;
        spec.applicationName = QStringLiteral("Sample SDK");
        QList<QByteArray> contents;
        for (int i = 0; i < Components; ++i) {
            // Random bytes stay as large in their archive.
            contents.append(randomBytes(512 * 1024));
            spec.packages.append(TestSupport::RepositoryBuilder::singleFilePackage(
                name(i), QStringLiteral("content.tar.gz"),
                QStringLiteral("data/%1/file.bin").arg(name(i)), contents.constLast()));
        }
        QString error;
        QVERIFY2(TestSupport::RepositoryBuilder::write(spec, site.repository(), &error), qPrintable(error));

        NginxFixture nginx;
        nginx.setHttpDirectives(QStringLiteral("limit_conn_zone $binary_remote_addr zone=peraddress:1m;"));
        // A small send buffer keeps each answer open until the client has
        // read most of it, so that the requests meet at the server.
        nginx.setListenParameters(QStringLiteral("sndbuf=16k"));
        QVERIFY2(nginx.start(site.servedRoot(), QStringLiteral("limit_conn peraddress %1;").arg(connections)),
                 qPrintable(nginx.errorString()));
        QVERIFY2(site.makeInstaller(nginx.url(QStringLiteral("/repository"))), qPrintable(site.errorString()));

        ConsoleRun run = site.installRun();
        QVERIFY2(run.run(), qPrintable(run.report()));
        QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
        QVERIFY2(run.output.contains(QLatin1String("Installation finished!")), qPrintable(run.report()));
        for (int i = 0; i < Components; ++i) {
            QFile file(site.target() + QStringLiteral("/data/%1/file.bin").arg(name(i)));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            QVERIFY2(file.readAll() == contents.at(i), qPrintable(file.fileName()));
        }
        QVERIFY(QFileInfo::exists(site.maintenanceTool()));
        // The mirror did refuse requests on the way, and the installer says
        // that it asks for fewer.
        QVERIFY2(!nginx.accessLog().filter(QStringLiteral(" 503 ")).isEmpty(),
                 qPrintable(nginx.accessLog().join(QLatin1Char('\n'))));
        QVERIFY2(run.output.contains(QLatin1String("from now on it gets at most")), qPrintable(run.output));
    }
};

QTEST_GUILESS_MAIN(tst_BusyMirror)
#include "tst_busymirror.moc"
