#include "lockfile.h"

#include "emulation.h"
#include "entrytestutils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace EntryTest;

// One process of an installer at a time, and the sample installer the build
// writes.
class tst_SingleInstance : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(resetDirectory()); }
    void singleInstance();
    void sampleInstaller();
};

void tst_SingleInstance::singleInstance()
{
    const QString program = makeInstaller(QStringLiteral("sdk"), QStringLiteral("setup"), QStringLiteral("plain"));
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    const QStringList arguments{ QStringLiteral("list"), QStringLiteral("--cache-path"),
                                 m_dir->filePath(QStringLiteral("cache")) };
    const QString busy = QStringLiteral("Another setup instance is already running. Wait until it finishes, "
                                        "close it, or restart your system.");

    const QString lockPath = QDir::tempPath() + QStringLiteral("/setup1234865.lock");
    LumoUpdater::LockFile lock(lockPath);
    QVERIFY2(lock.lock(), qPrintable(lock.errorString()));

    // Only the lock is held elsewhere: a run that changes the machine goes on
    // without it and says so, once, in the lock file's words.
    Outcome outcome = runProgram(program, { QStringLiteral("install"), QStringLiteral("--root"),
                                            m_dir->filePath(QStringLiteral("unlocked")), QStringLiteral("--cache-path"),
                                            m_dir->filePath(QStringLiteral("cache")), QStringLiteral("--confirm-command") });
    QVERIFY2(!outcome.all().contains(busy), qPrintable(outcome.all()));
    QVERIFY2(outcome.all().count(QStringLiteral("Cannot obtain the lock for \"%1\": ").arg(lockPath)) == 1,
             qPrintable(outcome.all()));
    // A command that only reads does not look at the lock.
    outcome = runProgram(program, arguments);
    QVERIFY2(outcome.all().contains(QLatin1String("Cannot list installed packages with installer.")),
             qPrintable(outcome.all()));
    QVERIFY(!outcome.all().contains(busy));
    QVERIFY2(!outcome.all().contains(QLatin1String("Cannot obtain the lock")), qPrintable(outcome.all()));

    // A second process of this executable runs as well, waiting at a console
    // question on a terminal: refused.
    TAVLO_SKIP_UNDER_EMULATOR(TAVLO_EMULATED_EXE_REASON);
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
    outcome = runProgram(program, { QStringLiteral("remove"), QStringLiteral("sample.base"), QStringLiteral("--cache-path"),
                                    m_dir->filePath(QStringLiteral("cache")) });
    // A command that changes nothing is not one the check keeps away.
    const Outcome listing = runProgram(program, arguments);
    first.write("No\n");
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.all().contains(busy), qPrintable(outcome.all()));
    QVERIFY2(!listing.all().contains(busy), qPrintable(listing.all()));
    QVERIFY(lock.unlock());

    // Neither: the lock is taken and given back.
    outcome = runProgram(program, arguments);
    QVERIFY(!outcome.all().contains(busy));
    QVERIFY(!QFile::exists(QDir::tempPath() + QStringLiteral("/setup1234865.lock")));
}

// What the build writes for the README's first command.
void tst_SingleInstance::sampleInstaller()
{
    const QString path = QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer");
    QFile sample(path);
    QFile executable(QStringLiteral(TAVLO_INSTALLER));
    QVERIFY(sample.open(QIODevice::ReadOnly) && executable.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    // The program, stamped with the time the sample installer was written.
    const QByteArray program = stampedProgram(executable.readAll(), bytes);
    QVERIFY(!program.isEmpty());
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

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
