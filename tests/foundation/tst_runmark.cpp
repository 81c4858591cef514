/*
 * Checks the marks that name a run and the clean-up that reads them out of folder names. A mark is
 * four fields joined by dots: process id, start time, a number for the process-id namespace and
 * the boot id. initTestCase brings processes into the states that matter (running, killed and
 * reaped, ended but not waited for), and markOfKind turns them into marks, some with one field
 * altered. The removal tests then put such marks into folder names below a fresh temporary folder,
 * call RunMark::removeLeftovers with kinds() and compare both the returned paths and what is left
 * on disk.
 */
#include "runmark.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <csignal>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using namespace Tavlo;

// Which folders of the temporary folder a run removes at its start: those of
// runs that are gone, told by the process id and start time in their names,
// and nothing of a run that still goes, of another user, or behind a link.
class tst_RunMark : public QObject
{
    Q_OBJECT

private:
    // Parent of the folder that each removal test makes for itself, so no test sees the leftovers
    // of another.
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_live; // a second process that runs through the test
    pid_t m_zombie = 0;               // one that ended and was not waited for
    QString m_deadMark;               // of a process that was killed with SIGKILL

    // Gives null if the program can't be started, which initTestCase checks. The sleep of 300
    // seconds has to outlast the whole test, since the "live" and "reused" cases read the process
    // again for each row.
    static std::unique_ptr<QProcess> startSleeper()
    {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("sleep"), { QStringLiteral("300") });
        return process->waitForStarted() ? std::move(process) : nullptr;
    }

    // Turns the word in the "owner" column into a mark. The altered kinds change one field of a
    // real mark and keep the rest, so a row shows that this one field decides.
    QString markOfKind(const QString &kind) const
    {
        if (kind == QLatin1String("own"))
            return RunMark::current();
        if (kind == QLatin1String("live"))
            return RunMark::of(m_live->processId());
        if (kind == QLatin1String("reused")) {
            // The same number, a process started at another time.
            QStringList parts = RunMark::of(m_live->processId()).split(QLatin1Char('.'));
            // A start time of 5000 becomes 5001: the id belongs to a running process, but the mark
            // no longer describes that process.
            parts[1] = QString::number(parts.at(1).toULongLong() + 1);
            return parts.join(QLatin1Char('.'));
        }
        if (kind == QLatin1String("elsewhere")) {
            // A gone run's numbers, seen in another process-id namespace.
            QStringList parts = m_deadMark.split(QLatin1Char('.'));
            // The third field is moved by one while id and start time stay those of the killed
            // process. Such a mark can't be judged from here, so its folder is expected to stay.
            parts[2] = QString::number(parts.at(2).toULongLong() + 1);
            return parts.join(QLatin1Char('.'));
        }
        if (kind == QLatin1String("other boot")) {
            // A gone run's numbers, of another machine sharing the folder.
            QStringList parts = m_deadMark.split(QLatin1Char('.'));
            const QString zeros(32, QLatin1Char('0'));
            // The replacement must differ from the real boot id whatever that is: zeros normally,
            // ones if the field is already all zeros.
            parts[3] = parts.at(3) == zeros ? QString(32, QLatin1Char('1')) : zeros;
            return parts.join(QLatin1Char('.'));
        }
        if (kind == QLatin1String("no boot")) {
            // A gone run's numbers in the form without the boot id.
            return m_deadMark.section(QLatin1Char('.'), 0, 2);
        }
        if (kind == QLatin1String("zombie"))
            return RunMark::of(m_zombie);
        // Both "dead" and a word that no branch above knows end here, so a new kind needs its own
        // branch.
        return m_deadMark;
    }

private Q_SLOTS:
    // Prepares the processes in an order that matters: a mark is taken while its process still
    // runs, because the start time can't be read once the process is gone.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_live = startSleeper();
        QVERIFY(m_live);
        std::unique_ptr<QProcess> killed = startSleeper();
        QVERIFY(killed);
        m_deadMark = RunMark::of(killed->processId());
        // markOfKind indexes the fields of this mark up to the fourth, so an empty one has to stop
        // the test here.
        QVERIFY(!m_deadMark.isEmpty());
        ::kill(pid_t(killed->processId()), SIGKILL);
        // Waiting also reaps the process, so it is gone entirely and not a zombie like the next
        // one.
        QVERIFY(killed->waitForFinished());
        m_zombie = ::fork();
        // The child has to leave at once: returning from here would run the remaining tests a
        // second time, and a normal exit would run clean-up meant for the parent.
        if (m_zombie == 0)
            ::_exit(0);
        QVERIFY(m_zombie > 0);
        // Ended, not waited for: a zombie until cleanupTestCase.
        QTRY_VERIFY(RunMark::of(m_zombie).isEmpty() || !RunMark::isLive(RunMark::of(m_zombie)));
    }

    void cleanupTestCase()
    {
        // The id stays 0 if initTestCase stopped before the fork, and waitpid with 0 or -1 would
        // wait for some other child instead.
        if (m_zombie > 0)
            ::waitpid(m_zombie, nullptr, 0);
        if (m_live) {
            m_live->kill();
            m_live->waitForFinished();
        }
    }

    // The prefixes and suffix patterns handed to removeLeftovers. It stands among the slots but
    // isn't run as a test, since Qt Test calls only slots that return void.
    QList<RunMark::Leftover> kinds() const
    {
        return { { QStringLiteral("remoterepo-"), RunMark::numberedSuffix() },
                 { QStringLiteral("app-cache-"), RunMark::temporaryDirSuffix() } };
    }

    void marks()
    {
        QVERIFY(RunMark::current().startsWith(QString::number(::getpid()) + QLatin1Char('.')));
        QFile bootId(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        QVERIFY(bootId.open(QIODevice::ReadOnly));
        // The fourth field is the kernel's boot id without its dashes, 36 characters becoming 32.
        // A dash also separates the mark from the prefix and suffix in a folder name.
        QCOMPARE(RunMark::current().section(QLatin1Char('.'), 3),
                 QString::fromLatin1(bootId.readAll().trimmed()).remove(QLatin1Char('-')));
        QVERIFY(RunMark::isLive(RunMark::current()));
        QVERIFY(RunMark::isLive(RunMark::of(m_live->processId())));
        QVERIFY(!RunMark::isLive(m_deadMark));
        QVERIFY(!RunMark::isLive(markOfKind(QStringLiteral("reused"))));
        // A text that isn't a mark counts as live, so doubt speaks against removal.
        QVERIFY(RunMark::isLive(QStringLiteral("not a mark")));
    }

    // A folder goes only if prefix, mark and suffix all fit and the owner is gone. Most rows take
    // a name that would be removed and spoil one part of it.
    void removeLeftovers_data()
    {
        QTest::addColumn<QString>("name"); // %1: the owner's mark
        QTest::addColumn<QString>("owner"); // dead, live, reused, zombie, own
        QTest::addColumn<bool>("removed");

        QTest::newRow("a description of a killed run") << "remoterepo-%1-Xy3Qa1" << "dead" << true;
        QTest::newRow("a cache of a killed run") << "app-cache-%1-abcDEF" << "dead" << true;
        QTest::newRow("a number given to another process") << "remoterepo-%1-Xy3Qa1" << "reused" << true;
        QTest::newRow("of a run that ended, not waited for") << "remoterepo-%1-Xy3Qa1" << "zombie" << true;
        QTest::newRow("of a run still going") << "remoterepo-%1-Xy3Qa1" << "live" << false;
        QTest::newRow("of a run in another container") << "remoterepo-%1-Xy3Qa1" << "elsewhere" << false;
        QTest::newRow("its cache") << "app-cache-%1-abcDEF" << "live" << false;
        QTest::newRow("of this run") << "remoterepo-%1-Xy3Qa1" << "own" << false;
        QTest::newRow("another prefix") << "other-%1-Xy3Qa1" << "dead" << false;
        QTest::newRow("another program's cache") << "tool-cache-%1-abcDEF" << "dead" << false;
        QTest::newRow("without a mark") << "remoterepo-Xy3Qa1" << "dead" << false;
        QTest::newRow("a mark without its time") << "remoterepo-4711-Xy3Qa1" << "dead" << false;
        QTest::newRow("of another boot") << "remoterepo-%1-Xy3Qa1" << "other boot" << false;
        QTest::newRow("a mark without a boot id") << "remoterepo-%1-Xy3Qa1" << "no boot" << false;
        QTest::newRow("a user's own folder") << "remoterepo-999999.1-mynotes" << "dead" << false;
        QTest::newRow("a sign before the id") << "remoterepo-+%1-Xy3Qa1" << "dead" << false;
        QTest::newRow("a blank before the id") << "remoterepo- %1-Xy3Qa1" << "dead" << false;
        QTest::newRow("nothing after the dash") << "remoterepo-%1-" << "dead" << false;
        QTest::newRow("a suffix too short") << "remoterepo-%1-Xy3Q1" << "dead" << false;
        QTest::newRow("a suffix beyond its alphabet") << "remoterepo-%1-Xy_Qa1" << "dead" << false;
        QTest::newRow("a number from zero") << "remoterepo-%1-Xy3Qa0" << "dead" << false;
        QTest::newRow("a cache suffix with a digit") << "app-cache-%1-abcDE1" << "dead" << false;
        QTest::newRow("a cache suffix too long") << "app-cache-%1-abcDEFG" << "dead" << false;
        // A number of more than one digit is still accepted: Xy3Qa1 and Xy3Qa12 fit, while Xy3Qa0
        // and the shorter Xy3Q1 above don't.
        QTest::newRow("numbered twice") << "remoterepo-%1-Xy3Qa12" << "dead" << true;
    }

    void removeLeftovers()
    {
        QFETCH(QString, name);
        QFETCH(QString, owner);
        QFETCH(bool, removed);

        const QTemporaryDir temp(m_dir.filePath(QStringLiteral("temp-XXXXXX")));
        // Names without %1 pass through arg unchanged, with a warning from Qt, so their "dead"
        // owner has no effect.
        const QString path = temp.filePath(name.arg(markOfKind(owner)));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
        QFile file(path + QStringLiteral("/Updates.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A link inside goes with the folder; what it points at stays.
        const QString outside = temp.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/kept")));
        QVERIFY(QFile::link(outside, path + QStringLiteral("/inner/out")));

        const QStringList gone = RunMark::removeLeftovers(temp.path(), kinds());
        // The result lists full paths, and only of folders that were removed. The folder "outside"
        // lies in the same place but has neither prefix.
        QCOMPARE(gone, removed ? QStringList { path } : QStringList());
        QCOMPARE(QFileInfo::exists(path), !removed);
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/kept")));
    }

    // A folder of another user, and a link in place of a folder, stay
    // whatever their names say; so does what the link points at.
    void foreignAndLinked()
    {
        const QTemporaryDir temp(m_dir.filePath(QStringLiteral("temp-XXXXXX")));
        const QString target = temp.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target + QStringLiteral("/kept")));
        const QString link = temp.filePath(QStringLiteral("remoterepo-%1-linkA1").arg(m_deadMark));
        QVERIFY(QFile::link(target, link));
        const QString foreign = temp.filePath(QStringLiteral("remoterepo-%1-otheR1").arg(m_deadMark));
        QVERIFY(QDir().mkpath(foreign));
        // Only root can give a folder away. For other users the condition stops at getuid, and the
        // folder remains their own.
        const bool chowned = ::getuid() == 0 && ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;

        const QStringList gone = RunMark::removeLeftovers(temp.path(), kinds());
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(target + QStringLiteral("/kept")));
        // The link checks above count for every user. Without the chown the "foreign" folder is an
        // ordinary leftover of this user and may be removed, so the checks below wouldn't hold.
        if (!chowned)
            QSKIP("the folder of another user needs root to be made");
        QCOMPARE(gone, QStringList());
        QVERIFY(QFileInfo::exists(foreign));
    }

    // A folder mounted inside a leftover, a bind mount of a folder of the
    // same file system, is never entered: what it shows stays, and so does
    // the leftover around it; the rest of it goes.
    void mountInside()
    {
        if (::geteuid() != 0)
            QSKIP("a bind mount needs root");
        const QTemporaryDir temp(m_dir.filePath(QStringLiteral("temp-XXXXXX")));
        const QString outside = temp.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/kept")));
        QFile file(outside + QStringLiteral("/notes.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString leftover = temp.filePath(QStringLiteral("remoterepo-%1-Xy3Qa1").arg(m_deadMark));
        const QString mountPoint = leftover + QStringLiteral("/inner/mnt");
        QVERIFY(QDir().mkpath(mountPoint));
        QFile other(leftover + QStringLiteral("/Updates.xml"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QProcess mount;
        mount.start(QStringLiteral("mount"), { QStringLiteral("--bind"), outside, mountPoint });
        // A mount program that is missing, crashes or refuses, as in a container without the right
        // to mount, skips the test instead of failing it.
        if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("no bind mount here: %1").arg(QString::fromLocal8Bit(mount.readAllStandardError()))));
        // Runs on every way out, also after a failed check. Being declared after temp, it is
        // destroyed first, so the mount is gone before QTemporaryDir deletes the tree around it.
        const auto unmount = qScopeGuard([&mountPoint] {
            QProcess::execute(QStringLiteral("umount"), { mountPoint });
        });

        // Has to be set before the call. The text must match exactly, and the test fails if the
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
            "Left \"%1\" of a killed run in place: another file system is mounted there.").arg(mountPoint)));
        // The leftover still stands around the mount point, so it isn't reported as removed
        // although part of its content goes.
        QCOMPARE(RunMark::removeLeftovers(temp.path(), kinds()), QStringList());
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/kept")));
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/notes.txt")));
        // Seen through the mount point, this file shows that the mount itself is still in place.
        QVERIFY(QFileInfo::exists(mountPoint + QStringLiteral("/notes.txt")));
        QVERIFY(!QFileInfo::exists(leftover + QStringLiteral("/Updates.xml")));
    }
};

// A core application is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_RunMark)

#include "tst_runmark.moc"
