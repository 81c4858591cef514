#include <QtCore/QProcess>
#include <QtTest/QtTest>

// The executable as a user starts it: what it prints and how it ends.
class tst_Entry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpAndCommandWords_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // a text standard output holds
        QTest::addColumn<QString>("err"); // a text standard error holds
        const QString notBuilt = QStringLiteral("Installing and maintaining packages is not available in this build.");
        QTest::newRow("help") << QStringList{ "--help" } << 0 << "  -t, --root <directory>" << QString();
        QTest::newRow("help with Qt's options") << QStringList{ "--help-all" } << 0 << "--qmljsdebugger <value>"
                                                << QString();
        QTest::newRow("help wins over a command") << QStringList{ "frobnicate", "-h" } << 0 << "Commands:"
                                                  << QString();
        QTest::newRow("unknown word") << QStringList{ "frobnicate" } << 1 << QString()
                                      << "Unknown command: frobnicate. Run with --help to see the commands.";
        QTest::newRow("unknown word after -d") << QStringList{ "-d", "frobnicate", "x" } << 1 << QString()
                                               << "Unknown command: frobnicate.";
        QTest::newRow("command word") << QStringList{ "install", "pkg" } << 1 << QString() << notBuilt;
        QTest::newRow("installer value only") << QStringList{ "key=value" } << 1 << QString() << notBuilt;
    }

    void helpAndCommandWords()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess installer;
        installer.start(QStringLiteral(TAVLO_INSTALLER), arguments);
        QVERIFY(installer.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(installer.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(installer.readAllStandardError());
        QCOMPARE(installer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(installer.exitCode(), exitCode);
        QVERIFY2(output.contains(out), qPrintable(output.left(300)));
        QVERIFY2(errors.contains(err), qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(tst_Entry)
#include "tst_entry.moc"
