#include "spentarchiveremover.h"
#include "updateoperation.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace Tavlo;
using LumoUpdater::UpdateOperation;

namespace {

// Only the name and the arguments matter to the remover.
class NamedOperation : public UpdateOperation
{
public:
    // The null pointer means that there is no package manager core behind the operation, so its
    // arguments are plain text without variables to replace.
    NamedOperation(const QString &name, const QStringList &arguments)
        : UpdateOperation(nullptr)
    {
        setName(name);
        setArguments(arguments);
    }
    // These do nothing, and the tests do not call them. Success or failure is told to the remover
    // directly through performed().
    void backup() override {}
    bool performOperation() override { return true; }
    bool undoOperation() override { return true; }
    bool testOperation() override { return true; }
};

// The remover knows archives by these names, which operations carry in their arguments. The path
// of the downloaded file is a separate thing, given to arrived().
const QString ArchiveA = QStringLiteral("installer://comp.a/1.0.0data.7z");
const QString ArchiveB = QStringLiteral("installer://comp.b/1.0.0data.tar");

// Opening for writing creates the file, and the destructor closes it on return. The result tells
// whether that worked.
bool makeEmpty(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class tst_SpentArchiveRemover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the operations made (name and arguments), which of them have
    // performed and how, and whether archive A's download is gone after.
    void removal_data()
    {
        // The first string of each list is the operation's name, the rest are its arguments.
        QTest::addColumn<QList<QStringList>>("operations");
        // One per operation: 1 succeeded, 0 failed, -1 not yet.
        QTest::addColumn<QList<int>>("performed");
        QTest::addColumn<bool>("removed");

        const QStringList extractA{ QStringLiteral("Extract"), ArchiveA, QStringLiteral("/target") };
        const QStringList extractB{ QStringLiteral("Extract"), ArchiveB, QStringLiteral("/target") };
        QTest::newRow("its extraction done") << QList<QStringList>{ extractA } << QList<int>{ 1 } << true;
        // A failed extraction does not use up the archive, so the download stays.
        QTest::newRow("its extraction failed") << QList<QStringList>{ extractA } << QList<int>{ 0 } << false;
        QTest::newRow("its extraction running") << QList<QStringList>{ extractA } << QList<int>{ -1 } << false;
        // Both operations need the same download. One is done, but the other still has to read it.
        QTest::newRow("second extraction running")
            << QList<QStringList>{ extractA, { QStringLiteral("Extract"), ArchiveA, QStringLiteral("/other") } }
            << QList<int>{ 1, -1 } << false;
        QTest::newRow("both extractions done")
            << QList<QStringList>{ extractA, { QStringLiteral("Extract"), ArchiveA, QStringLiteral("/other") } }
            << QList<int>{ 1, 1 } << true;
        // The extraction of B neither keeps A nor counts for it, so A goes after its own
        // extraction.
        QTest::newRow("another archive's extraction")
            << QList<QStringList>{ extractA, extractB } << QList<int>{ 1, 1 } << true;
        // Operations other than Extract count as users too: the copy still to come needs the file.
        QTest::newRow("copied later")
            << QList<QStringList>{ extractA, { QStringLiteral("Copy"), ArchiveA, QStringLiteral("/target/a.7z") } }
            << QList<int>{ 1, -1 } << false;
        // The name is only part of a longer argument here, so comparing whole arguments would miss
        // it and remove the archive too early.
        QTest::newRow("named in a command line")
            << QList<QStringList>{ extractA, { QStringLiteral("Execute"), QStringLiteral("/bin/sh"),
                                               QStringLiteral("-c"), QStringLiteral("cat ") + ArchiveA } }
            << QList<int>{ 1, -1 } << false;
        // Only the archive argument makes an operation an extraction of A. Here A is named as the
        // target and B is extracted, so A does not count as extracted.
        QTest::newRow("extracted to where the archive is named")
            << QList<QStringList>{ { QStringLiteral("Extract"), ArchiveB, ArchiveA } }
            << QList<int>{ 1 } << false;
        // That no operation names A is not enough. Without a finished extraction of its own it
        // stays.
        QTest::newRow("never extracted") << QList<QStringList>{ extractB } << QList<int>{ 1 } << false;
    }
    void removal()
    {
        QFETCH(QList<QStringList>, operations);
        QFETCH(QList<int>, performed);
        QFETCH(bool, removed);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fileA = dir.filePath(QStringLiteral("a.7z"));
        const QString fileB = dir.filePath(QStringLiteral("b.tar"));
        for (const QString &path : { fileA, fileB }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'x'));
        }

        // Owns the operations, while "list" holds plain pointers to them in the same order. Both
        // are declared outside the block below, so the operations outlive the remover that refers
        // to them.
        std::vector<std::unique_ptr<UpdateOperation>> made;
        QList<UpdateOperation *> list;
        for (const QStringList &operation : operations) {
            made.push_back(std::make_unique<NamedOperation>(operation.first(), operation.mid(1)));
            list.append(made.back().get());
        }
        {
            SpentArchiveRemover remover;
            // Has to come before arrived(): strayInput() shows that a file with an unexpected name
            // is left alone.
            remover.expect({ ArchiveA, ArchiveB });
            remover.arrived(ArchiveA, fileA);
            remover.arrived(ArchiveB, fileB);
            remover.addOperations(list);
            for (int i = 0; i < performed.size(); ++i) {
                // For -1 nothing is reported at all, which leaves the operation pending. 0 is
                // reported as a failure.
                if (performed.at(i) >= 0)
                    remover.performed(list.at(i), performed.at(i) == 1);
            }
            // Asked while the remover still exists. The file itself is checked after the block,
            // since its deletion may not be finished at this point.
            QCOMPARE(remover.removedFiles().contains(fileA), removed);
        }
        // The remover waits for its removals when it goes.
        QCOMPARE(QFile::exists(fileA), !removed);
    }

    // While held (operations of later components still to be made), an
    // archive whose extraction is done stays: one made later may name it.
    void heldUntilEveryOperationIsMade_data()
    {
        // Name and arguments of an operation that is added only after the first extraction is
        // done. An empty list adds none.
        QTest::addColumn<QStringList>("later");
        QTest::addColumn<bool>("removed");
        QTest::newRow("nothing names it later") << QStringList() << true;
        QTest::newRow("extracted again later")
            << QStringList { QStringLiteral("Extract"), ArchiveA, QStringLiteral("/copy") } << false;
        QTest::newRow("copied later")
            << QStringList { QStringLiteral("Copy"), ArchiveA, QStringLiteral("/target/a.7z") } << false;
    }
    void heldUntilEveryOperationIsMade()
    {
        QFETCH(QStringList, later);
        QFETCH(bool, removed);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fileA = dir.filePath(QStringLiteral("a.7z"));
        QVERIFY(makeEmpty(fileA));
        // Declared before the block, like laterOperation, because the remover is given only their
        // addresses.
        NamedOperation extract(QStringLiteral("Extract"), { ArchiveA, QStringLiteral("/target") });
        std::unique_ptr<NamedOperation> laterOperation;
        if (!later.isEmpty())
            laterOperation = std::make_unique<NamedOperation>(later.first(), later.mid(1));
        {
            SpentArchiveRemover remover;
            remover.expect({ ArchiveA });
            remover.setHeld(true);
            remover.arrived(ArchiveA, fileA);
            remover.addOperations({ &extract });
            remover.performed(&extract, true);
            // The only known extraction has succeeded, which would be enough to remove the archive
            // if the remover were not held.
            QVERIFY(remover.removedFiles().isEmpty());
            // Must happen before the hold ends. As the first row shows, ending it removes a
            // finished archive at once, and an operation added after that would find its file
            // gone.
            if (laterOperation)
                remover.addOperations({ laterOperation.get() });
            remover.setHeld(false);
            QCOMPARE(remover.removedFiles().contains(fileA), removed);
            // The second extraction was the last thing that kept the archive, so its success
            // removes the file without another call to setHeld(). In the copy row the file is
            // still there at the end.
            if (laterOperation && laterOperation->name() == QLatin1String("Extract")) {
                remover.performed(laterOperation.get(), true);
                QCOMPARE(remover.removedFiles(), QStringList { fileA });
            }
        }
    }

    // A file that arrives for a name the run never expected is not the
    // remover's to touch, and one performed twice counts once.
    void strayInput()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("stray"));
        QVERIFY(makeEmpty(path));
        NamedOperation extract(QStringLiteral("Extract"), { ArchiveB, QStringLiteral("/target") });
        NamedOperation again(QStringLiteral("Extract"), { ArchiveA, QStringLiteral("/target") });
        NamedOperation other(QStringLiteral("Extract"), { ArchiveA, QStringLiteral("/other") });
        {
            SpentArchiveRemover remover;
            remover.expect({ ArchiveA });
            // Only ArchiveA is expected, so this file is not taken over, and the successful
            // extraction of ArchiveB below does not delete it.
            remover.arrived(ArchiveB, path);
            remover.addOperations({ &extract, &again, &other });
            remover.performed(&extract, true);
            remover.performed(&again, true);
            remover.performed(&again, true);
            QVERIFY(remover.removedFiles().isEmpty());
        }
        // Checked after the remover is destroyed, when a removal it had started would have been
        // finished.
        QVERIFY(QFile::exists(path));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_SpentArchiveRemover)
#include "tst_spentarchiveremover.moc"
