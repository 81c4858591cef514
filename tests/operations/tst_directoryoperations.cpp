#include "mkdiroperation.h"
#include "operationfixture.h"
#include "rmdiroperation.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>

using namespace LumoUpdater;
using namespace OperationFixture;

Q_DECLARE_METATYPE(OperationFixture::Tree)

class tst_DirectoryOperations : public QObject
{
    Q_OBJECT

private slots:
    void createdDirectory_data()
    {
        QTest::addColumn<Tree>("before");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("created");

        QTest::newRow("first missing") << Tree{{"opt/", ""}} << "%1/opt/a/b/c" << "%1/opt/a";
        QTest::newRow("backslashes") << Tree{{"opt/", ""}} << "%1\\opt\\a" << "%1/opt/a";
        QTest::newRow("all there") << Tree{{"opt/a/", ""}} << "%1/opt/a" << QDir::rootPath();
    }

    void createdDirectory()
    {
        QFETCH(Tree, before);
        QFETCH(QString, argument);
        QFETCH(QString, created);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        build(dir.path(), before);
        MkdirOperation operation;
        operation.setArguments({QString(argument).replace("%1", dir.path())});
        operation.backup();
        QCOMPARE(operation.value("createddir").toString(), QString(created).replace("%1", dir.path()));
    }

    // Undo after something was put into the created directory, by the
    // values that the creator sets, in this process and after a rebuild.
    void undoWithContent_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<bool>("undone");
        QTest::addColumn<Tree>("after");
        QTest::addColumn<QString>("message");

        const Tree untouched{{"keep", "K"}, {"opt/", ""}, {"opt/a/", ""}, {"opt/a/b/", ""},
                             {"opt/a/b/empty/", ""}, {"opt/a/b/file", "F"}, {"opt/a/b/link", "K"}};
        QTest::newRow("no force") << QVariantMap() << false
            << Tree{{"keep", "K"}, {"opt/", ""}, {"opt/a/", ""}, {"opt/a/b/", ""},
                    {"opt/a/b/file", "F"}, {"opt/a/b/link", "K"}}
            << "Cannot remove directory \"%1/opt/a\": Directory not empty";
        // The link is removed, not followed: the file it points to stays.
        QTest::newRow("forced") << QVariantMap{{"forceremoval", true}} << true
            << Tree{{"keep", "K"}, {"opt/", ""}} << QString();
        QTest::newRow("forced, uninstall only") << QVariantMap{{"forceremoval", true}, {"uninstall-only", true}}
            << true << Tree{{"keep", "K"}, {"opt/", ""}, {"opt/a/", ""}} << QString();
    }

    void undoWithContent()
    {
        QFETCH(QVariantMap, values);
        QFETCH(bool, undone);
        QFETCH(Tree, after);
        QFETCH(QString, message);

        for (const bool rebuild : {false, true}) {
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            build(dir.path(), Tree{{"keep", "K"}, {"opt/", ""}});
            MkdirOperation operation;
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                operation.setValue(it.key(), it.value());
            operation.setArguments({dir.filePath("opt/a/b")});
            operation.backup();
            QVERIFY(operation.performOperation());
            build(dir.path(), Tree{{"opt/a/b/file", "F"}, {"opt/a/b/empty/", ""}});
            QVERIFY(QFile::link(dir.filePath("keep"), dir.filePath("opt/a/b/link")));

            std::unique_ptr<UpdateOperation> stored = rebuilt(operation);
            UpdateOperation &subject = rebuild ? *stored : operation;
            QCOMPARE(subject.undoOperation(), undone);
            QCOMPARE(subject.errorString(), QString(message).replace("%1", dir.path()));
            QCOMPARE(snapshot(dir.path()), after);
        }
    }

    // The target directory existed before the installation; uninstalling
    // removes it with all it holds.
    void uninstallOnlyRemovesExistingPath()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        build(dir.path(), Tree{{"target/old", "O"}});
        MkdirOperation operation;
        operation.setValue("forceremoval", true);
        operation.setValue("uninstall-only", true);
        operation.setArguments({dir.filePath("target")});
        operation.backup();
        QCOMPARE(operation.value("createddir").toString(), QDir::rootPath());
        QVERIFY(operation.performOperation());
        QVERIFY(operation.undoOperation());
        QCOMPARE(snapshot(dir.path()), Tree());
    }

    void linkInPlaceOfTheDirectory_data()
    {
        QTest::addColumn<bool>("force");
        QTest::newRow("forced") << true;
        QTest::newRow("not forced") << false;
    }

    void linkInPlaceOfTheDirectory()
    {
        QFETCH(bool, force);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        build(dir.path(), Tree{{"data/file", "F"}});
        QVERIFY(QFile::link(dir.filePath("data"), dir.filePath("target")));
        MkdirOperation operation;
        operation.setValue("forceremoval", force);
        operation.setValue("uninstall-only", true);
        operation.setArguments({dir.filePath("target")});
        operation.backup();
        QVERIFY(operation.performOperation());
        QVERIFY(operation.undoOperation());
        QCOMPARE(QFileInfo(dir.filePath("target")).isSymLink(), !force);
        QCOMPARE(snapshot(dir.filePath("data")), Tree({{"file", "F"}}));
    }

    void unlistedEntriesCountAsRemoved()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        MkdirOperation operation;
        operation.setArguments({dir.filePath("d")});
        operation.backup();
        QVERIFY(operation.performOperation());
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("d/fifo")).constData(), 0600), 0);
        QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("d/broken")));
        QVERIFY(operation.undoOperation());
        QVERIFY(QFileInfo(dir.filePath("d")).isDir());
    }

    void undoOfVanishedDirectory()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        MkdirOperation operation;
        operation.setArguments({dir.filePath("d")});
        operation.backup();
        QVERIFY(operation.performOperation());
        QVERIFY(QDir(dir.filePath("d")).removeRecursively());
        QVERIFY(operation.undoOperation());
        QCOMPARE(operation.error(), 0);
    }

    void rmdirUndo_data()
    {
        QTest::addColumn<Tree>("before");
        QTest::addColumn<bool>("performed");
        QTest::addColumn<bool>("removeParent");
        QTest::addColumn<bool>("undone");
        QTest::addColumn<QString>("message");

        QTest::newRow("not empty: nothing to undo") << Tree{{"p/e/f", ""}} << false << false << true
            << "Cannot remove directory \"%1/p/e\": Directory not empty";
        QTest::newRow("parent gone") << Tree{{"p/e/", ""}} << true << true << false
            << "Cannot recreate directory \"e\": No such file or directory";
    }

    void rmdirUndo()
    {
        QFETCH(Tree, before);
        QFETCH(bool, performed);
        QFETCH(bool, removeParent);
        QFETCH(bool, undone);
        QFETCH(QString, message);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        build(dir.path(), before);
        RmdirOperation operation;
        QCOMPARE(operation.value("removed").toBool(), false);
        operation.setArguments({dir.filePath("p/e")});
        QCOMPARE(operation.performOperation(), performed);
        QCOMPARE(operation.value("removed").toBool(), performed);
        if (removeParent)
            QVERIFY(QDir(dir.filePath("p")).removeRecursively());
        QCOMPARE(operation.undoOperation(), undone);
        QCOMPARE(operation.errorString(), QString(message).replace("%1", dir.path()));
    }
};

OPERATION_TEST_MAIN(tst_DirectoryOperations)

#include "tst_directoryoperations.moc"
