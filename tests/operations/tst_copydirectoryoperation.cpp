#include "copydirectoryoperation.h"
#include "storedoperation.h"

#include <QtTest/QtTest>

#include <algorithm>

using namespace LumoUpdater;
using namespace OperationFixture;
using namespace StoredOperation;
using Tavlo::CopyDirectoryOperation;

Q_DECLARE_METATYPE(OperationFixture::Tree)

namespace {

// Entries below root: "name/" for directories, "name" with the content of
// a file or "-> target" for a link; %a and %b stand for the two roots.
Tree entriesOf(const QString &root, const QString &a, const QString &b)
{
    Tree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(root).relativeFilePath(path);
        if (info.isSymLink()) {
            QString target = info.symLinkTarget();
            target.replace(a, "%a").replace(b, "%b");
            tree.insert(name, "-> " + target);
        } else if (info.isDir()) {
            tree.insert(name + '/', QString());
        } else {
            tree.insert(name, QString::fromUtf8(contentOf(path)));
        }
    }
    return tree;
}

// The source tree: a hidden file, an empty directory, one that holds only a
// directory, and links into the tree, beside it, to a directory and to nothing.
void buildSource(const QString &a)
{
    build(a, Tree{{"src/x/f", "F"}, {"src/.hidden", "H"}, {"src/empty/", ""}, {"src/only/sub/g", "G"},
                  {"other/f", "O"}, {"src2/f", "S"}});
    QFile::link("x/f", a + "/src/in");
    QFile::link(a + "/src/x", a + "/src/dirlink");
    QFile::link(a + "/other/f", a + "/src/out");
    QFile::link(a + "/src2/f", a + "/src/prefix");
    QFile::link(a + "/nothing", a + "/src/dangling");
}

Tree copiedTree(const QString &under)
{
    const QString d = under + '/';
    return Tree{{d, ""}, {d + "x/", ""}, {d + "x/f", "F"}, {d + ".hidden", "H"}, {d + "empty/", ""},
                {d + "only/", ""}, {d + "only/sub/", ""}, {d + "only/sub/g", "G"},
                {d + "in", "-> %b/" + d + "x/f"}, {d + "dirlink", "-> %b/" + d + "x"},
                {d + "out", "-> %a/other/f"}, {d + "prefix", "-> %a/src2/f"},
                {d + "dangling", "-> %a/nothing"}};
}

} // namespace

class tst_CopyDirectoryOperation : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_environment;

private slots:
    void initTestCase()
    {
        QVERIFY(m_environment.isValid());
        isolateEnvironment(m_environment);
    }

    void copyAndUndo_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<Tree>("afterPerform");
        QTest::addColumn<Tree>("afterUndo");

        Tree beside = copiedTree("src");
        beside.insert("dst/", "");
        // Directories that held only directories, or nothing, stay.
        QTest::newRow("beside the target") << "%a/src" << "%b/dst" << QStringList() << beside
            << Tree{{"dst/", ""}, {"src/", ""}, {"src/empty/", ""}, {"src/only/", ""}};
        QTest::newRow("into the target") << "%a/src/" << "%b/dst/" << QStringList() << copiedTree("dst")
            << Tree{{"dst/", ""}, {"dst/empty/", ""}, {"dst/only/", ""}};
        QTest::newRow("forceOverwrite, nothing to overwrite") << "%a/src/" << "%b/dst/"
            << QStringList{"forceOverwrite"} << copiedTree("dst")
            << Tree{{"dst/", ""}, {"dst/empty/", ""}, {"dst/only/", ""}};
    }

    void copyAndUndo()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QStringList, extra);
        QFETCH(Tree, afterPerform);
        QFETCH(Tree, afterUndo);

        for (const bool later : {false, true}) {
            QTemporaryDir a;
            QTemporaryDir b;
            QVERIFY(a.isValid() && b.isValid());
            buildSource(a.path());
            QVERIFY(QDir(b.path()).mkdir("dst"));
            const auto fill = [&](QString path) {
                return path.replace("%a", a.path()).replace("%b", b.path());
            };

            CopyDirectoryOperation operation;
            operation.setArguments(QStringList{fill(source), fill(target)} + extra);
            QSignalSpy performed(&operation, &CopyDirectoryOperation::outputTextChanged);
            operation.backup();
            QVERIFY2(operation.performOperation(), qPrintable(operation.errorString()));
            QCOMPARE(entriesOf(b.path(), a.path(), b.path()), afterPerform);

            // Every file and link listed once, most recent first, as reported.
            const QStringList files = operation.value("files").toStringList();
            QStringList reported;
            for (const QList<QVariant> &signal : qAsConst(performed))
                reported.prepend(signal.at(0).toString());
            QCOMPARE(files, reported);
            QCOMPARE(files.size(), 8);

            if (later) {
                const QString out = undoInChild(operation);
                QVERIFY2(out.contains("undo 1 0"), qPrintable(out));
            } else {
                QSignalSpy undone(&operation, &CopyDirectoryOperation::outputTextChanged);
                QVERIFY2(operation.undoOperation(), qPrintable(operation.errorString()));
                QStringList removed;
                for (const QList<QVariant> &signal : qAsConst(undone))
                    removed.append(signal.at(0).toString());
                QCOMPARE(removed, files);
                QCOMPARE(operation.value("files").toStringList(), QStringList());
            }
            QCOMPARE(entriesOf(b.path(), a.path(), b.path()), afterUndo);
            QCOMPARE(entriesOf(a.path(), a.path(), b.path()).size(), 17);
        }
    }

    void resourceTree()
    {
        QTemporaryDir b;
        QVERIFY(b.isValid());
        QVERIFY(QDir(b.path()).mkdir("dst"));
        CopyDirectoryOperation operation;
        operation.setArguments({":/metadata/", b.filePath("dst/")});
        QVERIFY2(operation.performOperation(), qPrintable(operation.errorString()));
        QCOMPARE(entriesOf(b.path(), ":", b.path()),
                 Tree({{"dst/", ""}, {"dst/Updates.xml", "<Updates/>\n"}, {"dst/pkg/", ""},
                       {"dst/pkg/meta.txt", "meta\n"}}));
        QVERIFY(operation.undoOperation());
        // Whether dst goes too depends on the order in which the files were copied.
        const Tree after = entriesOf(b.path(), ":", b.path());
        QVERIFY(after.isEmpty() || after == Tree({{"dst/", ""}}));
    }

    void overwrite_data()
    {
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("code");
        QTest::newRow("without forceOverwrite") << false << false << 128;
        QTest::newRow("with forceOverwrite") << true << true << 0;
    }

    void overwrite()
    {
        QFETCH(bool, force);
        QFETCH(bool, result);
        QFETCH(int, code);

        QTemporaryDir a;
        QTemporaryDir b;
        QVERIFY(a.isValid() && b.isValid());
        build(a.path(), Tree{{"src/f", "new"}, {"src/z", "Z"}});
        QFile::link("/nowhere", a.filePath("src/l"));
        build(b.path(), Tree{{"src/f", "old"}, {"src/l", "old link"}});
        CopyDirectoryOperation operation;
        operation.setArguments(QStringList{a.filePath("src"), b.path() + "/"}
                               + (force ? QStringList{"forceOverwrite"} : QStringList()));
        QCOMPARE(operation.performOperation(), result);
        QCOMPARE(operation.error(), code);
        const QStringList files = operation.value("files").toStringList();
        if (!force) {
            // Whatever stood at the destination is untouched and never listed.
            QVERIFY2(operation.errorString().startsWith("Cannot copy file \"" + a.filePath("src/f"))
                     || operation.errorString().startsWith("Cannot create link \"" + b.filePath("src/l")),
                     qPrintable(operation.errorString()));
            QVERIFY(!files.contains(b.filePath("src/f")) && !files.contains(b.filePath("src/l")));
            QCOMPARE(files.contains(b.filePath("src/z")), QFile::exists(b.filePath("src/z")));
        } else {
            QCOMPARE(files.size(), 3);
            QCOMPARE(contentOf(b.filePath("src/f")), QByteArray("new"));
            QCOMPARE(QFileInfo(b.filePath("src/l")).symLinkTarget(), QString("/nowhere"));
        }
        QVERIFY(operation.undoOperation());
        QCOMPARE(entriesOf(b.path(), a.path(), b.path()),
                 force ? Tree() : Tree({{"src/", ""}, {"src/f", "old"}, {"src/l", "old link"}}));
    }

    // A link that cannot be made fails the copy and is not listed, so that
    // undo never removes what stands in its place.
    void linkThatCannotBeMade()
    {
        QTemporaryDir a;
        QTemporaryDir b;
        QVERIFY(a.isValid() && b.isValid());
        QVERIFY(QDir(a.path()).mkdir("src"));
        QVERIFY(QFile::link("/nowhere", a.filePath("src/l")));
        build(b.path(), Tree{{"src/l", "theirs"}});
        CopyDirectoryOperation operation;
        operation.setArguments({a.filePath("src"), b.path() + "/"});
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 128);
        QVERIFY2(operation.errorString().startsWith(
            QString("Cannot create link \"%1\" to \"/nowhere\": ").arg(b.filePath("src/l"))),
            qPrintable(operation.errorString()));
        QCOMPARE(operation.value("files").toStringList(), QStringList());
        QVERIFY(operation.undoOperation());
        QCOMPARE(contentOf(b.filePath("src/l")), QByteArray("theirs"));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Tree>("existing");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Tree>("after");

        QTest::newRow("one argument") << QStringList{"%a/src"} << Tree() << 1
            << "Invalid arguments in CopyDirectory: 1 arguments given, 2 or 3 arguments expected in the "
               "form: <source> <target> [\"forceOverwrite\"]." << Tree();
        QTest::newRow("third argument") << QStringList{"%a/src", "%b", "forceoverwrite"} << Tree() << 1
            << "Invalid argument in CopyDirectory: Third argument needs to be forceOverwrite, if specified." << Tree();
        QTest::newRow("missing source") << QStringList{"%a/none", "%b"} << Tree() << 1
            << "Invalid argument in CopyDirectory: Directory \"%a\" is invalid." << Tree();
        QTest::newRow("target is a file") << QStringList{"%a/src/", "%b/file/"} << Tree{{"file", ""}} << 1
            << "Invalid argument in CopyDirectory: Directory \"%b/file\" is invalid." << Tree{{"file", ""}};
        // Kept out of a rollback by its code: what it copied stays.
        QTest::newRow("directory blocked by a file") << QStringList{"%a/src", "%b/"} << Tree{{"src/x", "B"}} << 1
            << "Cannot create directory \"%b/src/x\"."
            << Tree{{"src/", ""}, {"src/x", "B"}};
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Tree, existing);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(Tree, after);

        QTemporaryDir a;
        QTemporaryDir b;
        QVERIFY(a.isValid() && b.isValid());
        build(a.path(), Tree{{"src/x/f", "F"}});
        build(b.path(), existing);
        for (QString &argument : arguments)
            argument.replace("%a", a.path()).replace("%b", b.path());
        CopyDirectoryOperation operation;
        operation.setArguments(arguments);
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), code);
        QCOMPARE(operation.errorString(), message.replace("%a", a.path()).replace("%b", b.path()));
        QCOMPARE(entriesOf(b.path(), a.path(), b.path()), after);
    }

    void undoFailsAtAFileItCannotRemove()
    {
        QTemporaryDir a;
        QTemporaryDir b;
        QVERIFY(a.isValid() && b.isValid());
        build(a.path(), Tree{{"src/f", "F"}, {"src/g", "G"}});
        CopyDirectoryOperation operation;
        operation.setArguments({a.filePath("src"), b.path() + "/"});
        QVERIFY(operation.performOperation());
        const QStringList files = operation.value("files").toStringList();
        QCOMPARE(files.size(), 2);
        QVERIFY(QFile::remove(files.at(1)));
        QVERIFY(!operation.undoOperation());
        QCOMPARE(operation.error(), 1);
        QCOMPARE(operation.errorString(), QString("Cannot remove file \"%1\".").arg(files.at(1)));
        QCOMPARE(operation.value("files").toStringList(), files);
    }

    void undoSkippedAtUninstallation()
    {
        QTemporaryDir a;
        QTemporaryDir b;
        QVERIFY(a.isValid() && b.isValid());
        build(a.path(), Tree{{"src/f", "F"}});
        CopyDirectoryOperation operation;
        operation.setArguments({a.filePath("src"), b.path() + "/", "UNDOOPERATION", ""});
        QVERIFY(operation.performOperation());
        QVERIFY(operation.undoOperation());
        QVERIFY(QFile::exists(b.filePath("src/f")));
    }
};

STORED_OPERATION_TEST_MAIN(tst_CopyDirectoryOperation)

#include "tst_copydirectoryoperation.moc"
