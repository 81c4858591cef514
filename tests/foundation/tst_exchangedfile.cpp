// A file written whole again and again through a second file that trades
// places with it and keeps the previous bytes.
#include "committedfile.h"
#include "exchangedfile.h"
#include "testfiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstdio>

using Tavlo::CommittedFile;
using Tavlo::ExchangedFile;

namespace {

// The first offset at which two byte strings differ.
qsizetype firstDifference(const QByteArray &a, const QByteArray &b)
{
    // Comparing "<a>\n</a>\n" with "<a>\n1\n</a>\n" stops at offset 4, where "<" meets "1". If one
    // string is the start of the other, the shorter length is returned, and for equal strings that
    // is their full length.
    const qsizetype common = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a.at(i) != b.at(i))
            return i;
    }
    return common;
}

// A route that is active at all times and replaces files with a plain rename. The counter shows
// whether a write really went through it.
class ReplacingRoute : public CommittedFile::Route
{
public:
    bool isActive() const override { return true; }
    bool replace(const QString &from, const QString &to, QString *) override
    {
        ++calls;
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    }
    int calls = 0;
};

} // namespace

class tst_ExchangedFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The route is set for the whole class, and the one installed below is a local object. QtTest
    // calls this after each test function, even a failed one, so no later test meets a dangling
    // pointer.
    void cleanup() { CommittedFile::setRoute(nullptr); }

    void everyWriteGivesItsBytes_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QList<QByteArray>>("writes");
        // The steps cover growing, an insertion before existing lines, shrinking, a change as
        // early as offset 1, and empty content with a write after it.
        const QList<QByteArray> writes = {
            "<a>\n</a>\n", "<a>\n1\n</a>\n", "<a>\n1\n2\n</a>\n", "<a>\n0\n1\n2\n</a>\n",
            "<a>\n0\n2\n</a>\n", "<b>\n0\n2\n</b>\n", "<b>\n0\n2\n3\n4\n5\n</b>\n", "<b>\n</b>\n", "",
            "<c>\n9\n</c>\n",
        };
        QTest::newRow("new file") << false << writes;
        QTest::newRow("existing file") << true << writes;
    }

    void everyWriteGivesItsBytes()
    {
        QFETCH(bool, targetExists);
        QFETCH(QList<QByteArray>, writes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("registry.xml"));
        if (targetExists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("written by someone else") > 0);
        }
        {
            ExchangedFile file(path);
            QByteArray previous = TestFiles::readFile(path);
            for (const QByteArray &bytes : std::as_const(writes)) {
                // The offset is counted against the bytes the path holds now, not against the
                // older ones in the second file.
                QVERIFY2(file.write(bytes, firstDifference(previous, bytes)), qPrintable(file.errorString()));
                QCOMPARE(TestFiles::readFile(path), bytes);
                previous = bytes;
            }
        }
        // The second file goes away with the ExchangedFile, so this check has to come after the
        // inner block.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({ QStringLiteral("registry.xml") }));
    }

    void failedWriteKeepsTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("registry.xml"));
        ExchangedFile file(path);
        QVERIFY(file.write("first\n", 0));
        // The offset is the length of the unchanged start: "first\n" has 6 bytes, with "second\n"
        // it is 13, then 19 and 26.
        QVERIFY(file.write("first\nsecond\n", 6));
        // The second file cannot be written where a folder stands.
        QVERIFY(QFile::remove(path + QStringLiteral(".previous")));
        QVERIFY(QDir().mkdir(path + QStringLiteral(".previous")));
        QVERIFY(!file.write("first\nsecond\nthird\n", 13));
        QVERIFY(!file.errorString().isEmpty());
        QCOMPARE(TestFiles::readFile(path), QByteArray("first\nsecond\n"));

        QVERIFY(QDir().rmdir(path + QStringLiteral(".previous")));
        // The failed write does not count, so the offset is again 13. Three writes in a row use
        // each of the two files again after the failure.
        QVERIFY(file.write("first\nsecond\nthird\n", 13));
        QVERIFY(file.write("first\nsecond\nthird\nfourth\n", 19));
        QVERIFY(file.write("first\nsecond\nthird\nfourth\nfifth\n", 26));
        QCOMPARE(TestFiles::readFile(path), QByteArray("first\nsecond\nthird\nfourth\nfifth\n"));
    }

    void activeRouteWritesCommittedFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("registry.xml"));
        ReplacingRoute route;
        CommittedFile::setRoute(&route);
        ExchangedFile file(path);
        QVERIFY(file.write("one\n", 0));
        QVERIFY(file.write("one\ntwo\n", 4));
        QCOMPARE(route.calls, 2);
        QCOMPARE(TestFiles::readFile(path), QByteArray("one\ntwo\n"));
        // With an active route no second file is left beside the target, even while the
        // ExchangedFile still lives.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({ QStringLiteral("registry.xml") }));
    }
};

QTEST_GUILESS_MAIN(tst_ExchangedFile)
#include "tst_exchangedfile.moc"
