#include "lockfile.h"

#include "entrytestutils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace EntryTest;

// The start-up of an installer or a maintenance tool: its content, its role,
// the single instance.
class tst_StartUp : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(resetDirectory()); }
    void startUp_data();
    void startUp();
    void singleInstance();
    void sampleInstaller();
};

void tst_StartUp::startUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text"); // in standard output or error
    QTest::addColumn<QString>("absent");

    const QString refusedList = QStringLiteral("Cannot list installed packages with installer.");
    QTest::newRow("installer refuses list") << "installer" << QStringList{ "list" } << 1 << refusedList
                                            << "Resource tree:";
    QTest::newRow("empty cache path") << "installer" << QStringList{ "list", "--cache-path", "" } << 1
                                      << "Empty value for option 'cache-path'." << refusedList;
    QTest::newRow("updater from an installer") << "installer" << QStringList{ "list", "--start-updater" } << 1
                                               << "Cannot start installer binary as updater." << refusedList;
    QTest::newRow("thread count") << "installer" << QStringList{ "li", "--max-concurrent-operations", "four" }
                                  << 1 << "Invalid value for 'max-concurrent-operations'." << QString();
    QTest::newRow("only commas") << "installer" << QStringList{ "list", "--add-repository", ",," } << 1
                                 << "Empty repository list for option 'addRepository'." << QString();
    QTest::newRow("missing compressed repository")
        << "installer" << QStringList{ "list", "--install-compressed-repository", "/nonexistent/r.7z" } << 1
        << "The file /nonexistent/r.7z does not exist." << QString();
    QTest::newRow("button name") << "installer"
                                 << QStringList{ "list", "--auto-answer", "OverwriteTargetDirectory=yes" } << 1
                                 << "Invalid button value QMessageBox::yes " << refusedList;
    QTest::newRow("answer syntax") << "installer"
                                   << QStringList{ "list", "--auto-answer", "a=Yes,OverwriteTargetDirectory" }
                                   << 1 << "Incorrect arguments for auto-answer" << refusedList;
    QTest::newRow("valid answers") << "installer"
                                   << QStringList{ "list", "--auto-answer", "a=Yes,,b=Cancel=x" } << 1
                                   << refusedList << QString();
    QTest::newRow("secret values masked")
        << "installer" << QStringList{ "list", "--start-client", "sock,topsecretkey" } << 1
        << "Arguments: " << "topsecretkey";
    QTest::newRow("credentials never logged")
        << "installer" << QStringList{ "list", "--add-repository", "http://user:pw@127.0.0.1:1/repo,," } << 1
        << "Adding custom repository: \"http://127.0.0.1:1/repo\"" << "pw@";
    QTest::newRow("logging rules replace the headless filter")
        << "installer" << QStringList{ "list", "--logging-rules", "tavlo.server=true" } << 1 << QString()
        << "Arguments:";
    QTest::newRow("developer log at level two") << "installer" << QStringList{ "list", "-d" } << 1
                                                << "Resource tree:\n" << QString();
    QTest::newRow("no content") << "bare" << QStringList{ "list" } << 1 << "No marker found, stopped after"
                                << refusedList;
    QTest::newRow("installer.dat takes the program's place")
        << "beside" << QStringList{ "list" } << 1 << refusedList << QString();
    QTest::newRow("disabled by the vendor") << "nocli" << QStringList{ "list" } << 1
        << "Command line interface support disabled from installer configuration by vendor!" << refusedList;
    QTest::newRow("disabled for clear-cache too") << "nocli" << QStringList{ "clear-cache" } << 1
        << "Command line interface support disabled from installer configuration by vendor!" << QString();
    QTest::newRow("maintenance tool lists") << "tool" << QStringList{ "list" } << 0 << QString()
                                            << refusedList;
    QTest::newRow("maintenance tool as updater") << "tool" << QStringList{ "list", "--start-updater" } << 0
                                                 << QString() << "Cannot start";
    QTest::newRow("maintenance tool without names")
        << "tool" << QStringList{ "install", "x=y" } << 1
        << "Cannot perform default installation with maintenance tool." << QString();
    QTest::newRow("content found by its marker") << "moved" << QStringList{ "list" } << 0 << QString()
                                                 << "No marker found";
}

void tst_StartUp::startUp()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, text);
    QFETCH(QString, absent);

    QString program;
    if (kind == QLatin1String("installer") || kind == QLatin1String("nocli")) {
        program = makeInstaller(QStringLiteral("sdk"), QStringLiteral("setup"),
                                kind == QLatin1String("nocli") ? QStringLiteral("nocli") : QStringLiteral("plain"));
    } else if (kind == QLatin1String("bare")) {
        program = QStringLiteral(TAVLO_INSTALLER);
    } else if (kind == QLatin1String("beside")) {
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("sdk"))));
        program = m_dir->filePath(QStringLiteral("sdk/setup"));
        QVERIFY(QFile::copy(QStringLiteral(TAVLO_INSTALLER), program));
        makeInstaller(QStringLiteral("sdk"), QStringLiteral("installer.dat"), QStringLiteral("plain"));
    } else {
        // A maintenance tool: a small content block with its marker, the real
        // content in a .dat file beside it.
        program = makeInstaller(QStringLiteral("sdk"), QStringLiteral("maintenancetool"),
                                QStringLiteral("plain"), scMarkerMaintenance);
        QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
        const QString dat = kind == QLatin1String("moved") ? QStringLiteral("tool.dat")
                                                            : QStringLiteral("maintenancetool.dat");
        makeInstaller(QStringLiteral("sdk"), dat, QStringLiteral("plain"), scMarkerMaintenance,
                      QStringLiteral("/dev/null"), scCookieDat);
    }
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    if (!arguments.contains(QStringLiteral("--cache-path")))
        arguments << QStringLiteral("--cache-path") << m_dir->filePath(QStringLiteral("cache"));
    const Outcome outcome = runProgram(program, arguments);
    QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY2(outcome.all().contains(text), qPrintable(outcome.all().left(2000)));
    if (!absent.isEmpty())
        QVERIFY2(!outcome.all().contains(absent), qPrintable(outcome.all().left(2000)));
}

void tst_StartUp::singleInstance()
{
    const QString program = makeInstaller(QStringLiteral("sdk"), QStringLiteral("setup"), QStringLiteral("plain"));
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    const QStringList arguments{ QStringLiteral("list"), QStringLiteral("--cache-path"),
                                 m_dir->filePath(QStringLiteral("cache")) };
    const QString busy = QStringLiteral("Another setup instance is already running. Wait until it finishes, "
                                        "close it, or restart your system.");

    LumoUpdater::LockFile lock(QDir::tempPath() + QStringLiteral("/setup1234865.lock"));
    QVERIFY2(lock.lock(), qPrintable(lock.errorString()));

    // Only the lock is held elsewhere: the start-up goes on.
    Outcome outcome = runProgram(program, arguments);
    QVERIFY2(outcome.all().contains(QLatin1String("Cannot list installed packages with installer.")),
             qPrintable(outcome.all()));
    QVERIFY(!outcome.all().contains(busy));

    // A second process of this executable runs as well, waiting at a console
    // question on a terminal: refused.
    const QString full = m_dir->filePath(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(full + QStringLiteral("/sub")));
    QProcess first;
    first.start(QStringLiteral("script"),
                { QStringLiteral("-qfec"),
                  QStringLiteral("'%1' install sample.base --root '%2' --cache-path '%3'")
                      .arg(program, full, m_dir->filePath(QStringLiteral("cache"))),
                  QStringLiteral("/dev/null") });
    QVERIFY(first.waitForStarted());
    QByteArray firstOutput;
    while (!firstOutput.contains("Do you want to continue?") && first.waitForReadyRead(20000))
        firstOutput += first.readAllStandardOutput();
    QVERIFY2(firstOutput.contains("Do you want to continue?"), firstOutput.constData());
    outcome = runProgram(program, arguments);
    first.write("No\n");
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.all().contains(busy), qPrintable(outcome.all()));
    QVERIFY(lock.unlock());

    // Neither: the lock is taken and given back.
    outcome = runProgram(program, arguments);
    QVERIFY(!outcome.all().contains(busy));
    QVERIFY(!QFile::exists(QDir::tempPath() + QStringLiteral("/setup1234865.lock")));
}

// What the build writes for the README's first command.
void tst_StartUp::sampleInstaller()
{
    const QString path = QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer");
    QFile sample(path);
    QFile executable(QStringLiteral(TAVLO_INSTALLER));
    QVERIFY(sample.open(QIODevice::ReadOnly) && executable.open(QIODevice::ReadOnly));
    const QByteArray program = executable.readAll();
    const QByteArray bytes = sample.readAll();
    QVERIFY(bytes.startsWith(program));
    QCOMPARE(sample.permissions() & 0x7777, QFileDevice::Permissions(0x7555) | QFileDevice::WriteOwner
                                                 | QFileDevice::WriteUser);
    auto int64At = [&bytes](int fromEnd) {
        quint64 value = 0;
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | quint8(bytes.at(bytes.size() - fromEnd + i));
        return value;
    };
    QCOMPARE(int64At(8), Q_UINT64_C(0xc2630a1c99d668f8));
    QCOMPARE(int64At(16), Q_UINT64_C(0x12023233));

    QFile config(QStringLiteral(TAVLO_SAMPLE_DIR "/installer/installer-config/config.xml"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QByteArray xml = config.readAll();
    QVERIFY(xml.contains("<Name>Sample SDK</Name>") && xml.contains("<TargetDir>@HomeDir@/SampleSDK</TargetDir>"));
    QVERIFY(xml.contains("<Url>file://" TAVLO_SAMPLE_DIR "/repository</Url>"));
    QVERIFY(!xml.contains("<Enabled>"));
    for (const char *repository : { "/repository/Updates.xml", "/repository-v2/Updates.xml" })
        QVERIFY(QFile::exists(QStringLiteral(TAVLO_SAMPLE_DIR) + QLatin1String(repository)));

    // Its configuration is the one the start-up reads.
    const Outcome outcome = runProgram(path, { QStringLiteral("list"), QStringLiteral("--cache-path"),
                                               m_dir->filePath(QStringLiteral("cache")) });
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.out.contains(QLatin1String("Cannot list installed packages with installer.")),
             qPrintable(outcome.all()));
}

QTEST_GUILESS_MAIN(tst_StartUp)
#include "tst_startup.moc"
