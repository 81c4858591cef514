#include "directoryguard.h"
#include "errors.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;

class tst_DirectoryGuard : public QObject
{
    Q_OBJECT

private slots:
    void createsMissingDirectoriesAndRemovesInnermost()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString a = temp.filePath(QStringLiteral("a"));
        const QString b = temp.filePath(QStringLiteral("a/b"));
        {
            DirectoryGuard guard(b);
            QCOMPARE(guard.tryCreate(), QStringList({ a, b }));
            QVERIFY(QFileInfo(b).isDir());
        }
        QVERIFY(!QFileInfo::exists(b));
        QVERIFY(QFileInfo(a).isDir());
    }

    void releasedDirectoryStays()
    {
        QTemporaryDir temp;
        const QString path = temp.filePath(QStringLiteral("kept"));
        {
            DirectoryGuard guard(path);
            QCOMPARE(guard.tryCreate(), QStringList({ path }));
            guard.release();
        }
        QVERIFY(QFileInfo(path).isDir());
    }

    void existingDirectoryIsLeftAlone()
    {
        QTemporaryDir temp;
        {
            DirectoryGuard guard(temp.path());
            QVERIFY(guard.tryCreate().isEmpty());
        }
        QVERIFY(QFileInfo(temp.path()).isDir());

        DirectoryGuard empty{QString()};
        QVERIFY(empty.tryCreate().isEmpty());
    }

    void nonEmptyDirectoryStaysWithWarning()
    {
        QTemporaryDir temp;
        const QString path = temp.filePath(QStringLiteral("full"));
        {
            DirectoryGuard guard(path);
            guard.tryCreate();
            QFile file(path + QStringLiteral("/left.txt"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(QStringLiteral("^Cannot delete directory \".*full\"$")));
        }
        QVERIFY(QFileInfo(path).isDir());
    }

    void regularFileIsRefused()
    {
        QTemporaryDir temp;
        const QString path = temp.filePath(QStringLiteral("file"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        DirectoryGuard guard(path);
        try {
            guard.tryCreate();
            QFAIL("tryCreate did not throw");
        } catch (const Error &error) {
            QCOMPARE(error.message(), QStringLiteral("Path \"%1\" exists but is not a directory.")
                .arg(QDir::toNativeSeparators(path)));
        }
        QVERIFY(QFileInfo(path).isFile());
    }

    void uncreatableDirectoryThrows()
    {
        DirectoryGuard guard(QStringLiteral("/dev/null/sub"));
        try {
            guard.tryCreate();
            QFAIL("tryCreate did not throw");
        } catch (const Error &error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot create directory \"/dev/null/sub\"."));
        }
    }

    void backslashesBecomeSlashes()
    {
        const DirectoryGuard guard(QStringLiteral("C:\\t\\a"));
        QCOMPARE(guard.path(), QStringLiteral("C:/t/a"));
    }
};

QTEST_GUILESS_MAIN(tst_DirectoryGuard)

#include "tst_directoryguard.moc"
