/*
 * Runs the dependency check script on prepared executables and compares its exit code and messages
 * with what each case expects. check_data() supplies a list of files, an exit code and a text for
 * each row, and QtTest calls check() once per row. A passing row must leave the error output
 * empty, while a failing one must have the row's text in it.
 */
#include <QtCore/QProcess>
#include <QtTest/QtTest>

// scripts/check-static-deps, the guard of the self-contained release: it
// must let through what a desktop has and name anything else.
class tst_CheckStaticDeps : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
};

void tst_CheckStaticDeps::check_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("named");

    const QString plain = QStringLiteral(TAVLO_PLAIN_FIXTURE);
    const QString qt = QStringLiteral(TAVLO_QT_FIXTURE);
    // An expected exit code of 0 leaves the text empty, since check() looks at it just for failing
    // rows.
    QTest::newRow("runtime only") << QStringList{plain} << 0 << QString();
    QTest::newRow("planted shared Qt") << QStringList{qt} << 1 << QStringLiteral("libQt6Core.so.6");
    // The bad file sits in the middle, so a script that judged by its first or its last file alone
    // would fail this row.
    QTest::newRow("one bad among good") << QStringList{plain, qt, plain} << 1
                                        << QStringLiteral("libQt6Core.so.6");
    // The loader reads an empty or relative entry from the current folder.
    const QString emptyRunpath = QStringLiteral(TAVLO_EMPTY_RUNPATH_FIXTURE);
    const QString relativeRpath = QStringLiteral(TAVLO_RELATIVE_RPATH_FIXTURE);
    const QString currentFolder = QStringLiteral("searches for libraries relative to the current folder: ");
    QTest::newRow("empty search path entries") << QStringList{emptyRunpath} << 1
                                               << currentFolder + QLatin1String("(empty) (empty)");
    QTest::newRow("relative search path entry") << QStringList{relativeRpath} << 1
                                                << currentFolder + QLatin1String("lib");
    QTest::newRow("origin and absolute folders") << QStringList{QStringLiteral(TAVLO_ORIGIN_RUNPATH_FIXTURE)}
                                                 << 0 << QString();
    QTest::newRow("not an executable") << QStringList{QStringLiteral(TAVLO_TEST_DATA_DIR "/depsfixture.cpp")}
                                       << 1 << QStringLiteral("not an ELF file");
    QTest::newRow("missing file") << QStringList{plain + QStringLiteral(".missing")} << 1
                                  << QStringLiteral("no such file");
}

void tst_CheckStaticDeps::check()
{
    QFETCH(QStringList, files);
    QFETCH(int, exitCode);
    QFETCH(QString, named);

    QProcess check;
    check.start(QStringLiteral(TAVLO_SOURCE_DIR "/scripts/check-static-deps"), files);
    // Also false when the script could not be started at all.
    QVERIFY(check.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(check.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(check.readAllStandardError());
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(check.exitStatus(), QProcess::NormalExit);
    QVERIFY2(check.exitCode() == exitCode, qPrintable(out + err));
    // Asking for libc.so.6 in the output shows that the script really read the dependencies and
    // did not just exit with 0.
    if (exitCode == 0) {
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY2(out.contains(QLatin1String("libc.so.6")), qPrintable(out));
    } else {
        QVERIFY2(err.contains(named), qPrintable(err));
    }
}

QTEST_GUILESS_MAIN(tst_CheckStaticDeps)
#include "tst_checkstaticdeps.moc"
