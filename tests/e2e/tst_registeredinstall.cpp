#include "consolerun.h"
#include "nginxfixture.h"
#include "repositorybuilder.h"
#include "samplesite.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QtTest>

// The executable installs many components over plain HTTP from nginx,
// started as a user starts it (default options, no test environment). Each component is registered as it is
// installed; a failure late in the run still rolls everything back, and a
// finished run leaves one whole registry and nothing beside it.
class tst_RegisteredInstall : public QObject
{
    Q_OBJECT

    static constexpr int Components = 40;

    static QString name(int index)
    {
        return QStringLiteral("bench.c%1").arg(index, 2, 10, QLatin1Char('0'));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!NginxFixture::isAvailable())
            QSKIP("nginx is not installed");
    }

    void install_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("whole run") << QString();
        // The last component's own operation fails after every other
        // component was registered.
        QTest::newRow("operation of the last component") << QStringLiteral("operation");
        // The last archive's checksum is wrong on the server: the others
        // are in by then.
        QTest::newRow("checksum of the last component") << QStringLiteral("checksum");
        // The last archive is missing on the server (404), after the
        // others were fetched and extracted.
        QTest::newRow("archive of the last component") << QStringLiteral("missing");
    }
    void install()
    {
        QFETCH(QString, fault);
        SampleSite site;
        QVERIFY2(site.prepare(false), qPrintable(site.errorString()));
        TestSupport::RepositorySpec spec;
        spec.applicationName = QStringLiteral("Sample SDK");
        for (int i = 0; i < Components; ++i) {
            TestSupport::RepositoryPackage package = TestSupport::RepositoryBuilder::singleFilePackage(
                name(i), QStringLiteral("content.tar.gz"),
                QStringLiteral("data/%1/file.txt").arg(name(i)), QByteArray(4096, char('a' + i % 26)));
            if (i == Components - 1 && fault == QLatin1String("operation")) {
                package.scriptFile = QStringLiteral("installscript.qs");
                package.scriptText = "function Component() {}\n"
                                     "Component.prototype.createOperations = function() {\n"
                                     "    component.createOperations();\n"
                                     "    component.addOperation(\"Copy\", \"/nonexistent/source\", "
                                     "\"@TargetDir@/copied\");\n"
                                     "}\n";
            }
            spec.packages.append(package);
        }
        QString error;
        QVERIFY2(TestSupport::RepositoryBuilder::write(spec, site.repository(), &error), qPrintable(error));
        if (fault == QLatin1String("checksum")) {
            QFile checksum(site.repository() + QLatin1Char('/') + name(Components - 1)
                           + QStringLiteral("/1.0.0content.tar.gz.sha1"));
            QVERIFY(checksum.open(QIODevice::WriteOnly | QIODevice::Truncate));
            checksum.write("0123456789abcdef0123456789abcdef01234567");
        }
        if (fault == QLatin1String("missing")) {
            QVERIFY(QFile::remove(site.repository() + QLatin1Char('/') + name(Components - 1)
                                  + QStringLiteral("/1.0.0content.tar.gz")));
        }
        NginxFixture nginx;
        QVERIFY2(nginx.start(site.servedRoot()), qPrintable(nginx.errorString()));
        QVERIFY2(site.makeInstaller(nginx.url(QStringLiteral("/repository"))), qPrintable(site.errorString()));

        ConsoleRun run = site.installRun();
        QVERIFY2(run.run(), qPrintable(run.report()));

        const QString registry = site.target() + QStringLiteral("/components.xml");
        if (fault.isEmpty()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
            QFile file(registry);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll().count("<Package>"), Components);
            QVERIFY(QFileInfo::exists(site.target() + QStringLiteral("/data/%1/file.txt").arg(name(Components - 1))));
            const QStringList beside = QDir(site.target()).entryList({ QStringLiteral("components.xml*") },
                                                                      QDir::Files | QDir::Hidden);
            QCOMPARE(beside, QStringList { QStringLiteral("components.xml") });
            return;
        }
        // Failed as a run fails, not killed by a signal (-1).
        QVERIFY2(run.exitCode > 0, qPrintable(run.report()));
        QVERIFY2(!run.output.contains(QLatin1String("Installation finished!")), qPrintable(run.report()));
        // Nothing of any component is left: files, registry, journal.
        const QStringList left = SampleSite::filesBelow(site.target());
        QVERIFY2(left.filter(QStringLiteral("data/")).isEmpty(),
                 qPrintable(left.join(QLatin1Char(' ')) + QStringLiteral("\nexit code %1\n").arg(run.exitCode)
                            + run.output.mid(qMax(0, run.output.indexOf(QLatin1String("ERROR: "))), 6000)));
        QVERIFY2(left.filter(QStringLiteral("components.xml")).isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
        QVERIFY(!QFileInfo::exists(site.maintenanceTool()));
    }
};

QTEST_GUILESS_MAIN(tst_RegisteredInstall)
#include "tst_registeredinstall.moc"
