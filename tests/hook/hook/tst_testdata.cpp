#include "autprocess.h"
#include "hook.h"
#include "inspector.h"
#include "ipc.h"
#include "nullmessagechannel.h"
#include "testdata.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace Wexel;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

std::unique_ptr<Hook> offlineHook()
{
    return std::make_unique<Hook>(new IPC(new NullMessageChannel, {}), -1, nullptr, new AUTProcess,
                                  nullptr, 0);
}

} // namespace

class tst_TestData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A put over a file that may exist: what the file holds afterwards and
    // the error, if any. A malformed text leaves the file as it was.
    void put_data()
    {
        QTest::addColumn<QByteArray>("existing"); // null: no file
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");

        const QString bad = QStringLiteral("Incorrect test data format");
        QTest::newRow("1 alone") << QByteArray() << "1" << false << QByteArray("") << QString();
        QTest::newRow("1 alone truncates") << QByteArray("old") << "1" << false << QByteArray("") << QString();
        QTest::newRow("empty text") << QByteArray() << "" << false << QByteArray("") << QString();
        QTest::newRow("odd: 0 and A") << QByteArray() << QStringLiteral("0") + QChar(0x0041) << false
                                      << QByteArray("A") << QString();
        QTest::newRow("odd: low byte of the last only")
            << QByteArray() << QStringLiteral("0") + QChar(0x4241) + QChar(0x7843) << false << QByteArray("ABC")
            << QString();
        QTest::newRow("even: low byte first") << QByteArray() << QStringLiteral("1") + QChar(0x4241) << false
                                              << QByteArray("AB") << QString();
        QTest::newRow("even: zero and high bytes")
            << QByteArray() << QStringLiteral("1") + QChar(0xff00) << false << QByteArray("\x00\xff", 2) << QString();
        QTest::newRow("append") << QByteArray("old") << QStringLiteral("1") + QChar(0x4241) << true
                                << QByteArray("oldAB") << QString();
        QTest::newRow("replace") << QByteArray("old") << QStringLiteral("1") + QChar(0x4241) << false
                                 << QByteArray("AB") << QString();
        QTest::newRow("bad first character") << QByteArray("old") << "2AB" << false << QByteArray("old") << bad;
        QTest::newRow("0 alone") << QByteArray("old") << "0" << false << QByteArray("old") << bad;
        QTest::newRow("0 alone, no file") << QByteArray() << "0" << false << QByteArray("<missing>") << bad;
    }

    void put()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QString, data);
        QFETCH(bool, append);
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file"));
        if (!existing.isNull())
            writeFile(path, existing);
        auto hook = offlineHook();
        Inspector::self()->setError(QString());
        const QString written = hook->testDataPut(path, data, append);
        QCOMPARE(readFile(path), content);
        QCOMPARE(Inspector::self()->lastError(), error);
        QCOMPARE(written.isNull(), !error.isEmpty());
        if (error.isEmpty())
            QCOMPARE(written, QFileInfo(path).absoluteFilePath());
    }

    void openFailure()
    {
        QTemporaryDir dir;
        auto hook = offlineHook();
        QFile directory(dir.path());
        QVERIFY(!directory.open(QIODevice::WriteOnly));
        const QString expected =
            QStringLiteral("Failed to open file '%1': %2").arg(dir.path(), directory.errorString());
        QVERIFY(hook->testDataPut(dir.path(), QStringLiteral("1"), false).isNull());
        QCOMPARE(Inspector::self()->lastError(), expected);
    }

    // Two missing levels are made, outer first; the clean-up removes the
    // file, then the inner directory, then the outer one. Files the hook
    // only appended to, and directories it did not make, stay.
    void cleanupRemovesOnlyWhatItMade()
    {
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("kept"));
        const QString emptied = dir.filePath(QStringLiteral("emptied"));
        writeFile(kept, "mine");
        writeFile(emptied, "mine too");
        const QString deep = dir.filePath(QStringLiteral("outer/inner/file"));
        auto hook = offlineHook();
        QSignalSpy cleaned(hook.get(), &Hook::cleanUpTestData);
        QCOMPARE(hook->testDataPut(deep, QStringLiteral("1"), false), deep);
        QVERIFY(!hook->testDataPut(kept, QStringLiteral("1") + QChar(0x4241), true).isNull());
        QVERIFY(!hook->testDataPut(emptied, QStringLiteral("1"), false).isNull());
        QVERIFY(!hook->testDataPut(dir.filePath(QStringLiteral("outer/new")), QStringLiteral("1"), true).isNull());
        QCOMPARE(hook->testDataDirectories(),
                 QStringList({dir.filePath(QStringLiteral("outer/inner")), dir.filePath(QStringLiteral("outer"))}));
        QCOMPARE(hook->testDataFiles(),
                 QStringList({deep, emptied, dir.filePath(QStringLiteral("outer/new"))}));

        hook->testDataCleanup();
        QCOMPARE(cleaned.size(), 1);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("outer"))));
        QVERIFY(!QFile::exists(emptied));
        QCOMPARE(readFile(kept), QByteArray("mineAB"));
        QVERIFY(QFileInfo::exists(dir.path()));
        // The lists stay: a second clean-up repeats the removals harmlessly.
        hook->testDataCleanup();
        QCOMPARE(cleaned.size(), 2);
        QCOMPARE(readFile(kept), QByteArray("mineAB"));

        // The hook's own clean-up removes what it made too.
        QCOMPARE(hook->testDataPut(deep, QStringLiteral("1"), false), deep);
        hook.reset();
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("outer"))));
    }

    void nameRepeatsAsDirectory()
    {
        QTemporaryDir dir;
        auto hook = offlineHook();
        const QString path = dir.filePath(QStringLiteral("same/same"));
        QCOMPARE(hook->testDataPut(path, QStringLiteral("1"), false), path);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("same"))).isDir());
    }

    void get_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("failed");
        QTest::newRow("bytes") << QByteArray("a\0b", 3) << QByteArray("a\0b", 3) << false;
        QTest::newRow("empty file") << QByteArray("") << QByteArray() << false;
        QTest::newRow("missing file") << QByteArray() << QByteArray() << true;
    }

    void get()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, failed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file"));
        if (!content.isNull())
            writeFile(path, content);
        auto hook = offlineHook();
        const FunctionCallResult<QByteArray> read = hook->testDataGet(path);
        QCOMPARE(read.value(), bytes);
        QCOMPARE(read.isError(), failed);
        QCOMPARE(hook->testDataExists(path), !failed);
        if (failed) {
            QFile missing(path);
            missing.open(QIODevice::ReadOnly);
            QCOMPARE(read.errorMessage(), missing.errorString());
        }
        hook->testDataRemove(path);
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(tst_TestData)

#include "tst_testdata.moc"
