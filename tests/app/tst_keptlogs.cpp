/*
 * Runs the installer against a repository that cannot be read and checks which log files the
 * temporary folder holds afterwards. Each row gives a command, a number of older logs to plant and
 * whether the run should leave a log of its own. The names found are compared with a list worked
 * out from the planted ones, which covers both the new log and the dropping of old ones.
 */
#include "entrytestutils.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QtTest>

using namespace EntryTest;

// The logs failed runs of the installer keep in the temporary folder: one
// for a failed command that changes the machine, none for one that only
// reads, and no more than the newest ten.
class tst_KeptLogs : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void keptLogs_data();
    void keptLogs();

private:
    QStringList keptLogFiles() const
    {
        return QDir(m_temporary.path()).entryList({ QStringLiteral("InstallationLog-*.txt") }, QDir::Files,
                                                  QDir::Name);
    }
};

void tst_KeptLogs::init()
{
    // Runs before each row: a log left by an earlier one would be counted as added.
    QVERIFY(resetDirectory());
    for (const QString &log : keptLogFiles())
        QVERIFY(QFile::remove(m_temporary.filePath(log)));
}

void tst_KeptLogs::keptLogs_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("earlier"); // kept logs of earlier runs
    QTest::addColumn<bool>("keeps");

    // The data function runs before init has prepared the row's directory, so @root@ stands in
    // until the test function puts the real path there.
    const QStringList install{ QStringLiteral("install"), QStringLiteral("sample.base"), QStringLiteral("--root"),
                               QStringLiteral("@root@"), QStringLiteral("--accept-licenses"),
                               QStringLiteral("--confirm-command") };
    QTest::newRow("failed install") << install << 0 << true;
    QTest::newRow("failed install after eleven") << install << 11 << true;
    QTest::newRow("failed search") << QStringList{ QStringLiteral("search"), QStringLiteral("nosuchpackage") } << 0 << false;
    QTest::newRow("failed search after eleven")
        << QStringList{ QStringLiteral("search"), QStringLiteral("nosuchpackage") } << 11 << false;
}

void tst_KeptLogs::keptLogs()
{
    QFETCH(QStringList, command);
    QFETCH(int, earlier);
    QFETCH(bool, keeps);

    const QDateTime now = QDateTime::currentDateTime();
    QStringList before;
    for (int i = 0; i < earlier; ++i) {
        QFile log(m_temporary.filePath(QStringLiteral("InstallationLog-early%1.txt").arg(QChar(u'a' + i))));
        QVERIFY(log.open(QIODevice::WriteOnly));
        // Names and ages rise together: with eleven logs, "a" is 60 minutes old and "k" 50.
        // Cutting from the front of the list therefore drops the oldest.
        QVERIFY(log.setFileTime(now.addSecs(-3600 + 60 * i), QFileDevice::FileModificationTime));
        before << QFileInfo(log).fileName();
    }

    command.replaceInStrings(QStringLiteral("@root@"), m_dir->filePath(QStringLiteral("SampleSDK")));
    // The only repository cannot be read: the run fails at its fetch.
    const QString missing = QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("nowhere"))).toString();
    const Outcome outcome = runProgram(InstallerUnderTest::sampleInstaller(),
        command + QStringList{ QStringLiteral("--set-temp-repository"), missing, QStringLiteral("--cache-path"),
                               m_dir->filePath(QStringLiteral("cache")) }, 60000);
    // Both commands fail alike, so the rows differ only in whether a log is kept.
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.contains(QLatin1String("Failure to fetch repositories.")), qPrintable(outcome.err));

    const QStringList after = keptLogFiles();
    QStringList added = after;
    for (const QString &log : qAsConst(before))
        added.removeAll(log);
    QCOMPARE(added.size(), keeps ? 1 : 0);
    QCOMPARE(outcome.err.contains(QLatin1String("The log of this run is kept in ")), keeps);
    if (keeps) {
        // The size check above has ensured that there is a first entry.
        QVERIFY2(outcome.err.contains(m_temporary.filePath(added.first())), qPrintable(outcome.err));
        QVERIFY(fileBytes(m_temporary.filePath(added.first())).contains("Failure to fetch repositories."));
    }
    // The newest ten stay: the run's own and the latest before it.
    QStringList expected = before.mid(std::max<qsizetype>(0, before.size() - (keeps ? 9 : before.size())));
    // With eleven earlier logs and a kept one, the list starts at index 2, so "c" to "k" and the
    // new log make ten. When none is kept it starts at 0: all eleven stay, as such a run drops
    // nothing.
    expected += added;
    // The folder is listed by name, and the new log's name need not sort last.
    expected.sort();
    QCOMPARE(after, expected);
}

QTEST_GUILESS_MAIN(tst_KeptLogs)
#include "tst_keptlogs.moc"
