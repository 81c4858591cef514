/*
 * Exercises the operation that unpacks an archive into a folder and later removes what it wrote.
 * Tests pack small archives into a fresh temporary folder and, where one is extracted, run backup
 * and then perform, comparing the resulting tree, file contents and the list found through the
 * operation's "files" value. To make an extraction stand still, a test locks the path of one entry
 * in FileGuard, and a second thread or a timer looks or cancels before releasing it. A restart is
 * imitated by a new operation object given just the arguments and the "files" value, on which undo
 * is run. The tests that need a core are built only with TAVLO_OPERATIONS_USE_CORE.
 */
#include "archivefixture.h"
#include "binaryformatenginehandler.h"
#include "concurrentoperationrunner.h"
#include "extractarchiveoperation.h"
#include "extractarchiveoperation_p.h"
#include "fileguard.h"

#ifdef TAVLO_OPERATIONS_USE_CORE
#include "binarymarker.h"
#include "packagemanagercore.h"
#endif
#include "protocol.h"
#include "remoteclient.h"

#include "../remote/serverprocess.h"

#include <QtCore/QDataStream>
#include <QtCore/QDirIterator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/private/qhooks_p.h>
#include <QtTest/QtTest>

#include <memory>

using namespace Tavlo;
using ArchiveFixture::Entry;

// Makes the list known to the metatype system, so that addColumn and QFETCH can carry it as a
// column of the data-driven tests.
Q_DECLARE_METATYPE(QList<Entry>)

namespace {

// Reads back the string list that was streamed into a data file. A file that cannot be opened
// gives one marker string, so a comparison with an empty list fails instead of passing as "nothing
// recorded".
QStringList readList(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("<unreadable>") };
    QStringList list;
    QDataStream in(&file);
    in >> list;
    return list;
}

// Every file and directory below root, relative and sorted.
QStringList tree(const QString &root)
{
    QStringList entries;
    // Hidden and System bring in dot files and broken links, so leftovers of those kinds show up
    // too. Links to folders are listed but not entered, as FollowSymlinks is not set.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(root).relativeFilePath(it.next()));
    // The iterator promises no order, so the result is sorted; lists compared with it have to be
    // written in sorted order too.
    entries.sort();
    return entries;
}

#ifdef TAVLO_OPERATIONS_USE_CORE
// A core whose installation is install.
std::unique_ptr<PackageManagerCore> coreFor(const QString &install)
{
    // The TargetDir given here is the folder that data file names and relocatable paths are
    // measured from in the tests with a core.
    return std::make_unique<PackageManagerCore>(BinaryMarker::Installer, QList<OperationBlob>(), QString(),
        QString(), QString(), Protocol::Mode(1),
        QHash<QString, QString> { { QStringLiteral("TargetDir"), install } });
}
#endif

} // namespace

namespace {

// The QObjects made, on any thread, while it exists and not yet destroyed.
class LiveObjects
{
public:
    // Installs the two callbacks in Qt's hook table and keeps the previous entries, which are not
    // called while this object exists. The instance pointer is set first, because another thread
    // may create an object as soon as the hook is in place. One static pointer means that only one
    // such object may exist at a time.
    LiveObjects()
    {
        s_self = this;
        m_add = std::exchange(qtHookData[QHooks::AddQObject], reinterpret_cast<quintptr>(&added));
        m_remove = std::exchange(qtHookData[QHooks::RemoveQObject], reinterpret_cast<quintptr>(&removed));
    }
    // Puts the hooks back before clearing the pointer. In the reverse order an object created on
    // another thread in between would enter added() with a null s_self.
    ~LiveObjects()
    {
        qtHookData[QHooks::AddQObject] = m_add;
        qtHookData[QHooks::RemoveQObject] = m_remove;
        s_self = nullptr;
    }
    QStringList names() const
    {
        // Held for the whole walk. If another thread is destroying one of these objects, its
        // destructor blocks in removed() until the lock is free, so the pointer can still be asked
        // for its class name.
        QMutexLocker lock(&m_mutex);
        QStringList names;
        for (QObject *object : m_live)
            names.append(QString::fromLatin1(object->metaObject()->className()));
        return names;
    }

private:
    // Runs inside the QObject constructor, when the derived class is not built yet and
    // metaObject() would still answer "QObject". So only the pointer is stored here, and names()
    // asks for the class later.
    static void added(QObject *object)
    {
        QMutexLocker lock(&s_self->m_mutex);
        s_self->m_live.insert(object);
    }
    static void removed(QObject *object)
    {
        QMutexLocker lock(&s_self->m_mutex);
        // Objects created before the hooks were installed are not in the set; removing them does
        // nothing.
        s_self->m_live.remove(object);
    }

    // The hooks are plain function pointers without a context argument, so the callbacks find
    // their object through this static.
    static inline LiveObjects *s_self = nullptr;
    mutable QMutex m_mutex;
    QSet<QObject *> m_live;
    quintptr m_add = 0;
    quintptr m_remove = 0;
};

} // namespace

class tst_ExtractArchiveOperation : public QObject
{
    Q_OBJECT

private:
    // Replaced before each test function and each data row. Replacing it deletes the previous
    // folder with whatever the last test left there.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    // Packs the entries below the archives folder and returns the file name, or an empty string if
    // writing failed. The name may hold a folder, as in "comp.a/1.0data.tar.gz", which is created
    // first, because that folder becomes part of the data file's path.
    QString archive(const QString &name, const QList<Entry> &entries) const
    {
        const QString fileName = path(QStringLiteral("archives/") + name);
        QDir().mkpath(QFileInfo(fileName).path());
        // The name decides the compression: ".xz" gives xz, a plain ".tar" none, and any other
        // ending gzip.
        const char *filter = name.endsWith(QLatin1String(".xz")) ? "xz"
            : name.endsWith(QLatin1String(".tar")) ? "" : "gzip";
        const bool ok = ArchiveFixture::write(fileName, "pax", filter, entries);
        return ok ? fileName : QString();
    }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }

    // The expected path joins the installation folder, installerResources, the archive's last
    // folder, and its file name with the last suffix replaced by ".txt". So "/opt/arch/x.tar.gz"
    // for "/t" gives "/t/installerResources/arch/x.tar.txt". A folder of ".." or a path without a
    // folder gives an empty string.
    void dataFileLocation_data()
    {
        QTest::addColumn<QString>("installDir");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("expected");

        QTest::newRow("component archive") << "/opt/sdk" << "installer://comp.a/1.0data.7z"
                                           << "/opt/sdk/installerResources/comp.a/1.0data.txt";
        QTest::newRow("last suffix only") << "/opt/sdk" << "installer://comp.a/1.0data.tar.gz"
                                          << "/opt/sdk/installerResources/comp.a/1.0data.tar.txt";
        QTest::newRow("local file") << "/t" << "/opt/arch/x.tar.gz"
                                    << "/t/installerResources/arch/x.tar.txt";
        QTest::newRow("no suffix") << "/t" << "/a/b/c" << "/t/installerResources/b/c.txt";
        QTest::newRow("climbing folder") << "/t" << "installer://../x.7z" << QString();
        QTest::newRow("too short") << "/t" << "/x.7z" << QString();
    }

    void dataFileLocation()
    {
        QFETCH(QString, installDir);
        QFETCH(QString, archive);
        QFETCH(QString, expected);
        QCOMPARE(ExtractArchiveOperation::dataFilePath(installDir, archive), expected);
    }

    void performAndUndo()
    {
        const QString source = archive(QStringLiteral("comp.tar.gz"), {
            Entry::directory("dir"), Entry::file("dir/a.txt", "a"),
            Entry::directory("dir/sub"), Entry::file("dir/sub/b.txt", "b"),
            Entry::file("top.txt", ArchiveFixture::content(4096)) });
        QVERIFY(!source.isEmpty());
        const QString target = path(QStringLiteral("target"));

        ExtractArchiveOperation operation;
        QCOMPARE(operation.name(), QStringLiteral("Extract"));
        QCOMPARE(operation.group(), LumoUpdater::UpdateOperation::Unpack);
        operation.setArguments({ source, target });
        QSignalSpy progress(&operation, &ExtractArchiveOperation::progressChanged);
        QSignalSpy output(&operation, &ExtractArchiveOperation::outputTextChanged);

        operation.backup();
        QCOMPARE(operation.error(), 0);
        QVERIFY2(operation.performOperation(), qPrintable(operation.errorString()));

        QCOMPARE(output.first().first().toString(), QStringLiteral("Extracting \"comp.tar.gz\""));
        QVERIFY(progress.count() >= 2);
        // Reports have to start at 0.1 or above, may repeat but not fall, and have to end at 1.0.
        double last = 0;
        for (const QList<QVariant> &report : std::as_const(progress)) {
            const double value = report.first().toDouble();
            QVERIFY(value >= 0.1);
            QVERIFY(value >= last);
            last = value;
        }
        QCOMPARE(last, 1.0);

        // Without a core the target is the installation directory.
        const QString dataFile = operation.value(QStringLiteral("files")).toString();
        QCOMPARE(dataFile, ExtractArchiveOperation::dataFilePath(target, source));
        // The source lies in the archives folder, so the list is
        // installerResources/archives/comp.tar.txt. Both folders and the file itself are therefore
        // part of the expected tree.
        const QString dataFolder = QDir(target).relativeFilePath(QFileInfo(dataFile).path());
        QCOMPARE(tree(target), (QStringList { "dir", "dir/a.txt", "dir/sub", "dir/sub/b.txt",
                                              "installerResources", dataFolder,
                                              QDir(target).relativeFilePath(dataFile), "top.txt" }));

        // Every written path is stored relocatable, the last written first.
        const QString marker = QStringLiteral("@RELOCATABLE_PATH@");
        // With the last written first, a removal in this order meets files before the folders that
        // hold them. The lone marker at the end is the target folder itself, which did not exist
        // before this extraction and so is recorded too.
        QCOMPARE(readList(dataFile), (QStringList { marker + "/top.txt", marker + "/dir/sub/b.txt",
                                                    marker + "/dir/sub", marker + "/dir/a.txt",
                                                    marker + "/dir", marker }));

        // Undo needs only the arguments and the values, as after a restart.
        ExtractArchiveOperation restored;
        restored.setArguments(operation.arguments());
        restored.setValue(QStringLiteral("files"), dataFile);
        QVERIFY(restored.undoOperation());
        // An empty tree also fits a target that is gone altogether, since iterating a missing
        // folder finds nothing.
        QCOMPARE(tree(target), QStringList());
    }

    // The name a.txt.tmpUpdate is already taken by a file of the user, so the old a.txt has to be
    // moved to the next name, a.txt.tmpUpdate.0. After success that copy is gone while the user's
    // file is still there unchanged.
    void backupNames()
    {
        const QString target = path(QStringLiteral("target"));
        QVERIFY(ArchiveFixture::writeFile(target + "/a.txt", "old"));
        QVERIFY(ArchiveFixture::writeFile(target + "/a.txt.tmpUpdate", "users own"));
        QVERIFY(QDir().mkpath(target + "/sub"));
        const QString source = archive(QStringLiteral("names.tar.gz"), {
            Entry::file("a.txt", "new"), Entry::directory("sub"), Entry::file("sub/c.txt", "c") });

        ExtractArchiveOperation operation;
        operation.setArguments({ source, target });
        // A file is moved aside when its entry is extracted, not before.
        operation.backup();
        QCOMPARE(ArchiveFixture::readFile(target + "/a.txt"), QByteArray("old"));

        // Held at its last entry, the extraction shows what it moved aside.
        const QString held = QFileInfo(target).canonicalFilePath() + "/sub/c.txt";
        QVERIFY(FileGuard::globalObject()->tryLock(held));
        QByteArray aside;
        // Starts as true, so that a watcher that never got to look makes the check below fail.
        bool subMoved = true;
        std::unique_ptr<QThread> watcher(QThread::create([&] {
            // Waits at most 1000 times 10 ms, about ten seconds, and then goes on. The lock is
            // released in either case, so a copy that never appears ends in a failed comparison
            // and not in a test that hangs.
            for (int i = 0; i < 1000 && !QFileInfo::exists(target + "/a.txt.tmpUpdate.0"); ++i)
                QThread::msleep(10);
            aside = ArchiveFixture::readFile(target + "/a.txt.tmpUpdate.0");
            subMoved = QFileInfo::exists(target + "/sub.tmpUpdate");
            FileGuard::globalObject()->release(held);
        }));
        watcher->start();
        const bool performed = operation.performOperation();
        // Joined before any check: a failing QVERIFY returns from the function at once, while the
        // thread still uses these locals. After the wait, aside and subMoved can be read without a
        // lock.
        watcher->wait();
        QVERIFY2(performed, qPrintable(operation.errorString()));
        QCOMPARE(aside, QByteArray("old"));
        // Directories are never moved aside.
        QVERIFY(!subMoved);
        QVERIFY(QFileInfo(target + "/sub").isDir());
        QCOMPARE(ArchiveFixture::readFile(target + "/a.txt"), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(target + "/a.txt.tmpUpdate.0"));
        QCOMPARE(ArchiveFixture::readFile(target + "/a.txt.tmpUpdate"), QByteArray("users own"));
    }

    // The suffix chooses the compression in archive(), so the same failure is run on an
    // uncompressed, a gzip and an xz archive.
    void failedExtractionRestoresFiles_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("tar") << ".tar";
        QTest::newRow("tar.gz") << ".tar.gz";
        QTest::newRow("tar.xz") << ".tar.xz";
    }

    void failedExtractionRestoresFiles()
    {
        QFETCH(QString, suffix);
        const QString target = path(QStringLiteral("target"));
        QVERIFY(ArchiveFixture::writeFile(target + "/a.txt", "old a"));
        QVERIFY(ArchiveFixture::writeFile(target + "/keep/b.txt", "old b"));
        // The entry that leaves the target comes last, so that the failure strikes after two
        // existing files have been replaced and one new file was written. The two are to be
        // restored, while the new one is left to the undo.
        const QString source = archive(QStringLiteral("broken") + suffix, {
            Entry::file("a.txt", "new a"), Entry::file("keep/b.txt", "new b"),
            Entry::file("fresh.txt", "fresh"), Entry::file("../escape.txt", "out") });

        ExtractArchiveOperation operation;
        operation.setArguments({ source, target });
        operation.backup();
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 128);
        QVERIFY2(operation.errorString().startsWith(
                     QString("Error while extracting archive \"%1\": ").arg(source)),
                 qPrintable(operation.errorString()));

        QCOMPARE(ArchiveFixture::readFile(target + "/a.txt"), QByteArray("old a"));
        QCOMPARE(ArchiveFixture::readFile(target + "/keep/b.txt"), QByteArray("old b"));
        QVERIFY(!QFileInfo::exists(path("escape.txt")));
        QVERIFY(tree(target).filter("tmpUpdate").isEmpty());

        // Only what this extraction added is recorded, so an undo leaves
        // the restored files alone.
        const QString dataFile = operation.value(QStringLiteral("files")).toString();
        // The folder keep and the target itself existed before, so neither is listed; there is no
        // lone marker here as there is after extracting into a new folder.
        QCOMPARE(readList(dataFile), QStringList { "@RELOCATABLE_PATH@/fresh.txt" });
        QVERIFY(operation.undoOperation());
        QVERIFY(!QFileInfo::exists(target + "/fresh.txt"));
        QCOMPARE(ArchiveFixture::readFile(target + "/a.txt"), QByteArray("old a"));
        QCOMPARE(ArchiveFixture::readFile(target + "/keep/b.txt"), QByteArray("old b"));
    }

    // The only entry is refused, so nothing is recorded, yet the data file is still created. It
    // has zero bytes and not a streamed empty list, which would take four bytes for its count. The
    // undo has to accept such a file, remove it together with installerResources, and leave the
    // target that was there before.
    void nothingWrittenGivesEmptyDataFile()
    {
        const QString target = path(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target));
        const QString source = archive(QStringLiteral("escape.tar.gz"),
                                       { Entry::file("../escape.txt", "out") });
        ExtractArchiveOperation operation;
        operation.setArguments({ source, target });
        operation.backup();
        QVERIFY(!operation.performOperation());
        const QString dataFile = operation.value(QStringLiteral("files")).toString();
        QVERIFY(QFileInfo::exists(dataFile));
        QCOMPARE(QFileInfo(dataFile).size(), 0);
        QVERIFY(operation.undoOperation());
        QVERIFY(!QFileInfo::exists(target + "/installerResources"));
        QVERIFY(QFileInfo(target).isDir());
    }

    // The message column holds only the beginning of the expected text. The row for the missing
    // archive ends in a colon, as the reason that follows is not compared.
    void argumentAndArchiveErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");

        QTest::newRow("one argument") << QStringList { "a.7z" } << 1
            << "Invalid arguments in Extract: 1 arguments given, exactly 2 arguments expected.";
        QTest::newRow("unknown suffix") << QStringList { "/x/a.rar", "/t" } << 128
            << "Unsupported archive \"/x/a.rar\": no handler registered for file suffix \"rar\".";
        QTest::newRow("missing archive") << QStringList { "/nonexistent/a.7z", "/t" } << 128
            << "Cannot open archive \"/nonexistent/a.7z\" for reading: ";
    }

    // These errors are already reported by backup(), before any extraction begins.
    void argumentAndArchiveErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, error);
        QFETCH(QString, message);

        ExtractArchiveOperation operation;
        operation.setArguments(arguments);
        operation.backup();
        QCOMPARE(operation.error(), error);
        QVERIFY2(operation.errorString().startsWith(message), qPrintable(operation.errorString()));
        // With the wrong number of arguments, perform and undo have to refuse as well. The other
        // rows stop after backup().
        if (error == 1) {
            QVERIFY(!operation.performOperation());
            QVERIFY(!operation.undoOperation());
        }
    }

    void cancelFromAnotherThread_data()
    {
        // Calling the other data function adds its column and rows to this test.
        failedExtractionRestoresFiles_data();
    }

    void cancelFromAnotherThread()
    {
        QFETCH(QString, suffix);
        const QString target = path(QStringLiteral("target"));
        // These two stand for files already replaced when the cancel arrives; both come before
        // entry 10 and so have to be restored.
        QVERIFY(ArchiveFixture::writeFile(target + "/f000.txt", "old"));
        QVERIFY(ArchiveFixture::writeFile(target + "/f005.txt", "old 5"));
        QList<Entry> entries;
        for (int i = 0; i < 200; ++i)
            entries.append(Entry::file(QString::asprintf("f%03d.txt", i).toLatin1(), "new"));
        const QString source = archive(QStringLiteral("many") + suffix, entries);

        ExtractArchiveOperation operation;
        operation.setArguments({ source, target });
        operation.backup();

        // Hold entry 10 so that the extraction waits in it, then cancel from
        // another thread and let it go on.
        const QString held = QFileInfo(target).canonicalFilePath() + "/f010.txt";
        QVERIFY(FileGuard::globalObject()->tryLock(held));
        std::unique_ptr<QThread> canceller(QThread::create([&] {
            // Once f009.txt exists, the entries before the held one have been reached. The wait
            // ends after about ten seconds even if the file never appears, so that the lock is
            // always released.
            for (int i = 0; i < 1000 && !QFileInfo::exists(target + "/f009.txt"); ++i)
                QThread::msleep(10);
            // Canceled before the release. The other way round, the extraction could run through
            // the remaining 189 entries before it is told to stop.
            operation.cancelOperation();
            FileGuard::globalObject()->release(held);
        }));
        canceller->start();
        const bool performed = operation.performOperation();
        // Joined before the checks, since a failing one returns and would destroy the operation
        // and a thread that may still be running.
        canceller->wait();

        QVERIFY(!performed);
        QCOMPARE(operation.errorString(),
                 QString("Error while extracting archive \"%1\": Extract canceled.").arg(source));
        QCOMPARE(ArchiveFixture::readFile(target + "/f000.txt"), QByteArray("old"));
        QCOMPARE(ArchiveFixture::readFile(target + "/f005.txt"), QByteArray("old 5"));
        QVERIFY(!QFileInfo::exists(target + "/f199.txt"));
        QVERIFY(tree(target).filter("tmpUpdate").isEmpty());
    }

    // The written column is the real path once links are followed. A link's text counts from the
    // folder the link lies in: Versions/Current points to "A", so Versions/Current/x has to arrive
    // as Versions/A/x. Links that stay inside the target are followed, unlike those in
    // escapesFail().
    void linksInsideTheTarget_data()
    {
        QTest::addColumn<bool>("earlierLink");
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("written");

        QTest::newRow("link left by an earlier package") << true
            << QList<Entry> { Entry::file("lib/libfoo.so", "foo") } << "lib64/libfoo.so";
        QTest::newRow("link made by the same archive") << false
            << QList<Entry> { Entry::directory("Versions/A"), Entry::link("Versions/Current", "A"),
                              Entry::file("Versions/Current/x", "foo") }
            << "Versions/A/x";
    }

    void linksInsideTheTarget()
    {
        QFETCH(bool, earlierLink);
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, written);

        const QString target = path(QStringLiteral("target"));
        if (earlierLink) {
            QVERIFY(QDir().mkpath(target + "/lib64"));
            // The first argument is stored as the link's text and is relative to the link's own
            // folder, so lib leads to target/lib64.
            QVERIFY(QFile::link(QStringLiteral("lib64"), target + "/lib"));
        }
        ExtractArchiveOperation operation;
        operation.setArguments({ archive(QStringLiteral("links.tar.gz"), entries), target });
        operation.backup();
        QVERIFY2(operation.performOperation(), qPrintable(operation.errorString()));
        QCOMPARE(ArchiveFixture::readFile(target + '/' + written), QByteArray("foo"));
    }

    void escapesFail_data()
    {
        QTest::addColumn<QList<Entry>>("entries");

        const QByteArray outside = path(QStringLiteral("outside")).toUtf8();
        QTest::newRow("relative link") << QList<Entry> {
            Entry::file("a.txt", "new"), Entry::link("up", "../outside"), Entry::file("up/x", "x") };
        QTest::newRow("absolute link") << QList<Entry> {
            Entry::file("a.txt", "new"), Entry::link("abs", outside), Entry::file("abs/x", "x") };
        QTest::newRow("parent path") << QList<Entry> {
            Entry::file("a.txt", "new"), Entry::file("../outside/x", "x") };
    }

    // Each archive first replaces a.txt and then tries to write x through a path that leaves the
    // target. In the first row "up" leads to the folder beside the target, so up/x would overwrite
    // outside/x. The extraction has to fail, restore a.txt and leave that folder as it was.
    void escapesFail()
    {
        QFETCH(QList<Entry>, entries);

        const QString target = path(QStringLiteral("target"));
        const QString outside = path(QStringLiteral("outside"));
        QVERIFY(ArchiveFixture::writeFile(target + "/a.txt", "old"));
        QVERIFY(ArchiveFixture::writeFile(outside + "/x", "mine"));

        ExtractArchiveOperation operation;
        operation.setArguments({ archive(QStringLiteral("escape.tar.gz"), entries), target });
        operation.backup();
        // Looked at before perform as well, so that a change made by backup() is told apart from
        // one made by the extraction.
        QCOMPARE(tree(outside), QStringList { "x" });
        QVERIFY(!operation.performOperation());
        // A failure has to give a reason and must not close with the text of a state without an
        // error.
        QVERIFY(!operation.errorString().endsWith(QLatin1String("Success.")));
        // Never moved aside, never written.
        QCOMPARE(tree(outside), QStringList { "x" });
        QCOMPARE(ArchiveFixture::readFile(outside + "/x"), QByteArray("mine"));
        QCOMPARE(ArchiveFixture::readFile(target + "/a.txt"), QByteArray("old"));
    }

#ifdef TAVLO_OPERATIONS_USE_CORE
    // With a core: paths relative to its TargetDir, the parents below it, and
    // its status ending a running extraction.
    void withCore_data()
    {
        QTest::addColumn<QString>("subdir");
        QTest::addColumn<QStringList>("expected");

        // For "a/b" the extraction has to create both a and b, so both are recorded, the deeper
        // one first. The installation folder exists beforehand and is not listed in either row.
        QTest::newRow("below the installation") << "a/b"
            << QStringList { "@RELOCATABLE_PATH@/a/b/x", "@RELOCATABLE_PATH@/a/b", "@RELOCATABLE_PATH@/a" };
        QTest::newRow("the installation itself") << QString()
            << QStringList { "@RELOCATABLE_PATH@/x" };
    }

    void withCore()
    {
        QFETCH(QString, subdir);
        QFETCH(QStringList, expected);

        const QString install = path(QStringLiteral("install"));
        QVERIFY(QDir().mkpath(install));
        const std::unique_ptr<PackageManagerCore> ownedCore = coreFor(install);
        PackageManagerCore &core = *ownedCore;
        const QString source = archive(QStringLiteral("comp.a/1.0data.tar.gz"), { Entry::file("x", "x") });
        ExtractArchiveOperation operation(&core);
        operation.setArguments({ source, subdir.isEmpty() ? install : install + '/' + subdir });
        operation.backup();
        QVERIFY2(operation.performOperation(), qPrintable(operation.errorString()));
        const QString dataFile = operation.value(QStringLiteral("files")).toString();
        // The list is placed below the installation and not below the extraction's target: for
        // "a/b" it is still install/installerResources/comp.a/1.0data.tar.txt.
        QCOMPARE(dataFile, ExtractArchiveOperation::dataFilePath(install, source));
        QCOMPARE(readList(dataFile), expected);
    }

    void coreStatusCancels()
    {
        const QString install = path(QStringLiteral("install"));
        QVERIFY(ArchiveFixture::writeFile(install + "/f000.txt", "old"));
        const std::unique_ptr<PackageManagerCore> ownedCore = coreFor(install);
        PackageManagerCore &core = *ownedCore;
        QList<Entry> entries;
        for (int i = 0; i < 100; ++i)
            entries.append(Entry::file(QString::asprintf("f%03d.txt", i).toLatin1(), "new"));
        ExtractArchiveOperation operation(&core);
        operation.setArguments({ archive(QStringLiteral("many.tar.gz"), entries), install });
        operation.backup();

        const QString held = QFileInfo(install).canonicalFilePath() + "/f010.txt";
        QVERIFY(FileGuard::globalObject()->tryLock(held));
        // Runs in the operation's local loop while the extraction waits.
        QTimer poll;
        // The timer belongs to the thread that calls performOperation(), so this runs only because
        // that call processes events while it waits. A blocking wait there would never reach the
        // cancel, and the held entry would never be released.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!QFileInfo::exists(install + "/f009.txt"))
                return;
            // Stopped first, so that a later tick cannot release a lock that is no longer held.
            // The cancel again comes before the release, so that the extraction finds it when it
            // goes on.
            poll.stop();
            core.setCanceled();
            FileGuard::globalObject()->release(held);
        });
        poll.start(5);
        QVERIFY(!operation.performOperation());
        QVERIFY2(operation.errorString().endsWith(QLatin1String("Extract canceled.")),
                 qPrintable(operation.errorString()));
        QCOMPARE(ArchiveFixture::readFile(install + "/f000.txt"), QByteArray("old"));
        QVERIFY(!QFileInfo::exists(install + "/f099.txt"));
    }

    // Two Extract operations of one archive, into two folders: each keeps a
    // list of its own, so that each undo removes its copy, in either order.
    void oneArchiveTwice_data()
    {
        QTest::addColumn<bool>("firstUndoneFirst");
        QTest::newRow("second undone first") << false;
        QTest::newRow("first undone first") << true;
    }
    void oneArchiveTwice()
    {
        QFETCH(bool, firstUndoneFirst);
        const QString install = path(QStringLiteral("install"));
        QVERIFY(QDir().mkpath(install));
        const std::unique_ptr<PackageManagerCore> ownedCore = coreFor(install);
        PackageManagerCore &core = *ownedCore;
        const QString source = archive(QStringLiteral("x.a/1.0.0d.tar.gz"),
                                       { Entry::directory("share"), Entry::file("share/one.txt", "one") });
        ExtractArchiveOperation first(&core);
        first.setArguments({ source, install });
        ExtractArchiveOperation second(&core);
        second.setArguments({ source, install + QStringLiteral("/copy-of-a") });
        // Both are performed before either is undone, so that the second one finds the name of its
        // list already in use.
        for (ExtractArchiveOperation *operation : { &first, &second }) {
            operation->backup();
            QVERIFY2(operation->performOperation(), qPrintable(operation->errorString()));
        }
        const QString firstList = first.value(QStringLiteral("files")).toString();
        const QString secondList = second.value(QStringLiteral("files")).toString();
        QCOMPARE(firstList, ExtractArchiveOperation::dataFilePath(install, source));
        QVERIFY(firstList.endsWith(QLatin1String(".txt")));
        // Cuts off ".txt" and puts ".1.txt" in its place: 1.0.0d.tar.txt becomes 1.0.0d.tar.1.txt.
        // The check before it makes sure that the four characters cut are that suffix.
        QCOMPARE(secondList, firstList.chopped(4) + QStringLiteral(".1.txt"));

        // Undone as after a restart, from the stored names.
        for (ExtractArchiveOperation *operation : firstUndoneFirst ? QList<ExtractArchiveOperation *> { &first, &second }
                                                                   : QList<ExtractArchiveOperation *> { &second, &first }) {
            ExtractArchiveOperation restored(&core);
            restored.setArguments(operation->arguments());
            restored.setValue(QStringLiteral("files"), operation->value(QStringLiteral("files")));
            QVERIFY(restored.undoOperation());
        }
        // The folder that holds both lists has to outlast the first undo, as the other list is
        // still in it, and be gone after the second.
        QCOMPARE(tree(install), QStringList());
    }

    // A perform that runs again (a retry) writes its own list again.
    void retryKeepsItsList()
    {
        const QString install = path(QStringLiteral("install"));
        QVERIFY(QDir().mkpath(install));
        const std::unique_ptr<PackageManagerCore> ownedCore = coreFor(install);
        PackageManagerCore &core = *ownedCore;
        ExtractArchiveOperation operation(&core);
        operation.setArguments({ archive(QStringLiteral("x.a/1.0.0d.tar.gz"), { Entry::file("one.txt", "one") }),
                                 install });
        // The same object runs twice, so the second pass finds a list already lying at its path.
        // It has to recognise that one as its own and not move on to a numbered name as a second
        // operation does.
        for (int i = 0; i < 2; ++i) {
            operation.backup();
            QVERIFY2(operation.performOperation(), qPrintable(operation.errorString()));
        }
        const QFileInfo list(ExtractArchiveOperation::dataFilePath(install, operation.arguments().first()));
        QCOMPARE(operation.value(QStringLiteral("files")).toString(), list.filePath());
        // Exactly one file may lie there; a leftover 1.0.0d.tar.1.txt from the second pass would
        // show up here.
        QCOMPARE(list.dir().entryList(QDir::Files), QStringList { list.fileName() });
    }

    // One extracted file lands on the path set as the core's base binary. Nothing of that archive
    // is then recorded, not even the file "other", so the list has zero bytes. The undo removes
    // the list and leaves the stub in place.
    void maintenanceToolStubIsNotRecorded()
    {
        const QString install = path(QStringLiteral("install"));
        QVERIFY(QDir().mkpath(install));
        const std::unique_ptr<PackageManagerCore> ownedCore = coreFor(install);
        PackageManagerCore &core = *ownedCore;
        core.setTavloBaseBinary(install + QStringLiteral("/stub"));
        ExtractArchiveOperation operation(&core);
        operation.setArguments({ archive(QStringLiteral("stub.tar.gz"),
                                         { Entry::file("stub", "binary"), Entry::file("other", "o") }),
                                 install });
        operation.backup();
        QVERIFY2(operation.performOperation(), qPrintable(operation.errorString()));
        const QString dataFile = operation.value(QStringLiteral("files")).toString();
        QCOMPARE(QFileInfo(dataFile).size(), 0);
        QVERIFY(operation.undoOperation());
        QVERIFY(QFileInfo::exists(install + "/stub"));
        QVERIFY(!QFileInfo::exists(dataFile));
    }
#endif

    // A folder can be removed only when it is empty, so whatever lies below it has to sort before
    // it: c, then b, then a. Folders unrelated to each other follow by name, which puts /s/z last.
    void removalOrder()
    {
        QStringList directories { "/s/a", "/s/a/b/c", "/s/a/b", "/s/z" };
        std::sort(directories.begin(), directories.end(), WorkerThread::removalOrder);
        QCOMPARE(directories, (QStringList { "/s/a/b/c", "/s/a/b", "/s/a", "/s/z" }));
    }

    // Here "files" holds the paths themselves and not the name of a data file, and the undo has to
    // accept both forms. The folder is listed ahead of the file in it, so the undo cannot simply
    // follow the given order. The file y.txt lies where the list for y.7z would be, but has to
    // stay because the value does not name it.
    void undoOfStoredList()
    {
        const QString target = path(QStringLiteral("target"));
        QVERIFY(ArchiveFixture::writeFile(target + "/d/x.txt", "x"));
        QVERIFY(ArchiveFixture::writeFile(target + "/installerResources/archives/y.txt", "data"));
        ExtractArchiveOperation operation;
        operation.setArguments({ path("archives/y.7z"), target });
        operation.setValue(QStringLiteral("files"),
                           QStringList { target + "/d", target + "/d/x.txt" });
        // Created right before the undo, so that objects made earlier in the test are not counted.
        const LiveObjects made;
        QVERIFY(operation.undoOperation());
        // The removal's thread does not wait for an event loop to be freed:
        // a headless removal ends the process without running one. (The
        // services the first undo starts live on, as they should.)
        QVERIFY2(!made.names().contains(QLatin1String("Tavlo::WorkerThread")),
                 qPrintable(made.names().join(QLatin1Char(' '))));
        QVERIFY(!QFileInfo::exists(target + "/d"));
        QVERIFY(QFileInfo::exists(target + "/installerResources/archives/y.txt"));
    }

    // A folder of the extraction made a link out of the target since: the
    // undo leaves what lies there, says so, and removes the rest.
    void undoThroughLinkOut()
    {
        const QString target = path(QStringLiteral("target"));
        const QString outside = path(QStringLiteral("outside"));
        const QString source = archive(QStringLiteral("lnk.tar.gz"), {
            Entry::directory("data"), Entry::directory("data/lnk"), Entry::file("data/lnk/R2ESC-cross", "in"),
            Entry::file("data/kept.txt", "k") });
        ExtractArchiveOperation operation;
        operation.setArguments({ source, target });
        operation.backup();
        QVERIFY2(operation.performOperation(), qPrintable(operation.errorString()));

        QVERIFY(ArchiveFixture::writeFile(outside + "/R2ESC-cross", "outside"));
        // The extracted file goes with its folder. The link then takes the folder's name, so that
        // the recorded path data/lnk/R2ESC-cross now leads to the file outside.
        QVERIFY(QDir(target + "/data/lnk").removeRecursively());
        QVERIFY(QFile::link(outside, target + "/data/lnk"));
        // Has to be announced before the undo. Qt Test also fails the test if the message never
        // comes, so the warning is required and not merely tolerated. The paths are escaped
        // because they may hold characters with a meaning in a pattern.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
            QStringLiteral("Not removing what was extracted below \"%1\": the folder leads to \"%2\", outside of")
                .arg(QRegularExpression::escape(target + "/data/lnk"),
                     QRegularExpression::escape(QFileInfo(outside).canonicalFilePath()))));
        // Succeeds although one recorded file is left in place.
        QVERIFY(operation.undoOperation());
        QCOMPARE(ArchiveFixture::readFile(outside + "/R2ESC-cross"), QByteArray("outside"));
        QVERIFY(!QFileInfo::exists(target + "/data/kept.txt"));
    }

    // With the server's rights the undo removes its files in blocks: what
    // the server answers removed is gone, folders go once empty, and a link
    // goes without what it points to.
    void undoInServer_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("one request") << 5;
        // Five files more than one request may carry, so the removal has to be split.
        QTest::newRow("several requests") << Tavlo::Protocol::FileEngineMaxRemovals + 5;
    }
    void undoInServer()
    {
        QFETCH(int, files);
        const QString target = path(QStringLiteral("target"));
        const QString outside = path(QStringLiteral("outside.txt"));
        QVERIFY(ArchiveFixture::writeFile(outside, "stays"));
        QStringList listed { target + "/d", target + "/d/e", target + "/l" };
        QVERIFY(QDir().mkpath(target + "/d/e"));
        QVERIFY(QFile::link(outside, target + "/l"));
        for (int i = 0; i < files; ++i) {
            // Even numbers go into d and odd ones into d/e: 0 gives d/f0 and 1 gives d/e/f1. Both
            // folders thus hold files that must be gone before the folders can be removed.
            const QString file = QStringLiteral("%1/d/%2f%3").arg(target, i % 2 ? "e/" : "").arg(i);
            QVERIFY(ArchiveFixture::writeFile(file, "x"));
            listed.append(file);
        }

        // A short path directly below /tmp, because the path of a Unix socket is limited to
        // roughly a hundred bytes and a usual temporary folder can exceed that.
        QTemporaryDir serverDir(QStringLiteral("/tmp/tavlo-undo-XXXXXX"));
        const QString socket = serverDir.filePath(QStringLiteral("srv"));
        ServerTest::DebugServer server(socket, ServerTest::DebugServer::option(socket, "undo-key"));
        // The server has to be listening before the client is made active and begins to use it.
        QVERIFY(server.waitForListening());
        Tavlo::RemoteClient::instance().init(socket, QStringLiteral("undo-key"),
            Tavlo::Protocol::Mode::Debug, Tavlo::Protocol::StartAs::SuperUser);
        Tavlo::RemoteClient::instance().setActive(true);
        ExtractArchiveOperation operation;
        operation.setArguments({ path("archives/y.7z"), target });
        operation.setValue(QStringLiteral("files"), listed);
        const bool undone = operation.undoOperation();
        // Switched off before the result is checked. The client is shared by the whole process,
        // and a failing check returns at once, which would leave later tests working through this
        // server.
        Tavlo::RemoteClient::instance().setActive(false);
        QVERIFY(undone);
        QVERIFY(!QFileInfo::exists(target + "/d"));
        // Asks about the link itself; exists() would follow it and find the file outside, or
        // report a broken link as missing.
        QVERIFY(!QFileInfo(target + "/l").isSymLink());
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
        QVERIFY(QFileInfo(outside).isFile());
    }

    void sizeHint()
    {
        ExtractArchiveOperation missing;
        missing.setArguments({ path("none.7z"), path("target") });
        QCOMPARE(missing.sizeHint(), quint64(0));
        // The size is stored as text, and zero is stored too when the archive is not there.
        QCOMPARE(missing.value(QStringLiteral("sizeHint")), QVariant(QStringLiteral("0")));

        const QString source = archive(QStringLiteral("size.tar.gz"), { Entry::file("a", "a") });
        ExtractArchiveOperation present;
        present.setArguments({ source, path("target") });
        QCOMPARE(present.sizeHint(), quint64(QFileInfo(source).size()));
        // Once known, the size stays what was stored.
        QFile::remove(source);
        QVERIFY(present.sizeHint() > 0);
    }

    // Two Extract operations of one download, one still reading it: a
    // download is one device, so the other one's backup and perform wait
    // for it instead of failing to open it.
    void oneDownloadReadInTurns()
    {
        // 256 files of 128 KiB make 32 MiB, stored without compression, so that the first
        // extraction is still reading when the second one starts.
        QList<Entry> entries;
        for (int i = 0; i < 256; ++i)
            entries.append(Entry::file(QString::asprintf("f%03d", i).toLatin1(), ArchiveFixture::content(128 * 1024, i)));
        const QString source = archive(QStringLiteral("shared.tar"), entries);
        const QString name = QStringLiteral("installer://x.a/1.0.0shared.tar");
        BinaryFormatEngineHandler::instance()->registerResource(name, source);
        ExtractArchiveOperation first;
        first.setArguments({ name, path(QStringLiteral("one")) });
        ExtractArchiveOperation second;
        second.setArguments({ name, path(QStringLiteral("two")) });
        first.backup();
        QVERIFY2(first.error() == ExtractArchiveOperation::NoError, qPrintable(first.errorString()));

        // Its files begin to arrive: it has the download open.
        std::atomic_bool reading { false };
        // With a direct connection the flag is set at once in the thread that emits the signal,
        // without waiting for the test's own event loop. It is atomic because another thread reads
        // it.
        connect(&first, &ExtractArchiveOperation::progressChanged, this, [&] { reading = true; },
                Qt::DirectConnection);
        bool firstDone = false;
        const std::unique_ptr<QThread> thread(QThread::create([&] { firstDone = first.performOperation(); }));
        thread->start();
        // Also ends when the thread is finished, so an extraction that fails early is reported by
        // the next check and does not use up the thirty seconds.
        QTRY_VERIFY_WITH_TIMEOUT(reading || thread->isFinished(), 30000);
        QVERIFY2(reading, qPrintable(first.errorString()));
        second.backup();
        const bool secondDone = second.performOperation();
        // Only after this wait may firstDone be read, as the thread writes it without a lock.
        thread->wait();
        QVERIFY2(second.error() == ExtractArchiveOperation::NoError && secondDone, qPrintable(second.errorString()));
        QVERIFY2(firstDone, qPrintable(first.errorString()));
        // f255 is the last entry, so its full content in both folders shows that each operation
        // read the archive to its end.
        for (const char *folder : { "one", "two" })
            QCOMPARE(ArchiveFixture::readFile(path(QString::fromLatin1(folder) + QStringLiteral("/f255"))),
                     ArchiveFixture::content(128 * 1024, 255));
    }

    // Six archives are unpacked into six separate targets by one runner. The backup run returns
    // its results before the runner is switched to perform, so the order each operation needs is
    // kept across all of them.
    void parallelOnTheRunner()
    {
        // Owns the operations; the list passed to the runner holds plain pointers to them, so both
        // have to outlive the runner.
        std::vector<std::unique_ptr<ExtractArchiveOperation>> owned;
        ConcurrentOperationRunner::Operations operations;
        for (int i = 0; i < 6; ++i) {
            QList<Entry> entries;
            for (int j = 0; j < 30; ++j) {
                // The seed i * 100 + j differs for each file, from 0 to 529, so data that ended up
                // in the wrong archive or target would show.
                entries.append(Entry::file(QString::asprintf("c%d/f%02d", i, j).toLatin1(),
                                           ArchiveFixture::content(2048, i * 100 + j)));
            }
            const QString source = archive(QString::asprintf("c%d.tar.gz", i), entries);
            owned.emplace_back(new ExtractArchiveOperation);
            owned.back()->setArguments({ source, path(QString::asprintf("target%d", i)) });
            operations.append(owned.back().get());
        }
        ConcurrentOperationRunner runner(&operations, LumoUpdater::UpdateOperation::Backup);
        runner.setMaxThreadCount(0);
        QVERIFY(!runner.run().values().contains(false));
        runner.setType(LumoUpdater::UpdateOperation::Perform);
        const QHash<LumoUpdater::UpdateOperation *, bool> results = runner.run();
        QCOMPARE(results.size(), 6);
        for (int i = 0; i < 6; ++i) {
            QVERIFY2(results.value(operations.at(i)), qPrintable(operations.at(i)->errorString()));
            QCOMPARE(ArchiveFixture::readFile(path(QString::asprintf("target%d/c%d/f29", i, i))),
                     ArchiveFixture::content(2048, i * 100 + 29));
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_ExtractArchiveOperation)

#include "tst_extractarchiveoperation.moc"
