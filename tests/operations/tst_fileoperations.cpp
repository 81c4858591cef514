/*
 * Runs the Copy, Move, Delete, Mkdir and Rmdir operations on small trees of files and compares
 * what is on disk, the error codes and the messages with tables of expected results. A test builds
 * a tree, fills in the real folder for the placeholders, calls backup() and then
 * performOperation(), and takes a snapshot to compare. Undo is tried both on the object that
 * performed and on one rebuilt from its stored form. Further tests cover the backups, refused
 * arguments and folders without write permission.
 */
#include "copyoperation.h"
#include "deleteoperation.h"
#include "mkdiroperation.h"
#include "moveoperation.h"
#include "operationfixture.h"
#include "rmdiroperation.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>

using namespace LumoUpdater;
using namespace OperationFixture;

// QtTest keeps table cells by their meta type, so addColumn<Tree>() and QFETCH(Tree, ...) need
// this declaration.
Q_DECLARE_METATYPE(OperationFixture::Tree)

namespace {

// A folder that anyone may write on another file system than the temporary
// folder's, such as /dev/shm; empty where there is none.
QString otherFileSystem()
{
    struct stat temporary = {};
    if (::stat(QFile::encodeName(QDir::tempPath()).constData(), &temporary) != 0)
        return QString();
    // The device number tells file systems apart: a candidate with the same st_dev as the
    // temporary folder would let a plain rename succeed, and the row for moves across file systems
    // would prove nothing.
    for (const char *candidate : {"/dev/shm", "/run/shm", "/var/tmp"}) {
        struct stat info = {};
        if (::stat(candidate, &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev != temporary.st_dev
            && QFileInfo(QLatin1String(candidate)).isWritable()) {
            return QLatin1String(candidate);
        }
    }
    return QString();
}

// The fixture's folder "%1", and for the rows that name "%2" a second one
// on another file system, whose entries show as "other/...".
struct Places
{
    // With across set, otherFileSystem() must have found a folder. An empty answer would leave a
    // template that starts at the root, so performUndoAndRebuild() skips the row before it gets
    // here. Without across, other stays null and the remaining methods work on one folder.
    explicit Places(bool across)
        : other(across ? new QTemporaryDir(otherFileSystem() + QLatin1String("/tst_fileoperations-XXXXXX"))
                       : nullptr)
    {}

    bool isValid() const { return same.isValid() && (!other || other->isValid()); }

    void build(const Tree &tree) const
    {
        Tree here;
        Tree there;
        // Keys that start with "other/" go to the second folder without these six characters:
        // "other/b" becomes "b" there. Without a second folder such entries are dropped, so a row
        // that uses them must also name "%2" in its arguments.
        for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("other/")))
                there.insert(it.key().mid(6), it.value());
            else
                here.insert(it.key(), it.value());
        }
        OperationFixture::build(same.path(), here);
        if (other)
            OperationFixture::build(other->path(), there);
    }

    // Reverses the split made by build(): entries of the second folder get their "other/" prefix
    // back, so one tree can describe both places and be compared in a single step.
    Tree snapshot() const
    {
        Tree tree = OperationFixture::snapshot(same.path());
        if (other) {
            const Tree there = OperationFixture::snapshot(other->path());
            for (auto it = there.cbegin(); it != there.cend(); ++it)
                tree.insert(QLatin1String("other/") + it.key(), it.value());
        }
        return tree;
    }

    QStringList arguments(const QStringList &arguments) const
    {
        // "%1" is filled in for the first folder, then "%2" for the second. Without a second
        // folder a "%2" would stay in the text as it is.
        QStringList result = inDirectory(arguments, same.path());
        if (other)
            result.replaceInStrings(QLatin1String("%2"), other->path());
        return result;
    }

    QTemporaryDir same;
    std::unique_ptr<QTemporaryDir> other;
};

} // namespace

class tst_FileOperations : public QObject
{
    Q_OBJECT

private:
    // Returns null for a name the factory does not know. A failed perform only prints a warning
    // and the operation is still returned, so the callers notice it by comparing the tree or the
    // operation's values. backup() has to come before performOperation(), as the old content of a
    // destination is gone once it is overwritten.
    std::unique_ptr<UpdateOperation> performed(const QString &name, const QStringList &arguments)
    {
        std::unique_ptr<UpdateOperation> operation(UpdateOperationFactory::instance().create(name, nullptr));
        if (!operation)
            return operation;
        operation->setArguments(arguments);
        operation->backup();
        if (!operation->performOperation())
            qWarning() << "perform failed:" << operation->errorString();
        return operation;
    }

private slots:
    void factoryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("registered");
        for (const char *name : {"Copy", "Move", "Delete", "Mkdir", "Rmdir"})
            QTest::newRow(name) << QString(name) << true;
        // Names are matched with their case, so "copy" finds nothing although "Copy" is
        // registered.
        QTest::newRow("copy") << QString("copy") << false;
        QTest::newRow("Extract is not the factory's own") << QString("Extract") << false;
    }

    void factoryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, registered);
        std::unique_ptr<UpdateOperation> operation(UpdateOperationFactory::instance().create(name, nullptr));
        // create() answers an unknown name with null, and containsProduct() has to agree with it
        // for the same name.
        QCOMPARE(bool(operation), registered);
        QCOMPARE(UpdateOperationFactory::instance().containsProduct(name), registered);
        if (operation) {
            QCOMPARE(operation->name(), name);
            QCOMPARE(operation->error(), 0);
            QVERIFY(operation->testOperation());
        }
    }

    // Each operation performs, undoes in the same process, and undoes again
    // after being stored and rebuilt, as a later maintenance run does. "%2"
    // is a folder on another file system.
    void performUndoAndRebuild_data()
    {
        // A key that ends in "/" is a directory and has an empty value; other keys are files with
        // their content. "b.~" stands for the backup of "b". The last two columns belong to the
        // second round, where a rebuilt operation does the undo: whether it reports success, and
        // what is left on disk.
        QTest::addColumn<Tree>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Tree>("afterPerform");
        QTest::addColumn<Tree>("afterUndo");
        QTest::addColumn<bool>("rebuiltUndoes");
        QTest::addColumn<Tree>("afterRebuiltUndo");

        const Tree a{{"a", "A"}};
        QTest::newRow("copy to a new file") << a << "Copy" << QStringList{"%1/a", "%1/b"}
            << Tree{{"a", "A"}, {"b", "A"}} << a << true << a;
        // The backup lives only as long as the operation object that made it.
        QTest::newRow("copy over a file") << Tree{{"a", "A"}, {"b", "B"}} << "Copy"
            << QStringList{"%1/a", "%1/b"}
            << Tree{{"a", "A"}, {"b", "A"}, {"b.~", "B"}} << Tree{{"a", "A"}, {"b", "B"}}
            << true << a;
        // A destination that is a directory receives the file under its own name, so the existing
        // d/a is what gets backed up and, after the rebuilt undo, is missing.
        QTest::newRow("copy into a directory") << Tree{{"a", "A"}, {"d/", ""}, {"d/a", "old"}}
            << "Copy" << QStringList{"%1/a", "%1/d"}
            << Tree{{"a", "A"}, {"d/", ""}, {"d/a", "A"}, {"d/a.~", "old"}}
            << Tree{{"a", "A"}, {"d/", ""}, {"d/a", "old"}} << true << Tree{{"a", "A"}, {"d/", ""}};
        QTest::newRow("move") << a << "Move" << QStringList{"%1/a", "%1/b"}
            << Tree{{"b", "A"}} << a << true << a;
        // The stored move keeps the name of a backup that is gone by then.
        QTest::newRow("move over a file") << Tree{{"a", "A"}, {"b", "B"}} << "Move"
            << QStringList{"%1/a", "%1/b"} << Tree{{"b", "A"}, {"b.~", "B"}}
            << Tree{{"a", "A"}, {"b", "B"}} << false << a;
        // No rename can take a file from one file system to another.
        QTest::newRow("move across file systems") << a << "Move" << QStringList{"%1/a", "%2/b"}
            << Tree{{"other/b", "A"}} << a << true << a;
        // Only the backup could bring the file back. The stored form does not name it and it
        // vanishes with the first operation object, so the rebuilt undo fails and the folder stays
        // empty.
        QTest::newRow("delete") << a << "Delete" << QStringList{"%1/a"}
            << Tree{{"a.~", "A"}} << a << false << Tree();
        // The UNDOOPERATION pair with an empty value turns undo into a success that restores
        // nothing. The backup then goes away with the operation, which leaves an empty tree in
        // both rounds.
        QTest::newRow("delete kept at uninstallation") << a << "Delete"
            << QStringList{"%1/a", "UNDOOPERATION", ""} << Tree{{"a.~", "A"}} << Tree() << true << Tree();
        // All three missing levels are created, and undo removes all three, also when it runs from
        // the stored form.
        QTest::newRow("mkdir") << a << "Mkdir" << QStringList{"%1/x/y/z"}
            << Tree{{"a", "A"}, {"x/", ""}, {"x/y/", ""}, {"x/y/z/", ""}} << a << true << a;
        // Performing succeeds on a directory that is already there, and undo must leave it in
        // place because the operation did not create it.
        QTest::newRow("mkdir of an existing path") << Tree{{"x/", ""}} << "Mkdir" << QStringList{"%1/x"}
            << Tree{{"x/", ""}} << Tree{{"x/", ""}} << true << Tree{{"x/", ""}};
        QTest::newRow("rmdir") << Tree{{"e/", ""}} << "Rmdir" << QStringList{"%1/e"}
            << Tree() << Tree{{"e/", ""}} << true << Tree{{"e/", ""}};
    }

    void performUndoAndRebuild()
    {
        QFETCH(Tree, before);
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(Tree, afterPerform);
        QFETCH(Tree, afterUndo);
        QFETCH(bool, rebuiltUndoes);
        QFETCH(Tree, afterRebuiltUndo);

        const bool across = arguments.join(QLatin1Char(' ')).contains(QLatin1String("%2"));
        // The skip has to come before Places is constructed, which relies on a second file system
        // being found.
        if (across && otherFileSystem().isEmpty())
            QSKIP("no folder on a second file system to write in (/dev/shm, /run/shm, /var/tmp)");

        // Each round gets fresh folders built from the same tree, so the undo of the first cannot
        // influence the second.
        const Places same(across);
        QVERIFY(same.isValid());
        same.build(before);
        std::unique_ptr<UpdateOperation> operation = performed(name, same.arguments(arguments));
        QVERIFY(operation);
        QCOMPARE(same.snapshot(), afterPerform);
        QVERIFY2(operation->undoOperation(), qPrintable(operation->errorString()));
        // The operation is destroyed before the snapshot because its remaining backup is deleted
        // with it. The row "delete kept at uninstallation" expects an empty tree here and would
        // otherwise still show "a.~".
        operation.reset();
        QCOMPARE(same.snapshot(), afterUndo);

        const Places later(across);
        QVERIFY(later.isValid());
        later.build(before);
        operation = performed(name, later.arguments(arguments));
        QVERIFY(operation);
        const std::unique_ptr<UpdateOperation> stored = rebuilt(*operation);
        QVERIFY(stored);
        QCOMPARE(stored->arguments(), operation->arguments());
        // The stored form is taken while the first operation is alive, and that operation is then
        // destroyed before the undo. This leaves the rebuilt one with what a later process would
        // find: its stored values, but no backup files.
        operation.reset();
        QCOMPARE(stored->undoOperation(), rebuiltUndoes);
        QCOMPARE(later.snapshot(), afterRebuiltUndo);
    }

    void storedFormLeavesOutLocalBackups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("backupValue");
        QTest::addColumn<bool>("stored");

        QTest::newRow("copy") << "Copy" << QStringList{"%1/a", "%1/b"}
                              << "backupOfExistingDestination" << false;
        // Move is the exception: its stored form does name the backup, which is why the rebuilt
        // undo of "move over a file" tries to restore it and fails.
        QTest::newRow("move") << "Move" << QStringList{"%1/a", "%1/b"}
                              << "backupOfExistingDestination" << true;
        QTest::newRow("delete") << "Delete" << QStringList{"%1/b"} << "backupOfExistingFile" << false;
    }

    void storedFormLeavesOutLocalBackups()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(QString, backupValue);
        QFETCH(bool, stored);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        build(dir.path(), Tree{{"a", "A"}, {"b", "B"}});
        // Both files exist beforehand, so each row has something to back up: b is the destination
        // of the copy and the move, and the file that gets deleted.
        std::unique_ptr<UpdateOperation> operation = performed(name, inDirectory(arguments, dir.path()));
        QVERIFY(operation->hasValue(backupValue));
        QVERIFY(QFile::exists(operation->value(backupValue).toString()));
        QCOMPARE(operation->toXml().toString().contains(backupValue), stored);
        // Writing the stored form keeps the value for a rollback in this process.
        QVERIFY(operation->hasValue(backupValue));
        QCOMPARE(rebuilt(*operation)->hasValue(backupValue), stored);

        // The file name is read while the operation still exists, as the value goes away with it.
        // The backup must disappear in every row, also for the move whose stored form still names
        // it.
        const QString backup = operation->value(backupValue).toString();
        operation.reset();
        QVERIFY(!QFile::exists(backup));
    }

    void failureMessages_data()
    {
        QTest::addColumn<Tree>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        // Code 1 marks a wrong number of arguments and 128 a failure while working. The upper
        // limits count the optional UNDOOPERATION pair: Copy takes 2 arguments of its own and so
        // at most 4, Delete takes 1 and so at most 3.
        QTest::newRow("copy, one argument") << Tree() << "Copy" << QStringList{"a"} << 1
            << "Invalid arguments in Copy: 1 arguments given, 2 to 4 arguments expected in the form: "
               "<source filename> <destination filename> [UNDOOPERATION, \"\"].";
        QTest::newRow("move, five arguments") << Tree() << "Move" << QStringList{"a", "b", "c", "d", "e"} << 1
            << "Invalid arguments in Move: 5 arguments given, 2 to 4 arguments expected in the form: "
               "<complete source file name> <complete destination file name> [UNDOOPERATION, \"\"].";
        QTest::newRow("delete, none") << Tree() << "Delete" << QStringList() << 1
            << "Invalid arguments in Delete: 0 arguments given, 1 to 3 arguments expected in the form: "
               "<file to remove> [UNDOOPERATION, \"\"].";
        QTest::newRow("mkdir, four") << Tree() << "Mkdir" << QStringList{"a", "b", "c", "d"} << 1
            << "Invalid arguments in Mkdir: 4 arguments given, 1 to 3 arguments expected in the form: "
               "<file to remove> [UNDOOPERATION, \"\"].";
        QTest::newRow("copy, missing source") << Tree() << "Copy" << QStringList{"%1/a", "%1/b"} << 128
            << "Cannot copy a non-existent file: %1/a";
        QTest::newRow("copy, missing directory") << Tree{{"a", "A"}} << "Copy"
            << QStringList{"%1/a", "%1/no/b"} << 128
            << "Cannot copy file \"%1/a\" to \"%1/no/b\": Cannot create %1/no/b for output: No such file or directory";
        QTest::newRow("mkdir over a file") << Tree{{"f", ""}} << "Mkdir" << QStringList{"%1/f/x"} << 128
            << "Cannot create directory \"%1/f/x\": \"%1/f\": Not a directory.";
        QTest::newRow("mkdir of a file") << Tree{{"f", ""}} << "Mkdir" << QStringList{"%1/f"} << 128
            << "Cannot create directory \"%1/f\": Not a directory.";
        QTest::newRow("rmdir, missing") << Tree() << "Rmdir" << QStringList{"%1/e"} << 128
            << "Cannot remove directory \"%1/e\": The directory does not exist.";
        // The key "e/f" has no trailing slash and is therefore an empty file, which is enough to
        // keep its directory from being removed.
        QTest::newRow("rmdir, not empty") << Tree{{"e/f", ""}} << "Rmdir" << QStringList{"%1/e"} << 128
            << "Cannot remove directory \"%1/e\": Directory not empty";
    }

    void failureMessages()
    {
        QFETCH(Tree, before);
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        build(dir.path(), before);
        // Taken after the tree is built and before the operation runs, so the last comparison
        // covers backup, perform and undo together.
        const Tree initial = snapshot(dir.path());
        std::unique_ptr<UpdateOperation> operation(UpdateOperationFactory::instance().create(name, nullptr));
        operation->setArguments(inDirectory(arguments, dir.path()));
        operation->backup();
        QVERIFY(!operation->performOperation());
        QCOMPARE(operation->error(), code);
        // The expected text carries "%1" wherever the message names the test's folder, whose path
        // differs from run to run.
        QCOMPARE(operation->errorString(), QString(message).replace("%1", dir.path()));
        // Nothing was done: whatever undo answers, it must not fail badly or
        // touch anything.
        operation->undoOperation();
        QCOMPARE(snapshot(dir.path()), initial);
    }

    void deleteOfMissingFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        DeleteOperation operation;
        operation.setArguments({dir.filePath("gone")});
        operation.backup();
        // The failed backup already sets the error, but performing still succeeds, since a file
        // that is not there needs no removal. Undo then fails for want of a backup.
        QCOMPARE(operation.error(), 128);
        QVERIFY(operation.errorString().startsWith(
            QString("Cannot create backup of file \"%1\": ").arg(dir.filePath("gone"))));
        QVERIFY(operation.performOperation());
        QVERIFY(!operation.undoOperation());
        QVERIFY(operation.errorString().startsWith("Cannot restore backup file for \""));
    }

    void backupsOfOneFileAreSeparate()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        build(dir.path(), Tree{{"f", "1"}});
        // Both operations stay alive until the end, so both backups exist at once. Had they shared
        // a name, the second would have replaced the first, and destroying one operation would
        // have taken the other's backup along.
        DeleteOperation first;
        first.setArguments({dir.filePath("f")});
        first.backup();
        DeleteOperation second;
        second.setArguments({dir.filePath("f")});
        second.backup();
        const QString one = first.value("backupOfExistingFile").toString();
        const QString two = second.value("backupOfExistingFile").toString();
        QVERIFY(one != two);
        QVERIFY(one.startsWith(dir.filePath("f.")));
        QVERIFY(QFile::exists(one) && QFile::exists(two));
    }

    void undoKeptUnlessInstallationFailed()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        build(dir.path(), Tree{{"a", "A"}});
        std::unique_ptr<UpdateOperation> operation =
            performed("Copy", inDirectory({"%1/a", "%1/b", "UNDOOPERATION", ""}, dir.path()));
        // Of the four arguments given, the UNDOOPERATION pair is left out and the source and
        // destination remain. Undo reports success but keeps the copied b.
        QCOMPARE(operation->parsePerformOperationArguments().count(), 2);
        QVERIFY(operation->undoOperation());
        QCOMPARE(snapshot(dir.path()), Tree({{"a", "A"}, {"b", "A"}}));
    }

    void permissionFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");

        // A failed delete keeps its code, so a rollback leaves the file alone,
        // and tells the system's reason.
        QTest::newRow("delete") << "Delete" << QStringList{"%1/locked/f"}
            << QStringList{"perform"}
            << "perform 0 0 Cannot remove file \"%1/locked/f\": Renaming file \"%1/locked/f\" to";
        QTest::newRow("copy") << "Copy" << QStringList{"%1/f", "%1/locked/g"}
            << QStringList{"perform"}
            << "perform 0 128 Cannot copy file \"%1/f\" to \"%1/locked/g\": ";
        QTest::newRow("mkdir") << "Mkdir" << QStringList{"%1/locked/x"}
            << QStringList{"perform"}
            << "perform 0 128 Cannot create directory \"%1/locked/x\" in \"%1/locked\": Permission denied.";
        // No perform step runs here. The two "set:" steps supply the values createddir and
        // forceremoval before the undo, which then has to fail on a directory it may not remove.
        QTest::newRow("mkdir undo, forced") << "Mkdir" << QStringList{"%1/locked"}
            << QStringList{"set:createddir=%1/locked", "set:forceremoval=true", "undo"}
            << "undo 0 128 Cannot remove directory \"%1/locked\": ";
        QTest::newRow("rmdir") << "Rmdir" << QStringList{"%1/locked/e"} << QStringList{"perform"}
            << "perform 0 128 Cannot remove directory \"%1/locked/e\": Permission denied";
    }

    void permissionFailures()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        build(dir.path(), Tree{{"f", "F"}, {"locked/f", "L"}, {"locked/e/", ""}});
        // QTemporaryDir creates its folder for the owner alone. Others get the right to read and
        // enter it, or the other user could not reach the files at all, but not the right to
        // write, which is what the rows rely on.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const Tree before = snapshot(dir.path());

        const QStringList lines = runAsNobody(QStringList{name} + inDirectory(steps, dir.path())
                                              + QStringList{"--"} + inDirectory(arguments, dir.path()));
        // No output means that the steps could not be run as the other user, so the test is
        // skipped with the reason instead of failing.
        if (lines.isEmpty())
            QSKIP(qPrintable(TestSupport::whyNotAsNobody()));
        // Only the last step's line counts, such as the undo after two "set:" steps. It is
        // compared by its beginning because several rows leave out the end of the message.
        QVERIFY2(lines.last().startsWith(QString(expected).replace("%1", dir.path())),
                 qPrintable(lines.last()));
        // A refused operation must leave no trace, such as a half-written copy or a stray backup.
        QCOMPARE(snapshot(dir.path()), before);
    }
};

OPERATION_TEST_MAIN(tst_FileOperations)

#include "tst_fileoperations.moc"
