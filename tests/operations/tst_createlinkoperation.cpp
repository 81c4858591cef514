#include "createlinkoperation.h"
#include "init.h"
#include "link.h"
#include "updateoperationfactory.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace Tavlo;

class tst_CreateLinkOperation : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    static bool writeFile(const QString &fileName, const QByteArray &data)
    {
        QFile file(fileName);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void linkStates_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("makeTarget");
        QTest::addColumn<bool>("valid");

        QTest::newRow("missing parents") << "deep/er/link" << path("target-a") << true << true;
        QTest::newRow("dangling") << "dangling" << path("nowhere") << false << false;
        // A relative target is stored resolved against the working directory.
        QTest::newRow("relative target") << "rel/link" << "target-b" << true << true;
    }

    void linkStates()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(bool, makeTarget);
        QFETCH(bool, valid);

        const QString absoluteTarget = QFileInfo(target).absoluteFilePath();
        if (makeTarget)
            QVERIFY(writeFile(absoluteTarget, "data"));

        Link created = Link::create(path(link), target);
        QVERIFY(created.exists());
        QCOMPARE(QFile::symLinkTarget(path(link)), absoluteTarget);
        QCOMPARE(created.targetPath(), absoluteTarget);
        QCOMPARE(created.targetExists(), makeTarget);
        QCOMPARE(created.isValid(), valid);

        QVERIFY(created.remove());
        QVERIFY(!QFileInfo(path(link)).isSymLink());
        QCOMPARE(QFile::exists(absoluteTarget), makeTarget);
        QVERIFY(!created.remove());
    }

    void existingFileIsKept()
    {
        const QString file = path("plain");
        QVERIFY(writeFile(file, "keep"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot create a symlink from .* -1$"));
        const Link link = Link::create(file, path("elsewhere"));
        QVERIFY(!link.exists());
        QVERIFY(link.targetPath().isEmpty());

        Link same(file);
        QVERIFY(!same.remove());
        QVERIFY(QFile::exists(file));
    }

    void performAndUndo()
    {
        const QString link = path("op/sub/link");
        const QString target = path("op-target");
        CreateLinkOperation operation;
        QCOMPARE(operation.name(), QStringLiteral("CreateLink"));
        operation.setArguments({ link, target });
        QVERIFY(operation.testOperation());
        QVERIFY2(operation.performOperation(), qPrintable(operation.errorString()));
        QCOMPARE(QFile::symLinkTarget(link), target);
        QVERIFY(operation.undoOperation());
        QVERIFY(!QFileInfo(link).isSymLink());
        // Removed by hand already: still a success.
        QVERIFY(operation.undoOperation());
        // A plain file at the link path is not ours.
        QVERIFY(writeFile(link, "user"));
        QVERIFY(operation.undoOperation());
        QVERIFY(QFile::exists(link));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("plainFile");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");

        QTest::newRow("three arguments") << QStringList { "a", "b", "c" } << false << 1
            << "Invalid arguments in CreateLink: 3 arguments given, exactly 2 arguments expected.";
        QTest::newRow("file in the way") << QStringList { path("busy"), path("t") } << true << 128
            << QString("Cannot create link from \"%1\" to \"%2\".").arg(path("busy"), path("t"));
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, plainFile);
        QFETCH(int, error);
        QFETCH(QString, message);

        if (plainFile) {
            QVERIFY(writeFile(arguments.first(), "x"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot create a symlink"));
        }
        CreateLinkOperation operation;
        operation.setArguments(arguments);
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), error);
        QCOMPARE(operation.errorString(), message);
    }

    void undoChecksArgumentsFirst()
    {
        CreateLinkOperation operation;
        operation.setArguments({ path("only-one") });
        QVERIFY(!operation.undoOperation());
        QCOMPARE(operation.error(), 1);
    }

    // Last: init() takes over the message handler.
    void registeredByInit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("link") << "CreateLink";
        QTest::newRow("extract") << "Extract";
    }

    void registeredByInit()
    {
        QFETCH(QString, name);
        Tavlo::init();
        std::unique_ptr<LumoUpdater::UpdateOperation> operation(
            LumoUpdater::UpdateOperationFactory::instance().create(name, nullptr));
        QVERIFY(operation);
        QCOMPARE(operation->name(), name);
    }
};

QTEST_GUILESS_MAIN(tst_CreateLinkOperation)

#include "tst_createlinkoperation.moc"
