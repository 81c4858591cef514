/*
 * Checks that an installation tree comes back exactly after a run that was stopped or killed
 * part-way. init() builds a small tree in a new temporary folder, a test takes or fakes a snapshot
 * of it, damages the tree and calls restore(). Where the whole tree must come back, state() lists
 * it before and after, and the two lists must match. A killed run is played by a forked child in
 * takeAndDie(); the parent then picks up what is on disk with adopt() before it restores.
 */
#include "installationsnapshot.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace Tavlo;

namespace {

// Also creates the folders above the file. Returns false if the file can't be opened or the write
// is short.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The old name has to go first: a snapshot can hold a second hard link to the same file, and
    // opening that file for writing would truncate the saved copy too. For a path that is new,
    // remove() just returns false.
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every entry below root with its content, a link's target or "dir".
QStringList state(const QString &root)
{
    QStringList entries;
    const QDir dir(root);
    // Hidden entries are listed so that a snapshot folder left behind, whose name starts with a
    // dot, makes a comparison fail. Links to folders are listed but not entered.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // The link test comes first because isDir() follows links and would report a link to a
        // folder as a folder. A file that can't be read looks like an empty one here.
        QString what = info.isSymLink() ? QLatin1String("-> ") + info.symLinkTarget()
            : info.isDir()              ? QStringLiteral("dir")
                                        : QString::fromUtf8([&] {
                                              QFile file(path);
                                              return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                                          }());
        entries.append(dir.relativeFilePath(path) + QLatin1String(": ") + what);
    }
    // A directory is read in no fixed order, so unsorted lists of equal trees could differ.
    entries.sort();
    return entries;
}

// Takes the snapshot in a child process that ends without destructors, as
// a killed run leaves it.
bool takeAndDie(const QString &directory)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // Exists in the child only. _exit() skips its destructor, so whatever take() put on disk
        // stays there for the parent to find.
        InstallationSnapshot snapshot(directory);
        ::_exit(snapshot.take() ? 0 : 1);
    }
    int status = 0;
    // The order matters: a failed fork gives -1 and must not reach waitpid(), and the exit status
    // has a meaning only after WIFEXITED. A child ended by a signal counts as a failure.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// The snapshot a killed maintenance run leaves, put back by the next run:
// files, links and folders as they were, what the run added gone, lock files
// of the running program left alone; a snapshot that names only some files
// and one whose restore fails.
class tst_InstallationSnapshot : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_dir;
    // One level below the temporary folder, so that tests can put a folder named "outside" next to
    // the installation.
    QString m_root;

    // Has one of each kind of entry a restore must handle: plain files, a relative link, nested
    // folders, an empty folder and a lock file. A failing QVERIFY in this helper returns from the
    // helper only; the test is still marked as failed.
    void makeInstallation()
    {
        QVERIFY(writeFile(m_root + QLatin1String("/components.xml"), "<Packages/>\n"));
        QVERIFY(writeFile(m_root + QLatin1String("/bin/tool"), "tool 1\n"));
        QVERIFY(writeFile(m_root + QLatin1String("/lib/libx.so.1"), "library 1\n"));
        QVERIFY(QFile::link(QStringLiteral("libx.so.1"), m_root + QLatin1String("/lib/libx.so")));
        QVERIFY(writeFile(m_root + QLatin1String("/share/doc/readme"), "read me\n"));
        QVERIFY(QDir().mkpath(m_root + QLatin1String("/share/empty")));
        QVERIFY(writeFile(m_root + QLatin1String("/maintenancetool.lock"), "1\n"));
    }

    // What a killed update did before it died.
    void changeAsAKilledRunDoes()
    {
        QVERIFY(writeFile(m_root + QLatin1String("/bin/tool"), "tool 2\n"));
        QVERIFY(QFile::remove(m_root + QLatin1String("/lib/libx.so.1")));
        // The old link must be removed before the next line, as QFile::link() doesn't replace an
        // existing name.
        QVERIFY(QFile::remove(m_root + QLatin1String("/lib/libx.so")));
        // The target doesn't exist until the next line writes it; a link may dangle meanwhile.
        QVERIFY(QFile::link(QStringLiteral("libx.so.2"), m_root + QLatin1String("/lib/libx.so")));
        QVERIFY(writeFile(m_root + QLatin1String("/lib/libx.so.2"), "library 2\n"));
        // The folder has to be gone before a plain file can take its name.
        QVERIFY(QDir(m_root + QLatin1String("/share/doc")).removeRecursively());
        QVERIFY(writeFile(m_root + QLatin1String("/share/doc"), "a file where a folder was\n"));
        QVERIFY(QDir(m_root + QLatin1String("/share/empty")).removeRecursively());
        QVERIFY(writeFile(m_root + QLatin1String("/new/deep/file"), "added\n"));
        QVERIFY(writeFile(m_root + QLatin1String("/components.xml"), "<Packages><Pending/></Packages>\n"));
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so no test sees the changes of another.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_root = m_dir->filePath(QStringLiteral("SDK"));
        makeInstallation();
    }

    void restoresWhatAKilledRunLeft()
    {
        // Listed before the snapshot exists, so the final comparison also proves that the snapshot
        // folder is gone.
        const QStringList before = state(m_root);
        QVERIFY(takeAndDie(m_root));
        QVERIFY(InstallationSnapshot::isLeftIn(m_root));
        changeAsAKilledRunDoes();
        // The program that restores holds a lock of its own.
        QVERIFY(writeFile(m_root + QLatin1String("/maintenancetool.lock"), "2\n"));

        InstallationSnapshot snapshot(m_root);
        QVERIFY(snapshot.adopt());
        // The saved file still has the old text although the one in the installation now contains
        // the Pending element.
        QCOMPARE(fileBytes(snapshot.savedPath(QStringLiteral("components.xml"))), QByteArray("<Packages/>\n"));
        QVERIFY(snapshot.restore({ QStringLiteral("components.xml") }, InstallationSnapshot::Added::Remove));
        QStringList expected = before;
        // The one difference allowed: the lock entry reads "2" as the restoring program wrote it,
        // not the "1" from the time of the snapshot.
        expected.replaceInStrings(QStringLiteral("maintenancetool.lock: 1"), QStringLiteral("maintenancetool.lock: 2"));
        QCOMPARE(state(m_root), expected);
        QVERIFY(!InstallationSnapshot::isLeftIn(m_root));
    }

    void snapshotOfSomeFilesKeepsTheOthers()
    {
        // As a run killed while it linked, without the mark of a whole one.
        QVERIFY(QDir().mkpath(m_root + QLatin1String("/.installation-snapshot/bin")));
        // Both names now refer to one file. The writeFile() below drops the name in bin and
        // creates a new file, so the snapshot's name keeps "tool 1".
        QVERIFY(::link(QFile::encodeName(m_root + QLatin1String("/bin/tool")).constData(),
                       QFile::encodeName(m_root + QLatin1String("/.installation-snapshot/bin/tool")).constData()) == 0);
        QVERIFY(writeFile(m_root + QLatin1String("/bin/tool"), "tool 2\n"));
        QVERIFY(writeFile(m_root + QLatin1String("/added"), "added\n"));

        InstallationSnapshot snapshot(m_root);
        QVERIFY(snapshot.adopt());
        QVERIFY(snapshot.restore({}, InstallationSnapshot::Added::Remove));
        QCOMPARE(fileBytes(m_root + QLatin1String("/bin/tool")), QByteArray("tool 1\n"));
        // Added::Remove was asked for, yet this file stays: a partial snapshot can't tell an added
        // file from one it had not reached.
        QCOMPARE(fileBytes(m_root + QLatin1String("/added")), QByteArray("added\n"));
        QCOMPARE(fileBytes(m_root + QLatin1String("/share/doc/readme")), QByteArray("read me\n"));
    }

    void failedRestoreKeepsTheSnapshot()
    {
        const QStringList before = state(m_root);
        QVERIFY(takeAndDie(m_root));
        changeAsAKilledRunDoes();
        {
            // linker() returns a reference to the function in use, so assigning to it swaps the
            // function for the whole process.
            const InstallationSnapshot::Linker real = InstallationSnapshot::linker();
            InstallationSnapshot::linker() = [](const char *, const char *) { return -1; };
            // Puts the real function back even when a QVERIFY below returns early. It is declared
            // before the snapshot, so the snapshot is destroyed while linking still fails.
            const auto restoreLinker = qScopeGuard([real] { InstallationSnapshot::linker() = real; });
            InstallationSnapshot snapshot(m_root);
            QVERIFY(snapshot.adopt());
            QVERIFY(!snapshot.restore({ QStringLiteral("components.xml") }, InstallationSnapshot::Added::Remove));
        }
        // Left for a later run, whole, and not discarded with its object.
        QVERIFY(InstallationSnapshot::isLeftIn(m_root));
        // The failed restore has left the killed run's components.xml in place.
        QCOMPARE(fileBytes(m_root + QLatin1String("/components.xml")), QByteArray("<Packages><Pending/></Packages>\n"));
        InstallationSnapshot again(m_root);
        QVERIFY(again.adopt());
        QVERIFY(again.restore({ QStringLiteral("components.xml") }, InstallationSnapshot::Added::Remove));
        QCOMPARE(state(m_root), before);
    }

    void folderReplacedByALink_data()
    {
        QTest::addColumn<bool>("removeAdded");
        QTest::newRow("stopped run") << false;
        QTest::newRow("killed run") << true;
    }

    // The run put a link to a folder outside where a folder of the
    // installation was: the folder comes back, and nothing outside changes.
    void folderReplacedByALink()
    {
        QFETCH(bool, removeAdded);
        const QString outside = m_dir->filePath(QStringLiteral("outside"));
        QVERIFY(writeFile(outside + QLatin1String("/tool"), "not the installation's\n"));
        const QStringList before = state(m_root);
        // The same object takes and restores here, so no adopt() is needed.
        InstallationSnapshot snapshot(m_root);
        QVERIFY(snapshot.take());
        QVERIFY(QDir(m_root + QLatin1String("/bin")).removeRecursively());
        QVERIFY(QFile::link(outside, m_root + QLatin1String("/bin")));

        QVERIFY(snapshot.restore({ QStringLiteral("components.xml") },
                                 removeAdded ? InstallationSnapshot::Added::Remove : InstallationSnapshot::Added::Keep));
        // Exactly one entry with its old text: a restore that wrote or deleted through the link
        // would change this list.
        QCOMPARE(state(outside), QStringList{ QStringLiteral("tool: not the installation's\n") });
        QCOMPARE(state(m_root), before);
    }

    // A folder the killed run added, with a file system mounted below it
    // since: what the mount shows stays, the rest of what the run added goes.
    void mountInsideWhatTheRunAdded()
    {
        if (::geteuid() != 0)
            QSKIP("a bind mount needs root");
        const QString outside = m_dir->filePath(QStringLiteral("outside"));
        QVERIFY(writeFile(outside + QLatin1String("/notes.txt"), "the user's\n"));
        const QStringList before = state(m_root);
        QVERIFY(takeAndDie(m_root));
        QVERIFY(writeFile(m_root + QLatin1String("/new/file"), "added\n"));
        const QString mountPoint = m_root + QLatin1String("/new/mnt");
        QVERIFY(QDir().mkpath(mountPoint));
        QProcess mount;
        // The bind mount shows the outside folder below the installation, so a plain recursive
        // removal of "new" would delete the user's file.
        mount.start(QStringLiteral("mount"), { QStringLiteral("--bind"), outside, mountPoint });
        if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("no bind mount here: %1").arg(QString::fromLocal8Bit(mount.readAllStandardError()))));
        // Covers an early return by a failing check; otherwise the later removal of the temporary
        // folder would go through the mount.
        const auto unmount = qScopeGuard([&mountPoint] { QProcess::execute(QStringLiteral("umount"), { mountPoint }); });

        InstallationSnapshot snapshot(m_root);
        QVERIFY(snapshot.adopt());
        QVERIFY(snapshot.restore({ QStringLiteral("components.xml") }, InstallationSnapshot::Added::Remove));
        QCOMPARE(state(outside), QStringList{ QStringLiteral("notes.txt: the user's\n") });
        QVERIFY(!QFileInfo::exists(m_root + QLatin1String("/new/file")));
        // Must come before the removal of "new" below, which would otherwise empty the outside
        // folder.
        QProcess::execute(QStringLiteral("umount"), { mountPoint });
        // The folders leading to the mount point may remain after the restore, so they are removed
        // by hand before the trees are compared.
        QVERIFY(QDir(m_root + QLatin1String("/new")).removeRecursively());
        QCOMPARE(state(m_root), before);
    }

    void unfinishedFoldersAreNoSnapshot()
    {
        QVERIFY(QDir().mkpath(m_root + QLatin1String("/.installation-snapshot.partial/bin")));
        QVERIFY(QDir().mkpath(m_root + QLatin1String("/.installation-snapshot.discarded")));
        QVERIFY(!InstallationSnapshot::isLeftIn(m_root));
        QVERIFY(InstallationSnapshot::isUnfinishedFolder(QStringLiteral(".installation-snapshot.partial")));
        QVERIFY(InstallationSnapshot::isUnfinishedFolder(QStringLiteral(".installation-snapshot.discarded")));
        // The finished name is a prefix of the two unfinished ones, so the check has to look at
        // the whole name.
        QVERIFY(!InstallationSnapshot::isUnfinishedFolder(QStringLiteral(".installation-snapshot")));
        // A snapshot taken now is whole and replaces what an earlier one left.
        InstallationSnapshot snapshot(m_root);
        QVERIFY(snapshot.take());
        QVERIFY(InstallationSnapshot::isLeftIn(m_root));
        QVERIFY(!QFileInfo::exists(m_root + QLatin1String("/.installation-snapshot.partial")));
        snapshot.discard();
        QVERIFY(!InstallationSnapshot::isLeftIn(m_root));
        QVERIFY(!QFileInfo::exists(m_root + QLatin1String("/.installation-snapshot.discarded")));
    }

private:
    // A missing file gives an empty array, which fails a comparison with the non-empty texts used
    // here.
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QTEST_GUILESS_MAIN(tst_InstallationSnapshot)

#include "tst_installationsnapshot.moc"
