/*
 * Checks how log files with unique names are created in a folder and how older ones are deleted
 * again. create() looks at the name, the permissions and the failure result of new files. prune()
 * builds a temporary folder from the text entries of its data row, sets each file's age, then
 * compares both the returned paths and what is left on disk. Every case works in its own
 * QTemporaryDir, so no real log is touched.
 */
#include "keptlogs.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <unistd.h>

using namespace Tavlo;

// The logs failed runs keep in the temporary folder: which of them count,
// and that only the newest few of this user's stay.
class tst_KeptLogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void create();
    void prune_data();
    void prune();
};

void tst_KeptLogs::create()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const KeptLogs logs(QStringLiteral("InstallationLog.txt"), dir.path());
    const QString first = logs.create();
    const QString second = logs.create();
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);
    // The unique part is six letters or digits between the base name and the suffix. The pruning
    // rows rely on the same shape.
    QVERIFY2(QRegularExpression(QStringLiteral("/InstallationLog-[A-Za-z0-9]{6}\\.txt$")).match(first).hasMatch(),
             qPrintable(first));
    // Others share the folder.
    QCOMPARE(QFile(first).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
             QFile::Permissions());
    // Both files just created must be recognised by files(), which ties the naming in create() to
    // the matching used for pruning.
    QCOMPARE(logs.files().size(), 2);
    // The suffix comes from the configured name, and a name without one gets .txt.
    QCOMPARE(KeptLogs(QStringLiteral("setup.log"), dir.path()).create().endsWith(QLatin1String(".log")), true);
    QCOMPARE(KeptLogs(QStringLiteral("noSuffix"), dir.path()).create().endsWith(QLatin1String(".txt")), true);
    // A folder that does not exist is not created; the failure shows as an empty path.
    QCOMPARE(KeptLogs(QStringLiteral("InstallationLog.txt"), dir.filePath(QStringLiteral("missing"))).create(),
             QString());
}

// Entries: "name:age in minutes" for a file of this user's, with a kind in
// front for others: "link:", "folder:", "foreign:" (another user's).
void tst_KeptLogs::prune_data()
{
    QTest::addColumn<QString>("logFileName");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("removed");

    QStringList twelve;
    QStringList oldest;
    for (int age = 0; age < 12; ++age) {
        // "run" and three padded digits make up the six characters the name needs: age 10 gives
        // InstallationLog-run010.txt.
        const QString name = QStringLiteral("InstallationLog-run%1.txt").arg(age, 3, 10, QLatin1Char('0'));
        twelve << name + QLatin1Char(':') + QString::number(age);
        // With a limit of ten, ages 0 to 9 stay, and run010 and run011 go, listed in that order.
        if (age >= 10)
            oldest << name;
    }
    QTest::newRow("the newest ten of twelve stay") << "InstallationLog.txt" << twelve << 10 << oldest;
    QTest::newRow("fewer than the limit") << "InstallationLog.txt" << twelve.mid(0, 5) << 10 << QStringList();
    // A limit of 0 removes whatever matches, so a name that stays was not recognised. The rejected
    // ones have no unique part, three or seven characters, another base name, another suffix or a
    // hyphen among the six.
    QTest::newRow("names of another shape")
        << "InstallationLog.txt"
        << QStringList{ "InstallationLog.txt:50", "InstallationLog-abc.txt:50", "InstallationLog-abcdefg.txt:50",
                        "Other-abcdef.txt:50", "InstallationLog-abcdef.log:50", "InstallationLog-abc-ef.txt:50",
                        "InstallationLog-abcdef.txt:60" }
        << 0 << QStringList{ "InstallationLog-abcdef.txt" };
    // The link and the folder are older than the file. If they counted, the limit of 1 would be
    // exceeded and something would be removed.
    QTest::newRow("links and folders neither count nor go")
        << "InstallationLog.txt"
        << QStringList{ "link:InstallationLog-link01.txt:70", "folder:InstallationLog-dir001.txt:70",
                        "InstallationLog-newest.txt:0" }
        << 1 << QStringList();
    // The foreign file is the oldest but stays. The two own files exceed the limit of 1, so the
    // older of them goes.
    QTest::newRow("another user's neither count nor go")
        << "InstallationLog.txt"
        << QStringList{ "foreign:InstallationLog-other1.txt:80", "InstallationLog-newest.txt:0",
                        "InstallationLog-second.txt:1" }
        << 1 << QStringList{ "InstallationLog-second.txt" };
    // The base name and suffix follow the configured name, so the much older InstallationLog file
    // is not a candidate here.
    QTest::newRow("the configured log name")
        << "setup.log"
        << QStringList{ "setup-abcdef.log:5", "setup-ghijkl.log:6", "InstallationLog-abcdef.txt:90" }
        << 1 << QStringList{ "setup-ghijkl.log" };
}

void tst_KeptLogs::prune()
{
    QFETCH(QString, logFileName);
    QFETCH(QStringList, entries);
    QFETCH(int, limit);
    QFETCH(QStringList, removed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDateTime now = QDateTime::currentDateTime();
    QStringList before;
    for (const QString &entry : qAsConst(entries)) {
        // Taken apart from the end, because the kind in front is optional.
        // "link:InstallationLog-link01.txt:70" gives 70, the name, then "link"; without a kind the
        // list is empty by then and value(0) returns an empty string.
        QStringList parts = entry.split(QLatin1Char(':'));
        const QDateTime time = now.addSecs(-60 * parts.takeLast().toInt());
        const QString name = parts.takeLast();
        const QString kind = parts.value(0);
        const QString path = dir.filePath(name);
        before << name;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
            continue;
        }
        // A link to an old file of another name, which stays too.
        const QString target = kind == QLatin1String("link") ? dir.filePath(QStringLiteral("target")) : path;
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("log\n");
        // The data has to reach the disk before the time is set; a buffered write on close would
        // make the file look new again.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
        file.close();
        if (kind == QLatin1String("link")) {
            before << QStringLiteral("target");
            QVERIFY(QFile::link(target, path));
        } else if (kind == QLatin1String("foreign")
                   && (::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)) {
            // Only root can give a file away, so for other users this row is skipped while the
            // remaining rows still run.
            QSKIP("a file of another user needs root to be made");
        }
    }

    const KeptLogs logs(logFileName, dir.path());
    QStringList expected;
    for (const QString &name : qAsConst(removed))
        expected << dir.filePath(name);
    // Compares full paths in order, so prune() has to report exactly what it removed, newer files
    // before older ones.
    QCOMPARE(logs.prune(limit), expected);

    // QDir::System also lists links whose target is gone, so a link is still seen if its target
    // was wrongly deleted.
    QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : qAsConst(removed))
        before.removeAll(name);
    // The entries were collected in row order while the folder is listed by name, so both are
    // sorted before comparing.
    before.sort();
    after.sort();
    QCOMPARE(after, before);
    QVERIFY(logs.files().size() <= limit);
}

QTEST_GUILESS_MAIN(tst_KeptLogs)
#include "tst_keptlogs.moc"
