/*
 * Runs the directory copy, move and remove functions and TempPathDeleter on real files in
 * temporary directories, and compares the resulting trees, errors and log lines. Root can delete
 * nearly everything, so for removal failures the program starts itself again as user nobody on a
 * tree partly owned by root. That helper prints its warnings and errors to standard output, where
 * the test picks them up. main() chooses between helper and test run by the first argument. Tests
 * that check logging in their own process swap the Qt message handler for one that fills a static
 * list.
 */
#include "directoryutils.h"
#include "errors.h"

#include "testfiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include <sys/stat.h>

#include <cstdio>

#include <pwd.h>
#include <unistd.h>

using TestFiles::createFile;

namespace {

const char removeHelperMode[] = "--remove-directory-helper";

// A Qt message handler is a plain function without user data, so the list it fills has to be
// static. MessageCapture objects share it, which allows for one capture at a time.
QStringList &capturedMessages()
{
    static QStringList messages;
    return messages;
}

void captureMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Indexed by the value of QtMsgType, where info was placed last: QtCriticalMsg is 2 and gives
    // "critical", QtInfoMsg is 4 and gives "info". The order must not change.
    static const char *const names[] = { "debug", "warning", "critical", "fatal", "info" };
    capturedMessages().append(QString::fromLatin1(names[type]) + QLatin1String(": ") + message);
}

// Collects the log lines written while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        // Lines of an earlier capture would otherwise count for this one, as the list outlives the
        // object.
        capturedMessages().clear();
        m_previous = qInstallMessageHandler(captureMessage);
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }

    QStringList messages() const { return capturedMessages(); }

private:
    QtMessageHandler m_previous;
};

// Lists everything below the path, relative to it and sorted, because the file system returns
// entries in no fixed order. QDir::System brings in dangling links as well. Links to directories
// are listed but not entered. A path that does not exist gives an empty list, just as an empty
// directory does.
QStringList treeOf(const QString &path)
{
    QStringList entries;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(path).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

// Removes a directory as the given process would, printing what it logs and throws.
int removeHelper(int argc, char *argv[])
{
    // The five arguments are the program, the mode, the path, the ignore flag and the thread flag,
    // in the order removeAsNobody() passes them. Any other count ends with exit code 2, which that
    // method reports as a failed helper.
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    const bool ignore = qstrcmp(argv[3], "1") == 0;
    const bool threaded = qstrcmp(argv[4], "1") == 0;
    // Warnings go to standard output, the stream the test compares, in the order they occur. Other
    // message types are dropped so that they cannot disturb the comparison.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtWarningMsg)
            std::printf("warning: %s\n", qPrintable(message));
    });
    try {
        if (threaded)
            Tavlo::removeDirectoryThreaded(path, ignore);
        else
            Tavlo::removeDirectory(path, ignore);
    } catch (const Tavlo::Error &error) {
        const bool mainThread = QThread::currentThread() == app.thread();
        std::printf("error%s: %s\n", mainThread ? "" : " (worker thread)", qPrintable(error.message()));
    }
    // A Tavlo::Error also ends in exit code 0: it is a result to be compared, while another code
    // means that the helper itself did not work.
    return 0;
}

} // namespace

class tst_DirectoryUtils : public QObject
{
    Q_OBJECT

private:
    // top/a/b/locked.txt, where only b and locked.txt belong to root, so that
    // user nobody can remove everything but the file and the folders above it.
    struct UndeletableTree
    {
        // Deletes the tree again with the struct. That works because the test process stays root
        // and only the helper becomes nobody.
        QTemporaryDir root;
        QString top;
        QString b;
        QString locked;
    };

    // Options for setpriv that change the user and the group and drop the supplementary groups, so
    // that nothing inherited from root gives the helper extra access.
    static QStringList nobodyArguments()
    {
        return { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups") };
    }

    // Builds the tree and hands it to nobody except for b and locked.txt. False means that the
    // machine cannot run this test, and the callers then skip instead of failing.
    bool makeUndeletableTree(UndeletableTree &tree)
    {
        const passwd *nobody = getpwnam("nobody");
        if (!nobody || geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
            return false;
        // A trial run: nobody must be able to reach and execute this test binary, which fails, for
        // example, when it lies below a private home directory. Checking as root would not show
        // that.
        if (QProcess::execute(QStringLiteral("setpriv"), nobodyArguments() << QStringLiteral("test")
                                  << QStringLiteral("-x") << QCoreApplication::applicationFilePath()) != 0) {
            return false;
        }
        const QString work = tree.root.path() + QLatin1String("/work");
        tree.top = work + QLatin1String("/top");
        tree.b = tree.top + QLatin1String("/a/b");
        tree.locked = tree.b + QLatin1String("/locked.txt");
        createFile(tree.locked);
        createFile(tree.top + QLatin1String("/free.txt"));
        // QTemporaryDir creates its directory for the owner alone. Others need the execute bit to
        // pass through it to the tree.
        QFile::setPermissions(tree.root.path(), QFile::permissions(tree.root.path())
                                  | QFileDevice::ExeOther | QFileDevice::ReadOther);
        // Deleting an entry takes write permission on the directory holding it, so what matters
        // for locked.txt is that b stays with root. The work directory is handed over too, so that
        // top could be removed from it if it were empty.
        for (const QString &path : { work, tree.top, tree.top + QLatin1String("/a"),
                                     tree.top + QLatin1String("/free.txt") }) {
            if (::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                return false;
        }
        return true;
    }

    QStringList removeAsNobody(const QString &path, bool ignore, bool threaded)
    {
        QProcess process;
        process.start(QStringLiteral("setpriv"),
                      nobodyArguments() << QCoreApplication::applicationFilePath()
                          << QLatin1String(removeHelperMode) << path
                          << QLatin1String(ignore ? "1" : "0") << QLatin1String(threaded ? "1" : "0"));
        // A helper that does not start, takes longer than 20 seconds or exits with an error gives
        // one line that matches no expected output, so the calling test fails on its comparison.
        if (!process.waitForFinished(20000) || process.exitCode() != 0) {
            qWarning() << process.readAllStandardError();
            return { QStringLiteral("helper failed") };
        }
        // Skipping empty parts drops the piece after the last newline, so a silent helper gives an
        // empty list.
        return QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'),
                                                                              Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void copyLeavesHiddenEntriesBehind()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        createFile(source + QLatin1String("/top.txt"), "top");
        createFile(source + QLatin1String("/.hidden"));
        createFile(source + QLatin1String("/sub/deep/file.txt"), "deep");
        createFile(source + QLatin1String("/.hiddendir/file.txt"));

        const QString target = dir.filePath(QStringLiteral("new/target"));
        Tavlo::copyDirectoryContents(source, target);

        // Neither .hidden nor anything inside .hiddendir arrives, and both missing levels of
        // new/target have been created.
        QCOMPARE(treeOf(target), QStringList({ "sub", "sub/deep", "sub/deep/file.txt", "top.txt" }));
        QFile deep(target + QLatin1String("/sub/deep/file.txt"));
        QVERIFY(deep.open(QIODevice::ReadOnly));
        QCOMPARE(deep.readAll(), QByteArray("deep"));
        QVERIFY(QFile::exists(source + QLatin1String("/top.txt")));
    }

    void copyKeepsContentAndPermissions_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("mode");
        QTest::newRow("empty, read-only") << 0 << 0444;
        QTest::newRow("small, executable") << 4096 << 0755;
        // This makes 196625 bytes, which is no multiple of 65536, so a copy made in blocks of that
        // size has to handle a short last one.
        QTest::newRow("several blocks, private") << 3 * 65536 + 17 << 0600;
        // Under the umask of 027 set below, a file created with 0775 gets only 0750. The mode has
        // to be applied separately to come out whole.
        QTest::newRow("group bits the umask would drop") << 100 << 0775;
    }

    void copyKeepsContentAndPermissions()
    {
        QFETCH(int, size);
        QFETCH(int, mode);
        QTemporaryDir dir;
        QByteArray data(size, Qt::Uninitialized);
        // With i * 31 alone the bytes would repeat every 256, and a 64 KiB block copied to the
        // wrong place would go unnoticed. Adding i / 7 stretches the pattern so that such blocks
        // differ.
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 31 + i / 7);
        const QString source = dir.filePath(QStringLiteral("source"));
        createFile(source + QLatin1String("/sub/file"), data);
        // Done after the content is written, since one row takes away write permission. chmod()
        // pays no heed to the umask, so the source has exactly the mode of the row.
        QVERIFY(::chmod(QFile::encodeName(source + QLatin1String("/sub/file")).constData(), mode_t(mode)) == 0);

        // The umask belongs to the whole process, so it is changed for the copy alone and then put
        // back.
        const mode_t oldMask = ::umask(027);
        Tavlo::copyDirectoryContents(source, dir.filePath(QStringLiteral("target")));
        ::umask(oldMask);

        const QString copied = dir.filePath(QStringLiteral("target/sub/file"));
        QFile file(copied);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), data);
        struct stat status;
        QVERIFY(::stat(QFile::encodeName(copied).constData(), &status) == 0);
        // The mask cuts off the file type bits that st_mode also holds and keeps the permission,
        // set-id and sticky bits.
        QCOMPARE(int(status.st_mode & 07777), mode);
    }

    void copyOfEmptySourceMakesTarget()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("empty")));
        const QString target = dir.filePath(QStringLiteral("target"));
        Tavlo::copyDirectoryContents(dir.filePath(QStringLiteral("empty")), target);
        // treeOf() gives an empty list for a missing directory too, so this check is what proves
        // that the target was made.
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(treeOf(target).isEmpty());
    }

    void copyAndMoveFailures_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QString>("expectedStart");
        QTest::newRow("copy") << false << QStringLiteral("Cannot copy file from \"%1\" to \"%2\": ");
        QTest::newRow("move") << true << QStringLiteral("Cannot move file from \"%1\" to \"%2\": ");
    }

    void copyAndMoveFailures()
    {
        QFETCH(bool, move);
        QFETCH(QString, expectedStart);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        const QString target = dir.filePath(QStringLiteral("target"));
        createFile(source + QLatin1String("/file.txt"), "new");
        // The name is already taken in the target. Both operations have to refuse it instead of
        // overwriting.
        createFile(target + QLatin1String("/file.txt"), "old");

        try {
            if (move)
                Tavlo::moveDirectoryContents(source, target);
            else
                Tavlo::copyDirectoryContents(source, target);
            QFAIL("no error thrown");
        } catch (const Tavlo::Error &error) {
            const QString expected = expectedStart.arg(source + QLatin1String("/file.txt"),
                                                       target + QLatin1String("/file.txt"));
            // Only the start is compared, because the reason that follows the colon is not fixed
            // here.
            QVERIFY2(error.message().startsWith(expected), qPrintable(error.message()));
        }
        QFile old(target + QLatin1String("/file.txt"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    void targetThatCannotBeCreated()
    {
        QTemporaryDir dir;
        createFile(dir.filePath(QStringLiteral("source/file.txt")));
        // A plain file as the parent stops even root from creating the target, which permission
        // bits would not.
        createFile(dir.filePath(QStringLiteral("plain")));
        const QString target = dir.filePath(QStringLiteral("plain/target"));
        try {
            Tavlo::moveDirectoryContents(dir.filePath(QStringLiteral("source")), target);
            QFAIL("no error thrown");
        } catch (const Tavlo::Error &error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot create directory \"%1\".").arg(target));
        }
    }

    void moveIntoOwnSubdirectory()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        createFile(source + QLatin1String("/a.txt"), "a");
        createFile(source + QLatin1String("/.hidden"));
        createFile(source + QLatin1String("/d/x.txt"), "x");
        createFile(source + QLatin1String("/sub/old.txt"), "old");

        Tavlo::moveDirectoryContents(source, source + QLatin1String("/sub"));

        // The target is itself an entry of the source and must not be moved into itself. It keeps
        // old.txt and receives a.txt and d, while .hidden stays behind in the source.
        QCOMPARE(treeOf(source), QStringList({ ".hidden", "d", "sub", "sub/a.txt", "sub/d",
                                               "sub/d/x.txt", "sub/old.txt" }));
    }

    void removeDirectoryRemovesWholeTree()
    {
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        createFile(tree + QLatin1String("/.hidden"));
        createFile(tree + QLatin1String("/.hiddendir/file"));
        createFile(tree + QLatin1String("/sub/readonly.txt"));
        QFile::setPermissions(tree + QLatin1String("/sub/readonly.txt"), QFileDevice::ReadOwner);
        // exists() follows links and calls a dangling one missing. A removal relying on it would
        // leave the link, and sub could then not be removed for not being empty.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), tree + QLatin1String("/sub/dangling")));

        Tavlo::removeDirectory(tree, false);
        QVERIFY(!QFileInfo::exists(tree));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void removeDirectoryLeavesLinkTargets()
    {
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("outside"));
        createFile(outside + QLatin1String("/keep.txt"));
        createFile(outside + QLatin1String("/inner/keep.txt"));
        // A removal that makes files writable before deleting them could do so through linkfile
        // and change this file. The read-only mode lets the last check notice that.
        QFile::setPermissions(outside + QLatin1String("/keep.txt"), QFileDevice::ReadOwner);
        const QString tree = dir.filePath(QStringLiteral("tree"));
        createFile(tree + QLatin1String("/sub/file.txt"));
        QVERIFY(QFile::link(outside, tree + QLatin1String("/sub/linkdir")));
        QVERIFY(QFile::link(outside + QLatin1String("/keep.txt"), tree + QLatin1String("/linkfile")));

        Tavlo::removeDirectory(tree, false);
        QVERIFY(!QFileInfo::exists(tree));
        QCOMPARE(treeOf(outside), QStringList({ "inner", "inner/keep.txt", "keep.txt" }));
        // QFile::permissions() also reports what the current user may do, in separate bits, so the
        // comparison is limited to the owner's.
        const QFileDevice::Permissions ownerBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner;
        QCOMPARE(QFile::permissions(outside + QLatin1String("/keep.txt")) & ownerBits,
                 QFileDevice::ReadOwner);
    }

    void removeDirectoryOfNothing_data()
    {
        QTest::addColumn<QString>("path");
        // To QDir an empty path means the current directory, which makes this a different case
        // from a path that is missing.
        QTest::newRow("empty") << QString();
        QTest::newRow("missing") << QStringLiteral("/nonexistent/tavlo/dir");
    }

    void removeDirectoryOfNothing()
    {
        QFETCH(QString, path);
        MessageCapture capture;
        // With either flag nothing may be thrown or logged: an absent directory counts as already
        // removed.
        Tavlo::removeDirectory(path, false);
        Tavlo::removeDirectory(path, true);
        QVERIFY(capture.messages().isEmpty());
    }

    void removeDirectoryIgnoringErrors()
    {
        UndeletableTree tree;
        if (!makeUndeletableTree(tree))
            QSKIP("Needs root, setpriv and a test binary that user nobody can run.");

        const QStringList output = removeAsNobody(tree.top, true, false);
        const QString notEmpty = QString::fromLocal8Bit(strerror(ENOTEMPTY));
        // The warnings run from the bottom up. The file that cannot go leaves b not empty, b does
        // the same to a, and a to top, so one cause gives four lines.
        QCOMPARE(output, QStringList({
            QStringLiteral("warning: Cannot remove file \"%1\": %2").arg(tree.locked, QString::fromLocal8Bit(strerror(EACCES))),
            QStringLiteral("warning: Cannot remove directory \"%1\": %2").arg(tree.b, notEmpty),
            QStringLiteral("warning: Cannot remove directory \"%1/a\": %2").arg(tree.top, notEmpty),
            QStringLiteral("warning: Cannot remove directory \"%1\": %2").arg(tree.top, notEmpty) }));
        // free.txt is gone, as ignoring errors means carrying on with the rest of the tree.
        QCOMPARE(treeOf(tree.top), QStringList({ "a", "a/b", "a/b/locked.txt" }));
    }

    void removeDirectoryFailure_data()
    {
        QTest::addColumn<bool>("threaded");
        QTest::newRow("caller's thread") << false;
        QTest::newRow("worker thread") << true;
    }

    void removeDirectoryFailure()
    {
        QFETCH(bool, threaded);
        UndeletableTree tree;
        if (!makeUndeletableTree(tree))
            QSKIP("Needs root, setpriv and a test binary that user nobody can run.");

        const QStringList output = removeAsNobody(tree.top, false, threaded);
        // In the threaded row too, the error has to reach the caller as a Tavlo::Error, or the
        // helper would not print this line.
        QCOMPARE(output, QStringList({ QStringLiteral("error: Cannot remove file \"%1\": %2")
                                           .arg(tree.locked, QString::fromLocal8Bit(strerror(EACCES))) }));
        // The first failure ends the removal. That free.txt is still there shows that the
        // subdirectory a was handled before the files of top.
        QCOMPARE(treeOf(tree.top), QStringList({ "a", "a/b", "a/b/locked.txt", "free.txt" }));
    }

    void removeDirectoryThreadedKeepsEventsFlowing()
    {
        QTemporaryDir dir;
        const QString tree = dir.filePath(QStringLiteral("tree"));
        // arg() fills both places with the same number, so 7 gives /d7/f7, one file in each of 50
        // directories.
        for (int i = 0; i < 50; ++i)
            createFile(tree + QStringLiteral("/d%1/f%1").arg(i));
        bool timerFired = false;
        // A zero timer fires only when events are processed. Nothing between here and the check
        // does that except the removal call, so the flag shows that it keeps an event loop running
        // while it waits.
        QTimer::singleShot(0, this, [&timerFired] { timerFired = true; });

        Tavlo::removeDirectoryThreaded(tree, false);
        QVERIFY(timerFired);
        QVERIFY(!QFileInfo::exists(tree));
    }

    void tempPathDeleterHolding()
    {
        Tavlo::TempPathDeleter deleter(QStringList({ "a", "b", "a" }));
        deleter.add(QStringLiteral("b"));
        deleter.add(QStringList({ "c", "a" }));
        QStringList paths = deleter.paths();
        paths.sort();
        // Six additions leave three paths, since one that is already held is not added again. They
        // are sorted first because the test relies on no order.
        QCOMPARE(paths, QStringList({ "a", "b", "c" }));

        // With round brackets in place of the braces this would declare a function. The null
        // string is held like any other path, and deleting it has to pass without trouble.
        Tavlo::TempPathDeleter single{ QString() };
        QCOMPARE(single.paths(), QStringList({ QString() }));
        single.releaseAndDeleteAll();
        QVERIFY(single.paths().isEmpty());
    }

    void tempPathDeleterDeletes()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("file.txt"));
        const QString tree = dir.filePath(QStringLiteral("tree"));
        const QString outside = dir.filePath(QStringLiteral("outside"));
        const QString link = dir.filePath(QStringLiteral("link"));
        const QString untracked = dir.filePath(QStringLiteral("untracked.txt"));
        createFile(file);
        createFile(tree + QLatin1String("/sub/file"));
        createFile(outside + QLatin1String("/keep.txt"));
        createFile(untracked);
        QVERIFY(QFile::link(outside, link));
        {
            Tavlo::TempPathDeleter deleter;
            deleter.add(QStringList({ file, link }));
            // A path that was never added is left alone, even though the file exists.
            deleter.releaseAndDelete(untracked);
            QVERIFY(QFile::exists(untracked));

            deleter.releaseAndDelete(link);
            // isSymLink() looks at the link itself, where exists() would look at its target. Only
            // the link may go, not the directory behind it.
            QVERIFY(!QFileInfo(link).isSymLink());
            QVERIFY(QFile::exists(outside + QLatin1String("/keep.txt")));
            deleter.add(tree);
            // At the end of this block the destructor deletes what is still held: the file, the
            // tree and this path, which does not exist and must do no harm.
            deleter.add(dir.filePath(QStringLiteral("never-created")));
        }
        QCOMPARE(treeOf(dir.path()), QStringList({ "outside", "outside/keep.txt", "untracked.txt" }));
    }

    void tempPathDeleterFailureIsLoggedAndForgotten()
    {
        // Not even root may remove a file of /proc.
        const QString path = QStringLiteral("/proc/version");
        Tavlo::TempPathDeleter deleter(path);
        MessageCapture capture;
        deleter.releaseAndDelete(path);
        QVERIFY(deleter.paths().isEmpty());
        QCOMPARE(capture.messages().size(), 1);
        // The text holds the full signature of the function that caught the error. The message is
        // quoted as QDebug does it, with a backslash before each inner quote, hence the doubled
        // escapes.
        QVERIFY2(capture.messages().first().startsWith(QLatin1String(
                     "critical: void Tavlo::TempPathDeleter::releaseAndDelete(const QString&) "
                     "Exception caught: \"Cannot remove file \\\"/proc/version\\\": ")),
                 qPrintable(capture.messages().first()));
        // The path was dropped although its removal failed, so a second call finds nothing to do
        // and logs nothing.
        deleter.releaseAndDelete(path);
        QCOMPARE(capture.messages().size(), 1);
    }
};

int main(int argc, char *argv[])
{
    // Decided before the application object is made, because removeHelper() creates its own and a
    // process may have only one at a time.
    if (argc > 1 && qstrcmp(argv[1], removeHelperMode) == 0)
        return removeHelper(argc, argv);
    QCoreApplication app(argc, argv);
    tst_DirectoryUtils test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_directoryutils.moc"
