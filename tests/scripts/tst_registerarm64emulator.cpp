#include <QtCore/QProcess>
#include <QtTest/QtTest>

// scripts/register-arm64-emulator in a root of its own (a user and mount
// namespace with a fresh /proc): it registers where nothing is, says
// "already registered" where the entry is, and unmounts what it mounted
// unless the new registration lives on that mount.
class tst_RegisterArm64Emulator : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
};

void tst_RegisterArm64Emulator::run_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("mounted");
    QTest::addColumn<QString>("entry");

    QTest::newRow("nothing mounted or registered: registers, keeps its mount")
        << "fresh" << 0 << "registering the arm64 emulator" << true << "enabled";
    QTest::newRow("mounted and registered") << "registered" << 0 << "already registered" << true
                                            << "enabled";
    QTest::newRow("the host's entry, this /proc without the mount: unmounts again")
        << "host" << 0 << "already registered" << false << "enabled";
    QTest::newRow("line refused: unmounts again") << "refused" << 1 << "refused the registration" << false
                                                  << "none";
}

void tst_RegisterArm64Emulator::run()
{
    QFETCH(QString, before);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(bool, mounted);
    QFETCH(QString, entry);

    QProcess root;
    root.setProcessChannelMode(QProcess::MergedChannels);
    root.start(QStringLiteral("unshare"),
               {"-U", "-r", "-m", "-p", "-f", "--mount-proc", "sh", TAVLO_TEST_DATA_DIR "/binfmtroot.sh",
                TAVLO_SOURCE_DIR "/scripts/register-arm64-emulator", before});
    QVERIFY(root.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(root.readAll());
    // Old kernels and locked-down machines allow no user namespace, or no
    // binfmt_misc of its own in one.
    if (root.exitStatus() != QProcess::NormalExit || root.exitCode() != 0)
        QSKIP(qPrintable("this machine gives no user namespace a binfmt_misc of its own: " + out));

    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 3, qPrintable(out));
    const QString entryLine = lines.takeLast();
    const QString mountedLine = lines.takeLast();
    const QString exitLine = lines.takeLast();
    const QString output = lines.join(QLatin1Char('\n'));
    QVERIFY2(exitLine == QStringLiteral("exit %1").arg(exitCode), qPrintable(out));
    QVERIFY2(output.contains(said), qPrintable(out));
    QVERIFY2(!output.contains(QLatin1String("File exists")), qPrintable(out));
    QVERIFY2(mountedLine == (mounted ? "mounted yes" : "mounted no"), qPrintable(out));
    QVERIFY2(entryLine == "entry " + entry, qPrintable(out));
}

QTEST_GUILESS_MAIN(tst_RegisterArm64Emulator)
#include "tst_registerarm64emulator.moc"
