/*
 * Moves files with SimpleMoveFileOperation in temporary directories and compares whole directory
 * trees before and after. A Tree pairs relative paths with contents; build() lays one out on disk
 * and snapshot() reads one back, so stray or lost files show up as well. A QSignalSpy on
 * outputTextChanged checks which moves are reported, and it has to be set up before the operation
 * runs. Undo is tried in the same process, from the stored form in a child process, and on
 * operations that were never performed.
 */
#include "simplemovefileoperation.h"
#include "storedoperation.h"

#include <QtTest/QtTest>

#include <sys/stat.h>

using namespace LumoUpdater;
using namespace OperationFixture;
using namespace StoredOperation;
using Tavlo::SimpleMoveFileOperation;

// Needed for Tree to serve as a column type in addColumn() and QFETCH. The macro must stand
// outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(OperationFixture::Tree)

namespace {

// Perform and undo report in the same words. For undo the two paths are swapped.
QString moving(const QString &from, const QString &to)
{
    return QString("Moving file \"%1\" to \"%2\".").arg(from, to);
}

// Collects the first argument of each recorded signal, in the order of emission, so that a test
// can compare the whole output at once.
QStringList texts(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &signal : spy)
        result.append(signal.at(0).toString());
    return result;
}

} // namespace

class tst_SimpleMoveFileOperation : public QObject
{
    Q_OBJECT

private:
    // A member, so that the isolated environment lasts until the last test has run.
    QTemporaryDir m_environment;

private slots:
    void initTestCase()
    {
        QVERIFY(m_environment.isValid());
        isolateEnvironment(m_environment);
    }

    // Trees before, after perform and after undo.
    void moveAndUndo_data()
    {
        // A path that ends in a slash stands for a directory, and its content is left empty.
        QTest::addColumn<Tree>("before");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Tree>("afterPerform");
        QTest::addColumn<Tree>("afterUndo");

        QTest::newRow("rename") << Tree{{"a", "A"}} << "b" << Tree{{"b", "A"}} << Tree{{"a", "A"}};
        QTest::newRow("into another directory") << Tree{{"a", "A"}, {"d/", ""}} << "d/a"
            << Tree{{"d/", ""}, {"d/a", "A"}} << Tree{{"a", "A"}, {"d/", ""}};
        // The replaced target is not kept.
        QTest::newRow("over a file") << Tree{{"a", "A"}, {"b", "B"}} << "b" << Tree{{"b", "A"}}
            << Tree{{"a", "A"}};
    }

    void moveAndUndo()
    {
        QFETCH(Tree, before);
        QFETCH(QString, target);
        QFETCH(Tree, afterPerform);
        QFETCH(Tree, afterUndo);

        // Each row runs twice, in a new directory each time: first with undo on the same object,
        // then with undo from the stored form, as in a later run.
        for (const bool later : {false, true}) {
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            build(dir.path(), before);
            SimpleMoveFileOperation operation;
            operation.setArguments({dir.filePath("a"), dir.filePath(target)});
            QSignalSpy spy(&operation, &SimpleMoveFileOperation::outputTextChanged);
            operation.backup();
            QVERIFY2(operation.performOperation(), qPrintable(operation.errorString()));
            QCOMPARE(snapshot(dir.path()), afterPerform);
            QCOMPARE(texts(spy), QStringList{moving(dir.filePath("a"), dir.filePath(target))});
            if (later) {
                const QString out = undoInChild(operation);
                QVERIFY2(out.contains("undo 1 0"), qPrintable(out));
            } else {
                QVERIFY(operation.undoOperation());
                // value(1) gives an empty string if no second message came, so the comparison
                // fails cleanly instead of reading past the end of the list.
                QCOMPARE(texts(spy).value(1), moving(dir.filePath(target), dir.filePath("a")));
            }
            QCOMPARE(snapshot(dir.path()), afterUndo);
        }
    }

    // A plain rename cannot cross file systems, so the content has to be copied and the source
    // removed. This needs two directories on different devices, told apart by st_dev, and the test
    // is skipped if /dev/shm is missing or on the same device.
    void acrossFileSystems()
    {
        struct stat tmp;
        struct stat shm;
        QTemporaryDir from;
        QVERIFY(from.isValid());
        if (::stat(QFile::encodeName(from.path()), &tmp) != 0 || ::stat("/dev/shm", &shm) != 0
                || tmp.st_dev == shm.st_dev) {
            QSKIP("No second file system at /dev/shm here.");
        }
        QTemporaryDir to(QStringLiteral("/dev/shm/tst_simplemove-XXXXXX"));
        QVERIFY(to.isValid());
        writeFile(from.filePath("f"), "F");
        // A file already in the way makes this cover replacing a target across devices as well.
        writeFile(to.filePath("f"), "old");
        SimpleMoveFileOperation operation;
        operation.setArguments({from.filePath("f"), to.filePath("f")});
        QVERIFY2(operation.performOperation(), qPrintable(operation.errorString()));
        QCOMPARE(contentOf(to.filePath("f")), QByteArray("F"));
        QVERIFY(!QFile::exists(from.filePath("f")));
        // QDir::Hidden also lists names that start with a dot, so a temporary file left over from
        // copying would be noticed.
        QCOMPARE(QDir(to.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f"});
        QVERIFY(operation.undoOperation());
        QCOMPARE(contentOf(from.filePath("f")), QByteArray("F"));
        QVERIFY(!QFile::exists(to.filePath("f")));
    }

    void failures_data()
    {
        // Code 1 stands for a wrong number of arguments, code 128 for failures found after that
        // check.
        QTest::addColumn<Tree>("before");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("three arguments") << Tree() << QStringList{"a", "b", "c"} << 1
            << "Invalid arguments in SimpleMoveFile: 3 arguments given, exactly 2 arguments expected.";
        QTest::newRow("empty target") << Tree() << QStringList{"%1/a", ""} << 128
            << "None of the arguments can be empty: source \"%1/a\", target \"\".";
        // The directory holds a file, and both must survive the refused move.
        QTest::newRow("target is a directory") << Tree{{"a", "A"}, {"d/x", "X"}} << QStringList{"%1/a", "%1/d"}
            << 128 << "Cannot move file from \"%1/a\" to \"%1/d\", because the target path exists and is "
                      "not removable.";
        // The target stays when there is nothing to move over it.
        QTest::newRow("missing source, target kept") << Tree{{"b", "B"}} << QStringList{"%1/a", "%1/b"}
            << 128 << "Cannot move file \"%1/a\" to \"%1/b\": Source file does not exist.";
    }

    void failures()
    {
        QFETCH(Tree, before);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        build(dir.path(), before);
        SimpleMoveFileOperation operation;
        operation.setArguments(inDirectory(arguments, dir.path()));
        // Taken from disk and not from "before", because a snapshot also lists directories that a
        // tree only implies: building "d/x" gives "d/" and "d/x".
        const Tree initial = snapshot(dir.path());
        QSignalSpy spy(&operation, &SimpleMoveFileOperation::outputTextChanged);
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), code);
        QCOMPARE(operation.errorString(), message.replace("%1", dir.path()));
        // The move is announced only once nothing stands against it, so a refused one leaves no
        // output.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(snapshot(dir.path()), initial);
    }

    // Whether a file can be removed depends on the permissions of its directory. User nobody may
    // write in the outer directory but not in "locked", so the source could be moved away while
    // the target cannot be replaced.
    void targetNotRemovable()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        build(dir.path(), Tree{{"a", "A"}, {"locked/b", "B"}});
        // QTemporaryDir gives access to its owner only. Without this, nobody could not even reach
        // the files, and the operation would fail for another reason.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        QFile::setPermissions(dir.filePath("a"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadOther | QFileDevice::WriteOther);
        const QStringList lines = runAsNobody({"SimpleMoveFile", "perform", "--", dir.filePath("a"),
                                               dir.filePath("locked/b")});
        if (lines.isEmpty())
            QSKIP(qPrintable(TestSupport::whyNotAsNobody()));
        QCOMPARE(lines.last(), QString("perform 0 128 Cannot move file from \"%1\" to \"%2\", because the "
                                       "target path exists and is not removable.")
                 .arg(dir.filePath("a"), dir.filePath("locked/b")));
        // Source and target are both untouched, so the target was tried before the source was
        // moved.
        QCOMPARE(snapshot(dir.path()), Tree({{"a", "A"}, {"locked/", ""}, {"locked/b", "B"}}));
    }

    // Undo never fails; it reports the move back whether or not it worked.
    void undoCases_data()
    {
        // No operation is performed in these rows: "before" is the state that undo finds, and
        // "texts" is the number of messages it sends.
        QTest::addColumn<Tree>("before");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("texts");
        QTest::addColumn<Tree>("after");

        QTest::newRow("target gone") << Tree() << QStringList{"%1/a", "%1/b"} << 1 << Tree();
        // A new file at the source path is not overwritten. The moved file then stays at the
        // target.
        QTest::newRow("source taken") << Tree{{"a", "new"}, {"b", "B"}} << QStringList{"%1/a", "%1/b"} << 1
            << Tree{{"a", "new"}, {"b", "B"}};
        // With the marker, undo returns early: it moves nothing and reports nothing.
        QTest::newRow("kept at uninstallation") << Tree{{"b", "B"}}
            << QStringList{"%1/a", "%1/b", "UNDOOPERATION", ""} << 0 << Tree{{"b", "B"}};
        // Without two paths there is nothing to move back. This counts as success, not as an
        // argument error as it does in perform.
        QTest::newRow("stored without both paths") << Tree{{"b", "B"}} << QStringList{"%1/b"} << 0
            << Tree{{"b", "B"}};
    }

    void undoCases()
    {
        QFETCH(Tree, before);
        QFETCH(QStringList, arguments);
        // This number hides the function texts() within the test, which is why the message is read
        // from the spy directly below.
        QFETCH(int, texts);
        QFETCH(Tree, after);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        build(dir.path(), before);
        SimpleMoveFileOperation operation;
        operation.setArguments(inDirectory(arguments, dir.path()));
        QSignalSpy spy(&operation, &SimpleMoveFileOperation::outputTextChanged);
        QVERIFY(operation.undoOperation());
        QCOMPARE(operation.error(), 0);
        QCOMPARE(spy.count(), texts);
        if (texts)
            QCOMPARE(spy.at(0).at(0).toString(), moving(dir.filePath("b"), dir.filePath("a")));
        QCOMPARE(snapshot(dir.path()), after);
    }
};

STORED_OPERATION_TEST_MAIN(tst_SimpleMoveFileOperation)

#include "tst_simplemovefileoperation.moc"
