/*
 * Runs LibArchiveArchive against real archives on disk and checks what it reports and what it
 * leaves behind. A typical test writes an archive through ArchiveFixture, opens it, calls
 * extract() and then compares the return value, the error text, the emitted signals and the
 * resulting folder tree. Limits, protected paths and the backup suffix are set on the object
 * before extract() runs. A few tests reach through LibArchiveArchivePrivate::get() to read the
 * file position or to set the progress interval. The tests share nothing but the source of their
 * working folders, so they do not depend on the order in which they run.
 */
#include "archivefixture.h"
#include "fileguard.h"
#include "libarchivearchive.h"
#include "libarchivearchive_p.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavlo;
using ArchiveFixture::Entry;
using ArchiveFixture::readFile;
using ArchiveFixture::treeOf;
using ArchiveFixture::writeFile;

// Lets lists of entries travel through QTest data columns: addColumn() and QFETCH work by meta
// type. It has to stand at global scope and ahead of the first use of the type.
Q_DECLARE_METATYPE(QList<ArchiveFixture::Entry>)

namespace {

// Returns the inode of the path itself, or 0 if nothing is there. lstat() does not follow a final
// symbolic link, so a dangling link still gives a number here although QFileInfo::exists() would
// call it missing. Two missing paths compare equal as 0, so a comparison of two inodes needs a
// separate check that the files exist.
ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// The private slots are the tests. A slot whose name ends in _data fills the rows for the slot
// named without that ending, which then runs once per row and reads its values with QFETCH.
class tst_LibArchiveArchive : public QObject
{
    Q_OBJECT

private:
    // Source of the working folders for the whole run. Tests that compare a complete tree, such as
    // cancel() with its expected "f0" and "f1", count on getting an empty folder that no other
    // case has used.
    ArchiveFixture::CaseFolders m_cases;

    QString freshDir() { return m_cases.fresh(); }

    // Writes an archive into a folder of its own and returns its path. A failed write gives a
    // warning and the path is returned all the same, because QVERIFY cannot be used in a function
    // that returns a value; the test then fails when it uses the archive. Tests that need the
    // archive next to other files call ArchiveFixture::write() themselves inside QVERIFY.
    QString makeArchive(const QString &name, const char *format, const char *filter,
                        const QList<Entry> &entries)
    {
        const QString path = freshDir() + QLatin1Char('/') + name;
        if (!ArchiveFixture::write(path, format, filter, entries))
            qWarning("could not write fixture %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        // If this fails, Qt Test runs none of the test functions, so they can rely on usable
        // working folders.
        QVERIFY(m_cases.isValid());
    }

    // An empty filter column stands for no separate compression step. constData() of a null
    // QByteArray still points to an empty string, so the fixture gets a valid pointer and not
    // null.
    void formats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("filter");

        QTest::newRow("tar") << "a.tar" << QByteArray("pax") << QByteArray();
        QTest::newRow("tar.gz") << "a.tar.gz" << QByteArray("pax") << QByteArray("gzip");
        QTest::newRow("tar.bz2") << "a.tar.bz2" << QByteArray("pax") << QByteArray("bzip2");
        QTest::newRow("tar.xz") << "a.tar.xz" << QByteArray("pax") << QByteArray("xz");
        QTest::newRow("zip") << "a.zip" << QByteArray("zip") << QByteArray();
        QTest::newRow("7z") << "a.7z" << QByteArray("7zip") << QByteArray();
    }

    // Every readable format and filter: detection, count, listing and a full
    // extraction, with the file back at position 0 after each pass.
    void formats()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, filter);

        // Larger than one read block, so the callbacks are called repeatedly.
        const QByteArray big = ArchiveFixture::content(1024 * 1024 + 4099);
        // One entry of each kind that takes its own path: a folder, a short file, a long file, a
        // file without content and a symbolic link. The count and the listing are compared with
        // the size of this list, so the folder and the link count as entries too.
        const QList<Entry> entries = {
            Entry::directory("dir/"),
            Entry::file("dir/small.txt", "hello\n"),
            Entry::file("big.bin", big),
            Entry::file("empty"),
            Entry::link("dir/link", "small.txt"),
        };
        const QString archivePath = makeArchive(name, format.constData(), filter.constData(),
                                                entries);

        LibArchiveArchive archive(archivePath);
        QVERIFY2(archive.open(QIODevice::ReadOnly), qPrintable(archive.errorString()));
        // Points into the private data of the archive, so it is valid no longer than the archive
        // object. It lets the test look at the read position between calls, which the public
        // interface does not show.
        QFile *file = &LibArchiveArchivePrivate::get(&archive)->data->file;

        QVERIFY(archive.isSupported());
        QCOMPARE(file->pos(), 0);
        QCOMPARE(archive.totalFiles(), quint64(entries.size()));
        QCOMPARE(file->pos(), 0);

        const QList<ArchiveEntry> listed = archive.list();
        QCOMPARE(file->pos(), 0);
        QCOMPARE(listed.size(), entries.size());
        QStringList paths;
        for (const ArchiveEntry &entry : listed) {
            paths.append(entry.path);
            // The expected time is built in UTC, so the comparison does not depend on the time
            // zone of the machine.
            QCOMPARE(entry.modificationTime, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
            // The listing gives no compressed size per entry; callers get 0 for compressed formats
            // as well.
            QCOMPARE(entry.compressedSize, quint64(0));
            if (entry.path == QLatin1String("big.bin")) {
                QCOMPARE(entry.uncompressedSize, quint64(big.size()));
                QCOMPARE(entry.permissionsMode, quint32(0644));
            }
            // Accepts the folder with or without its trailing slash: "dir" has 3 characters and
            // "dir/" has 4, while "dir/link" has 8 and must not be marked as a directory.
            QCOMPARE(entry.isDirectory, entry.path.startsWith(QLatin1String("dir"))
                     && entry.path.size() <= 4);
            QCOMPARE(entry.isSymbolicLink, entry.path == QLatin1String("dir/link"));
        }
        paths.sort();
        QCOMPARE(paths.filter(QStringLiteral("small")), QStringList { "dir/small.txt" });
        QVERIFY(paths.contains(QStringLiteral("big.bin")));

        // The folder does not exist yet, so extract() has to create it. No count is passed either,
        // so extract() has to find the number of entries itself.
        const QString target = freshDir() + QStringLiteral("/out");
        QVERIFY2(archive.extract(target), qPrintable(archive.errorString()));
        QCOMPARE(file->pos(), 0);
        QCOMPARE(readFile(target + QStringLiteral("/big.bin")), big);
        QCOMPARE(readFile(target + QStringLiteral("/dir/small.txt")), QByteArray("hello\n"));
        QCOMPARE(QFileInfo(target + QStringLiteral("/empty")).size(), 0);
        // The archive stores the relative text "small.txt". symLinkTarget() returns an absolute
        // path resolved from the folder of the link, hence the "/dir/" in the expected value.
        QCOMPARE(QFileInfo(target + QStringLiteral("/dir/link")).symLinkTarget(),
                 target + QStringLiteral("/dir/small.txt"));

        // Same handle again: a second pass starts cleanly.
        const QString again = freshDir();
        // The count of 2 is smaller than the five entries, yet big.bin, third in the list, must
        // still be written. The count feeds the progress reports and does not limit how much is
        // extracted.
        QVERIFY2(archive.extract(again, 2), qPrintable(archive.errorString()));
        QCOMPARE(readFile(again + QStringLiteral("/big.bin")), big);
        QCOMPARE(file->pos(), 0);
    }

    void notAnArchive()
    {
        const QString path = freshDir() + QStringLiteral("/notes.txt");
        // The content is plain text, so the file can be opened and read but matches no archive
        // format.
        QVERIFY(writeFile(path, QByteArray("just some text, no archive at all\n").repeated(40)));

        LibArchiveArchive archive(path);
        // open() succeeds because it does not look at the format. Detection happens in the reading
        // passes, so a true result here does not mean that the file is an archive.
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QVERIFY(!archive.isSupported());
        QVERIFY2(archive.errorString().startsWith(QLatin1String("Cannot open archive for reading: ")),
                 qPrintable(archive.errorString()));
        // A failed listing and a failed count return the same values as an archive without
        // entries. Callers have to read errorString() to tell the cases apart.
        QVERIFY(archive.list().isEmpty());
        QCOMPARE(archive.totalFiles(), quint64(0));

        const QString target = freshDir() + QStringLiteral("/new/dir");
        // The count fails for a reason, and that reason is what is reported.
        QVERIFY(!archive.extract(target));
        QVERIFY2(archive.errorString().startsWith(QLatin1String("Cannot open archive for reading: ")),
                 qPrintable(archive.errorString()));
        // The count runs before the target is created, so its failure leaves nothing on disk.
        QVERIFY(!QFileInfo::exists(target));

        // With a count given, the reader fails and the created target goes again.
        QStringList current;
        // The receiver lives in the same thread as the archive, so the lambda runs directly inside
        // extract() and the list is complete when the call returns.
        connect(&archive, &AbstractArchive::currentEntryChanged, this,
                [&current](const QString &entry) { current.append(entry); });
        QVERIFY(!archive.extract(target, 3));
        QVERIFY(archive.errorString().startsWith(QLatin1String("Cannot open archive for reading: ")));
        // Folders that extract() creates for the target are reported like entries, the outermost
        // first: ".../new", then ".../new/dir".
        QCOMPARE(current, QStringList({ QFileInfo(target).path(), target }));
        QVERIFY(!QFileInfo::exists(target));
        // The cleanup after a failure takes away the target folder itself. The parent "new", made
        // in the same call, stays.
        QVERIFY(QFileInfo(QFileInfo(target).path()).isDir());
        QCOMPARE(LibArchiveArchivePrivate::get(&archive)->data->file.pos(), 0);
    }

    void openFailure()
    {
        LibArchiveArchive archive(freshDir() + QStringLiteral("/missing.tar"));
        QVERIFY(!archive.open(QIODevice::ReadOnly));
        // Nothing but open() has run on this object, so the text must come from open() itself.
        QVERIFY(!archive.errorString().isEmpty());
        // Reading passes need an opened file and say so instead of crashing.
        QVERIFY(!archive.isSupported());
        QVERIFY(archive.list().isEmpty());
    }

    void emptyArchive()
    {
        const QString path = makeArchive(QStringLiteral("empty.tar"), "pax", "", {});
        LibArchiveArchive archive(path);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(archive.totalFiles(), quint64(0));
        // Having no entries is an error for extract(), although the archive can be read without
        // trouble. The message differs from the one for an unreadable file, where totalFiles()
        // gives 0 as well.
        QVERIFY(!archive.extract(freshDir()));
        QCOMPARE(archive.errorString(), QStringLiteral("The file count for current archive is null!"));
    }

    void corruptHeader()
    {
        // A valid first entry followed by garbage where the next header goes.
        const QString path = makeArchive(QStringLiteral("cut.tar"), "ustar", "",
            { Entry::file("a.txt", "A"), Entry::file("b.txt", "B") });
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(1024));
        // Replaces the whole 512-byte header, so its checksum no longer fits.
        file.write(QByteArray(512, 'x'));
        // Flushes the change to disk before the archive is opened through another file object.
        file.close();

        LibArchiveArchive archive(path);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        // One entry could be counted before the damage, but a count that breaks off returns 0 and
        // not 1. The listing below likewise drops the entry it could read.
        QCOMPARE(archive.totalFiles(), quint64(0));
        QVERIFY(archive.errorString().startsWith(QLatin1String("Cannot read entry header: ")));
        QVERIFY(archive.list().isEmpty());
        const QString target = freshDir();
        // Passing a count skips the counting pass, so the extraction itself meets the bad header.
        // By then a.txt is written, and it stays on disk after the failure.
        QVERIFY(!archive.extract(target, 2));
        QVERIFY(archive.errorString().startsWith(QLatin1String("Cannot read entry header: ")));
        QCOMPARE(readFile(target + QStringLiteral("/a.txt")), QByteArray("A"));
    }

    void signalsAndTargetPaths()
    {
        const QString path = makeArchive(QStringLiteral("a.tar.gz"), "pax", "gzip",
            { Entry::file("a/b.txt", "content"), Entry::file("/x/y", "absolute") });
        LibArchiveArchive archive(path);
        QVERIFY(archive.open(QIODevice::ReadOnly));

        QStringList current;
        QList<QPair<quint64, quint64>> completed;
        connect(&archive, &AbstractArchive::currentEntryChanged, this,
                [&current](const QString &entry) { current.append(entry); });
        connect(&archive, &AbstractArchive::completedChanged, this,
                [&completed](quint64 done, quint64 total) { completed.append({ done, total }); });

        const QString target = freshDir() + QStringLiteral("/t");
        QVERIFY2(archive.extract(target, 2), qPrintable(archive.errorString()));
        // The new target folder is reported first. Entry paths are the target, a slash and the
        // name as stored, so "/x/y" shows up as "//x/y"; receivers get the path without
        // normalisation.
        QCOMPARE(current, QStringList({ target, target + "/a/b.txt", target + "//x/y" }));
        // Both reports arrive although the progress interval is left at its default: the first
        // entry is reported at once, and so is the one that reaches the total.
        QCOMPARE(completed, (QList<QPair<quint64, quint64>>{ { 1, 2 }, { 2, 2 } }));
        QCOMPARE(readFile(target + QStringLiteral("/a/b.txt")), QByteArray("content"));
        // An absolute name stays inside the target.
        QCOMPARE(readFile(target + QStringLiteral("/x/y")), QByteArray("absolute"));
    }

    // Counting the entries of a compressed tar means decompressing the whole stream, while zip and
    // 7z keep a directory of their entries. Both ways are covered with many entries and with none,
    // since the error for an empty archive must be the same for either.
    void extractWithoutCount_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("filter");
        QTest::addColumn<int>("entries");

        QTest::newRow("tar.xz, counted while extracting") << "a.tar.xz" << QByteArray("pax") << QByteArray("xz") << 300;
        QTest::newRow("tar.gz, counted while extracting") << "a.tar.gz" << QByteArray("pax") << QByteArray("gzip") << 300;
        QTest::newRow("tar.gz, empty") << "e.tar.gz" << QByteArray("pax") << QByteArray("gzip") << 0;
        QTest::newRow("zip, counted first") << "a.zip" << QByteArray("zip") << QByteArray() << 300;
        QTest::newRow("zip, empty") << "e.zip" << QByteArray("zip") << QByteArray() << 0;
        QTest::newRow("7z, counted first") << "a.7z" << QByteArray("7zip") << QByteArray() << 300;
    }

    // Progress without a given count never goes backwards past its end and
    // ends with the true count.
    void extractWithoutCount()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, filter);
        QFETCH(int, entries);

        QList<Entry> list;
        // No entry is written for the folder "d" itself; the extraction has to create it on the
        // way to the first file. The index also goes into content(), along with the size of 2000.
        for (int i = 0; i < entries; ++i)
            list.append(Entry::file("d/f" + QByteArray::number(i), ArchiveFixture::content(2000, i)));
        const QString path = makeArchive(name, format.constData(), filter.constData(), list);
        LibArchiveArchive archive(path);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        // With the interval at 0 no report is held back, so the loop below sees the intermediate
        // totals and not just the first and last report.
        LibArchiveArchivePrivate::get(&archive)->progressInterval = 0;
        QList<QPair<quint64, quint64>> reports;
        connect(&archive, &AbstractArchive::completedChanged, this,
                [&reports](quint64 done, quint64 total) { reports.append({ done, total }); });

        const QString target = freshDir() + QStringLiteral("/t");
        if (entries == 0) {
            QVERIFY(!archive.extract(target));
            QCOMPARE(archive.errorString(), QStringLiteral("The file count for current archive is null!"));
            // The target did not exist before the call, so a failed extraction must not leave an
            // empty folder in its place.
            QVERIFY(!QFileInfo::exists(target));
            return;
        }
        QVERIFY2(archive.extract(target), qPrintable(archive.errorString()));
        // The 300 files plus the folder "d" make 301 paths.
        QCOMPARE(treeOf(target).size(), entries + 1);
        QVERIFY(!reports.isEmpty());
        // The totals sent on the way may be estimates, but the last report must hold the real
        // number twice, here 300 of 300.
        QCOMPARE(reports.last(), (QPair<quint64, quint64>(entries, entries)));
        // The total may change from one report to the next, but it must be above 0 and not below
        // the number done, or a receiver that computes a percentage would divide by zero or pass
        // 100.
        for (const auto &report : std::as_const(reports))
            QVERIFY2(report.second >= report.first && report.second > 0, qPrintable(QString::number(report.first)));
        QCOMPARE(LibArchiveArchivePrivate::get(&archive)->data->file.pos(), 0);
    }

    // A pax name that is not UTF-8: the reason is libarchive's, never "null".
    void unreadableNameReportsItsCause()
    {
        // A name long enough for a pax "path=" record, whose two marker
        // bytes are then made invalid UTF-8 (the record is not checksummed).
        const QByteArray name = "XX" + QByteArray(120, 'n');
        const QString path = makeArchive(QStringLiteral("latin1.tar"), "pax", "",
            { Entry::file("ok.txt", "ok"), Entry::file(name, "no") });
        QByteArray data = readFile(path);
        // Searching for "path=" together with the name finds the pax record and not a shortened
        // copy of the name in the plain header.
        const qsizetype at = data.indexOf("path=" + name);
        QVERIFY(at >= 0);
        // "path=" takes five bytes, so offsets 5 and 6 are the two X marks. They are overwritten
        // in place, which keeps the length stated at the start of the record correct.
        data[at + 5] = char(0xff);
        data[at + 6] = char(0xfe);
        QVERIFY(writeFile(path, data));

        LibArchiveArchive archive(path);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QString target = freshDir() + QStringLiteral("/t");
        // Whether such a name counts as an error depends on the library and on the locale of the
        // run, so a successful extraction skips the test and does not fail it.
        if (archive.extract(target))
            QSKIP("this libarchive and locale read the name without complaint");
        QVERIFY2(archive.errorString().startsWith(QLatin1String("Cannot read entry header: ")),
                 qPrintable(archive.errorString()));
        // More than two characters have to follow the prefix. The prefix alone, or with nothing
        // but punctuation after it, does not pass as a reason.
        QVERIFY(archive.errorString().length() > int(strlen("Cannot read entry header: ")) + 2);
        qDebug().noquote() << archive.errorString();
    }

    void hardLinkInsideTarget()
    {
        // The target of a hard link is a name inside the archive, so "a/b.txt" must be looked up
        // below the extraction folder and not below the current directory of the process.
        const QString path = makeArchive(QStringLiteral("links.tar"), "pax", "",
            { Entry::file("a/b.txt", "shared"), Entry::hardLink("h.txt", "a/b.txt") });
        LibArchiveArchive archive(path);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QString target = freshDir();
        QVERIFY2(archive.extract(target), qPrintable(archive.errorString()));
        // This check has to come along with the inode comparison: if both files were missing, both
        // inodes would be 0 and the comparison alone would pass.
        QCOMPARE(readFile(target + QStringLiteral("/h.txt")), QByteArray("shared"));
        QCOMPARE(inodeOf(target + QStringLiteral("/h.txt")), inodeOf(target + QStringLiteral("/a/b.txt")));
    }

    // The rows share one expectation: extract() fails and nothing outside the target changes.
    // Where a symbolic link to the outside comes first, creating the link is not what is refused,
    // but the later entry that goes through it. "@OUTSIDE@" is replaced in link targets with the
    // real folder; entry names do not get this treatment.
    void escapingEntries_data()
    {
        QTest::addColumn<QList<Entry>>("entries");

        QTest::newRow("dot-dot name")
            << QList<Entry>{ Entry::file("ok.txt", "ok"), Entry::file("a/../../outside/evil", "x") };
        // The name resolves to "b.txt" inside the target and is refused nevertheless. A name with
        // ".." in it is rejected for its form, without working out where it leads.
        QTest::newRow("dot-dot that stays inside")
            << QList<Entry>{ Entry::file("a/../b.txt", "x") };
        QTest::newRow("dot-dot hard link")
            << QList<Entry>{ Entry::hardLink("h", "../outside/victim") };
        QTest::newRow("absolute hard link")
            << QList<Entry>{ Entry::hardLink("h", "@OUTSIDE@/victim") };
        QTest::newRow("symbolic link then file below it")
            << QList<Entry>{ Entry::link("evil", "@OUTSIDE@"), Entry::file("evil/victim", "x") };
        QTest::newRow("symbolic link to /etc then file")
            << QList<Entry>{ Entry::link("etc", "/etc"), Entry::file("etc/tavlo-escape-test", "x") };
        // The link lies directly in the target folder, so "../outside" leads to the sibling folder
        // that the test creates.
        QTest::newRow("relative symbolic link then file")
            << QList<Entry>{ Entry::link("up", "../outside"), Entry::file("up/new", "x") };
        // The name of the hard link is harmless here, and its source holds no "..". The source has
        // to be resolved through "evil" to notice that it lies outside.
        QTest::newRow("symbolic link then hard link through it")
            << QList<Entry>{ Entry::link("evil", "@OUTSIDE@"), Entry::hardLink("h", "evil/victim") };
        // "m" points to "d/l", a path inside the target, and only the second step leaves it.
        // Looking at the text of the first link alone would let the entry through.
        QTest::newRow("symbolic link chain")
            << QList<Entry>{ Entry::directory("d/"), Entry::link("d/l", "@OUTSIDE@"),
                             Entry::link("m", "d/l"), Entry::file("m/victim", "x") };
        // The outside folder exists already, so nothing new would appear on disk. The entry must
        // be refused all the same, because it stands for a folder outside the target.
        QTest::newRow("directory entry over a link to outside")
            << QList<Entry>{ Entry::link("evil", "@OUTSIDE@"), Entry::directory("evil/") };
        // The link leads to a folder that does not exist, so there is no real path to compare with
        // the target. Creating "dl/sub" must not create "newdir" outside on the way.
        QTest::newRow("dangling link then directory below it")
            << QList<Entry>{ Entry::link("dl", "@OUTSIDE@/newdir"), Entry::directory("dl/sub/") };
    }

    // Nothing an archive holds may write outside the target folder, whatever
    // it made on disk before.
    void escapingEntries()
    {
        QFETCH(QList<Entry>, entries);

        // The target and the outside folder are siblings below this one, so a single snapshot of
        // it shows anything that lands next to the target.
        const QString base = freshDir();
        const QString outside = base + QStringLiteral("/outside");
        QVERIFY(writeFile(outside + QStringLiteral("/victim"), "original"));
        for (Entry &entry : entries) {
            entry.symlink.replace("@OUTSIDE@", QFile::encodeName(outside));
            entry.hardlink.replace("@OUTSIDE@", QFile::encodeName(outside));
        }
        const QString archivePath = base + QStringLiteral("/bad.tar");
        QVERIFY(ArchiveFixture::write(archivePath, "pax", "", entries));
        // Taken after the archive is written, so that bad.tar appears in both snapshots.
        const QStringList before = treeOf(base);

        LibArchiveArchive archive(archivePath);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QString target = base + QStringLiteral("/target");
        QVERIFY(!archive.extract(target, quint64(entries.size())));
        QVERIFY2(archive.errorString().startsWith(QStringLiteral("Cannot write entry \"%1/").arg(target)),
                 qPrintable(archive.errorString()));
        // A refusal made by the extractor itself has no system error behind it. These endings are
        // what the text of an unset or unknown error code looks like, so they would hide the real
        // reason.
        QVERIFY2(!archive.errorString().endsWith(QLatin1String("Success."))
                 && !archive.errorString().contains(QLatin1String("Unknown error")),
                 qPrintable(archive.errorString()));

        QCOMPARE(readFile(outside + QStringLiteral("/victim")), QByteArray("original"));
        QStringList after = treeOf(base);
        // Takes out the target folder and what lies below it, since links and files made before
        // the refusal may remain there. "bad.tar" and "outside" do not begin with "target" and
        // stay in the comparison.
        after.erase(std::remove_if(after.begin(), after.end(), [](const QString &path) {
            return path.startsWith(QLatin1String("target"));
        }), after.end());
        QCOMPARE(after, before);
        // This path is outside the snapshot and needs a check of its own.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/etc/tavlo-escape-test")));
        // Checked by inode so that even a dangling "h" would be noticed. In rows without a hard
        // link there is no such name and the value is 0 anyway.
        QCOMPARE(inodeOf(target + QStringLiteral("/h")), ino_t(0));
    }

    // "written" is the real place of the file after the links in its entry name are resolved,
    // relative to the target.
    void linksMadeByTheArchive_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("written");

        QTest::newRow("link to a sibling")
            << QList<Entry>{ Entry::directory("real/"), Entry::link("l", "real"), Entry::file("l/x", "x") }
            << "real/x";
        // The link text "A" is relative to the folder that holds the link, so "Versions/Current"
        // means "Versions/A" and not an "A" at the top of the target.
        QTest::newRow("versioned folder")
            << QList<Entry>{ Entry::directory("Versions/A/"), Entry::link("Versions/Current", "A"),
                             Entry::file("Versions/Current/x", "x") }
            << "Versions/A/x";
        // The second link is itself created through the first: "la/lb" lands on disk as "a/lb" and
        // points to "b" beside it. So "la/lb/x" ends up as "a/b/x".
        QTest::newRow("link through a link")
            << QList<Entry>{ Entry::directory("a/b/"), Entry::link("la", "a"), Entry::link("la/lb", "b"),
                             Entry::file("la/lb/x", "x") }
            << "a/b/x";
        // An absolute link is judged by where it leads. The directory entry "abs/sub/" must create
        // "sub" inside "real", or the file after it has no folder to go to.
        QTest::newRow("absolute link into the target")
            << QList<Entry>{ Entry::directory("real/"), Entry::link("abs", "@TARGET@/real"),
                             Entry::directory("abs/sub/"), Entry::file("abs/sub/x", "x") }
            << "real/sub/x";
    }

    // Links that stay inside the target may be written through.
    void linksMadeByTheArchive()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, written);

        const QString base = freshDir();
        const QString target = base + QStringLiteral("/target");
        for (Entry &entry : entries)
            entry.symlink.replace("@TARGET@", QFile::encodeName(target));
        const QString archivePath = base + QStringLiteral("/links.tar");
        QVERIFY(ArchiveFixture::write(archivePath, "pax", "", entries));

        LibArchiveArchive archive(archivePath);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QVERIFY2(archive.extract(target, quint64(entries.size())), qPrintable(archive.errorString()));
        QCOMPARE(readFile(target + QLatin1Char('/') + written), QByteArray("x"));
        // Prefixing the paths found in the target with "target/" gives the expected tree of the
        // base folder. Anything written beside the archive and the target would make the lists
        // differ.
        QCOMPARE(treeOf(base), QStringList({ "links.tar", "target" }) + treeOf(target).replaceInStrings(
            QRegularExpression(QStringLiteral("^")), QStringLiteral("target/")));
    }

    // Here the link is on disk before the extraction starts, so it cannot be recognised as
    // something the archive made. The decision must depend on where it leads, whether its text is
    // relative or absolute.
    void linkLeftByAnEarlierPackage_data()
    {
        QTest::addColumn<QByteArray>("linkTarget");
        QTest::addColumn<bool>("inside");

        QTest::newRow("relative, inside") << QByteArray("lib64") << true;
        QTest::newRow("absolute, inside") << QByteArray("@TARGET@/lib64") << true;
        QTest::newRow("absolute, outside") << QByteArray("@OUTSIDE@") << false;
        QTest::newRow("relative, outside") << QByteArray("../outside") << false;
    }

    // An installation where lib -> lib64 is already on disk.
    void linkLeftByAnEarlierPackage()
    {
        QFETCH(QByteArray, linkTarget);
        QFETCH(bool, inside);

        const QString base = freshDir();
        const QString target = base + QStringLiteral("/target");
        const QString outside = base + QStringLiteral("/outside");
        QVERIFY(QDir().mkpath(target + QStringLiteral("/lib64")));
        QVERIFY(QDir().mkpath(outside));
        linkTarget.replace("@TARGET@", QFile::encodeName(target));
        linkTarget.replace("@OUTSIDE@", QFile::encodeName(outside));
        // symlink() stores the text as given, so relative rows stay relative to the target folder:
        // "lib64" is the folder created above and "../outside" is the sibling of the target.
        QVERIFY(::symlink(linkTarget.constData(), QFile::encodeName(target + QStringLiteral("/lib")).constData()) == 0);

        const QString archivePath = base + QStringLiteral("/package.tar.gz");
        // The archive brings "lib/" as a real directory entry. With a link of that name in place,
        // the entry has to be taken as already satisfied if the link stays inside, and refused
        // otherwise.
        QVERIFY(ArchiveFixture::write(archivePath, "pax", "gzip",
            { Entry::directory("lib/"), Entry::file("lib/libfoo.so", "so") }));
        LibArchiveArchive archive(archivePath);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(archive.extract(target, 2), inside);
        if (inside) {
            QCOMPARE(readFile(target + QStringLiteral("/lib64/libfoo.so")), QByteArray("so"));
            // The link must survive. Replacing it with a real folder would split the installation
            // between lib and lib64.
            QVERIFY(QFileInfo(target + QStringLiteral("/lib")).isSymLink());
        } else {
            // The directory entry is the first to be refused, so the message names "lib/" with the
            // slash from the archive, and not the file after it. The single arg() fills both
            // places marked %1.
            QCOMPARE(archive.errorString(), QStringLiteral("Cannot write entry \"%1/lib/\" to disk: "
                "The entry resolves to a path outside of \"%1\".").arg(target));
        }
        QCOMPARE(treeOf(outside), QStringList());
    }

    // Unlike a link in the middle of a path, a link at the very end is not followed when a file is
    // written over it. That is why this archive is accepted although its link leads out of the
    // target.
    void fileReplacesLinkInPlace()
    {
        // A file entry over a link the archive made replaces the link itself.
        const QString base = freshDir();
        const QString victim = base + QStringLiteral("/victim");
        QVERIFY(writeFile(victim, "original"));
        const QString archivePath = base + QStringLiteral("/swap.tar");
        QVERIFY(ArchiveFixture::write(archivePath, "pax", "",
            { Entry::link("f", QFile::encodeName(victim)), Entry::file("f", "replaced") }));

        LibArchiveArchive archive(archivePath);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QString target = base + QStringLiteral("/target");
        QVERIFY2(archive.extract(target, 2), qPrintable(archive.errorString()));
        QCOMPARE(readFile(victim), QByteArray("original"));
        QVERIFY(!QFileInfo(target + QStringLiteral("/f")).isSymLink());
        QCOMPARE(readFile(target + QStringLiteral("/f")), QByteArray("replaced"));
    }

    // The two rows differ in how the entries are counted when no count is given: a compressed tar
    // is counted while it is being extracted. Moving files aside must give the same result either
    // way.
    void movesReplacedEntriesAside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("filter");
        QTest::newRow("tar") << "aside.tar" << QByteArray();
        QTest::newRow("tar.xz") << "aside.tar.xz" << QByteArray("xz");
    }

    // What an entry replaces goes to the first free backup name, a link as
    // the link; what the extraction wrote itself is replaced, not kept.
    void movesReplacedEntriesAside()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, filter);
        const QString base = freshDir();
        const QString target = base + QStringLiteral("/target");
        QVERIFY(writeFile(target + QStringLiteral("/a.txt"), "old a"));
        // Takes the first backup name, so the old a.txt has to move on to "a.txt.bak.0" and this
        // file must stay as it is.
        QVERIFY(writeFile(target + QStringLiteral("/a.txt.bak"), "users own"));
        QVERIFY(writeFile(target + QStringLiteral("/sub/b.txt"), "old b"));
        QVERIFY(QFile::link(QStringLiteral("sub/b.txt"), target + QStringLiteral("/l")));
        const QString archivePath = base + QLatin1Char('/') + name;
        // "a.txt" appears twice. The first one replaces the user's file, which is kept; the second
        // replaces what the extraction has just written, which is not.
        QVERIFY(ArchiveFixture::write(archivePath, "pax", filter.constData(),
            { Entry::file("a.txt", "first"), Entry::file("sub/b.txt", "new b"),
              Entry::file("l", "file now"), Entry::file("a.txt", "second"),
              Entry::file("fresh.txt", "fresh") }));

        LibArchiveArchive archive(archivePath);
        archive.setMoveAsideSuffix(QStringLiteral(".bak"));
        QSignalSpy moved(&archive, &AbstractArchive::movedAside);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QVERIFY2(archive.extract(target), qPrintable(archive.errorString()));

        QCOMPARE(moved.count(), 3);
        QCOMPARE(moved.at(0), (QList<QVariant> { target + "/a.txt", target + "/a.txt.bak.0" }));
        QCOMPARE(moved.at(1), (QList<QVariant> { target + "/sub/b.txt", target + "/sub/b.txt.bak" }));
        QCOMPARE(moved.at(2), (QList<QVariant> { target + "/l", target + "/l.bak" }));
        QCOMPARE(readFile(target + QStringLiteral("/a.txt")), QByteArray("second"));
        QCOMPARE(readFile(target + QStringLiteral("/a.txt.bak")), QByteArray("users own"));
        QCOMPARE(readFile(target + QStringLiteral("/a.txt.bak.0")), QByteArray("old a"));
        QCOMPARE(readFile(target + QStringLiteral("/sub/b.txt.bak")), QByteArray("old b"));
        // The backup is the link, not a copy of the file behind it. Its text is still "sub/b.txt",
        // which symLinkTarget() turns into an absolute path.
        QCOMPARE(QFile::symLinkTarget(target + QStringLiteral("/l.bak")), target + "/sub/b.txt");
        QCOMPARE(readFile(target + QStringLiteral("/l")), QByteArray("file now"));
        // The names ".bak" and ".bak.0" are taken by now, so this is where a wrongly kept first
        // version of a.txt would have gone.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/a.txt.bak.1")));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/fresh.txt.bak")));
    }

    void targetBelowSymbolicLink()
    {
        // The caller's own folder may sit below links; only the archive's are refused.
        const QString base = freshDir();
        QVERIFY(QDir().mkpath(base + QStringLiteral("/real")));
        QVERIFY(QFile::link(base + QStringLiteral("/real"), base + QStringLiteral("/link")));
        const QString archivePath = makeArchive(QStringLiteral("a.zip"), "zip", "",
            { Entry::file("sub/file.txt", "data") });

        LibArchiveArchive archive(archivePath);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QStringList current;
        connect(&archive, &AbstractArchive::currentEntryChanged, this,
                [&current](const QString &entry) { current.append(entry); });
        // The system resolves this step by step: "link" leads to "real", ".." goes back to the
        // base folder, "link" leads to "real" again, and "install" is created there.
        const QString target = base + QStringLiteral("/link/../link/install");
        QVERIFY2(archive.extract(target, 1), qPrintable(archive.errorString()));
        QCOMPARE(readFile(base + QStringLiteral("/real/install/sub/file.txt")), QByteArray("data"));
        // Signals use the target as the caller spelled it, not its resolved form, so receivers can
        // match the paths against the string they passed in.
        QCOMPARE(current.last(), target + QStringLiteral("/sub/file.txt"));
    }

    void targetIsFile()
    {
        const QString archivePath = makeArchive(QStringLiteral("a.tar"), "pax", "",
            { Entry::file("x", "x") });
        LibArchiveArchive archive(archivePath);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        // The archive file itself serves as the target, being a path that surely exists and is not
        // a folder.
        QVERIFY(!archive.extract(archivePath, 1));
        QCOMPARE(archive.errorString(), QStringLiteral("Path \"%1\" exists but is not a directory.")
                 .arg(archivePath));
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::newRow("direct") << false;
        QTest::newRow("queued") << true;
    }

    void cancel()
    {
        QFETCH(bool, queued);
        QList<Entry> entries;
        for (int i = 0; i < 5; ++i)
            entries.append(Entry::file("f" + QByteArray::number(i), "data"));
        const QString archivePath = makeArchive(QStringLiteral("five.tar.xz"), "pax", "xz", entries);

        LibArchiveArchive archive(archivePath);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        // A cancel before the start has no effect on it.
        archive.cancel();
        // Without this the report for the second of five entries could be held back, and the
        // handler would not see the value it waits for.
        LibArchiveArchivePrivate::get(&archive)->progressInterval = 0;
        connect(&archive, &AbstractArchive::completedChanged, this,
                [&archive, queued](quint64 completed) {
            if (completed != 2)
                return;
            // A queued call is delivered through the event queue of this thread, which extract()
            // is keeping busy. The row therefore passes only if extract() handles pending events
            // between entries.
            if (queued)
                QMetaObject::invokeMethod(&archive, "cancel", Qt::QueuedConnection);
            else
                archive.cancel();
        });

        const QString target = freshDir();
        QVERIFY(!archive.extract(target, 5));
        QCOMPARE(archive.errorString(), QStringLiteral("Extract canceled."));
        // The report for an entry comes after it is written, so cancelling at 2 keeps f0 and f1
        // and stops before f2. Finished files are not removed.
        QCOMPARE(treeOf(target), QStringList({ "f0", "f1" }));
        QCOMPARE(LibArchiveArchivePrivate::get(&archive)->data->file.pos(), 0);
    }

    void progress_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<quint64>("total");
        QTest::addColumn<QList<quint64>>("expected");

        QList<quint64> every;
        for (quint64 i = 1; i <= 200; ++i)
            every.append(i);
        // With the interval at 0 the receiver gets the full series from 1 to 200.
        QTest::newRow("every entry") << 0 << quint64(200) << every;
        QTest::newRow("coalesced") << 3600000 << quint64(200) << QList<quint64>{ 1, 200 };
        // The count given is 50 for 200 entries. Reports come for the first entry, on reaching the
        // stated total and at the real end, so the last number done is larger than the total.
        QTest::newRow("count too small") << 3600000 << quint64(50) << QList<quint64>{ 1, 50, 200 };
    }

    // Every entry is reported by name; the count is coalesced so that large
    // archives do not flood receivers in other threads.
    void progress()
    {
        QFETCH(int, interval);
        QFETCH(quint64, total);
        QFETCH(QList<quint64>, expected);

        QList<Entry> entries;
        for (int i = 0; i < 200; ++i)
            entries.append(Entry::file("d/f" + QByteArray::number(i), QByteArray::number(i)));
        const QString archivePath = makeArchive(QStringLiteral("many.tar"), "pax", "", entries);

        LibArchiveArchive archive(archivePath);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        LibArchiveArchivePrivate::get(&archive)->progressInterval = interval;
        QList<quint64> completed;
        int names = 0;
        connect(&archive, &AbstractArchive::completedChanged, this,
                [&completed, total](quint64 done, quint64 reportedTotal) {
            // The total is passed on as given, even when it turns out too small. QCOMPARE returns
            // from the lambda only, so after a mismatch the value is not appended and the
            // comparison after extract() fails too.
            QCOMPARE(reportedTotal, total);
            completed.append(done);
        });
        connect(&archive, &AbstractArchive::currentEntryChanged, this, [&names] { ++names; });

        const QString target = freshDir();
        QVERIFY2(archive.extract(target, total), qPrintable(archive.errorString()));
        QCOMPARE(completed, expected);
        // The target exists already, so it is not reported as created, and neither is the implied
        // folder "d". That leaves one name for each of the 200 files.
        QCOMPARE(names, 200);
        QCOMPARE(readFile(target + QStringLiteral("/d/f199")), QByteArray("199"));
    }

    // Two handlers that want the same file write it one after the other.
    void sameTargetWaitsForFileGuard()
    {
        const QString archivePath = makeArchive(QStringLiteral("one.7z"), "7zip", "",
            { Entry::file("shared.txt", "from archive") });
        const QString target = freshDir();
        const QString shared = target + QStringLiteral("/shared.txt");

        FileGuard *guard = FileGuard::globalObject();
        // The test takes the lock for the exact path that the extraction will write, so the worker
        // has to wait for it.
        QVERIFY(guard->tryLock(shared));

        bool result = false;
        QString error;
        // The archive is created inside the thread that uses it, so the QObject belongs to that
        // thread. result and error are written by the worker and may be read here only once wait()
        // has returned.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            LibArchiveArchive archive(archivePath);
            if (!archive.open(QIODevice::ReadOnly))
                return;
            result = archive.extract(target, 1);
            error = archive.errorString();
        }));
        thread->start();
        // The archive holds one tiny file, so a worker still running after this pause is taken to
        // be waiting for the lock. The missing file confirms that it has not started to write.
        QTest::qWait(300);
        QVERIFY(!thread->isFinished());
        QVERIFY(!QFileInfo::exists(shared));

        guard->release(shared);
        // The time limit turns a lock that is not handed over into a failed check instead of a
        // test that hangs.
        QVERIFY(thread->wait(10000));
        QVERIFY2(result, qPrintable(error));
        QCOMPARE(readFile(shared), QByteArray("from archive"));
    }

    void parallelExtractions()
    {
        QList<Entry> entries;
        for (int i = 0; i < 50; ++i)
            entries.append(Entry::file("common/f" + QByteArray::number(i), ArchiveFixture::content(4096, i)));
        // Both archives carry the same 50 names with the same content, so the expected files do
        // not depend on which thread writes last.
        const QString first = makeArchive(QStringLiteral("p1.tar.gz"), "pax", "gzip", entries);
        const QString second = makeArchive(QStringLiteral("p2.zip"), "zip", "", entries);
        const QString target = freshDir();

        bool results[2] = { false, false };
        const QString archives[2] = { first, second };
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < 2; ++i) {
            // The index is captured by value because the loop changes it while the threads run.
            // The arrays are captured by reference, and each thread writes to its own element.
            threads.emplace_back(QThread::create([&, i] {
                LibArchiveArchive archive(archives[i]);
                results[i] = archive.open(QIODevice::ReadOnly) && archive.extract(target);
            }));
            threads.back()->start();
        }
        for (auto &thread : threads)
            QVERIFY(thread->wait(20000));
        QVERIFY(results[0]);
        QVERIFY(results[1]);
        QCOMPARE(readFile(target + QStringLiteral("/common/f49")), ArchiveFixture::content(4096, 49));
    }
    // The target holds a tool, a registry file and a resource folder that must survive unchanged.
    // The rows reach them by direct name, through links and as the source of a hard link.
    void protectedEntries_data()
    {
        QTest::addColumn<QList<Entry>>("entries");

        QTest::newRow("the tool") << QList<Entry>{ Entry::file("bin/ok", "ok"),
                                                  Entry::file("maintenancetool", "#!/bin/sh\n") };
        QTest::newRow("registry") << QList<Entry>{ Entry::file("components.xml", "<x/>") };
        // The folder is what is registered as protected, so the protection has to cover paths at
        // any depth below it.
        QTest::newRow("below a protected folder")
            << QList<Entry>{ Entry::file("installerResources/a/b.txt", "x") };
        QTest::newRow("protected folder as directory")
            << QList<Entry>{ Entry::directory("installerResources/") };
        // "l" points to "." and so to the target itself, which makes "l/components.xml" the same
        // file as "components.xml". Comparing the name as stored would miss it; the resolved path
        // has to be compared.
        QTest::newRow("through a link to the target")
            << QList<Entry>{ Entry::link("l", "."), Entry::file("l/components.xml", "x") };
        QTest::newRow("through an absolute link")
            << QList<Entry>{ Entry::link("l", "@TARGET@"), Entry::file("l/maintenancetool", "x") };
        QTest::newRow("a link in its place")
            << QList<Entry>{ Entry::link("maintenancetool", "/bin/sh") };
        // The new name "copy" is not protected, but a hard link would share its data with the
        // registry file, and a later write to either name would change both.
        QTest::newRow("hard link to it")
            << QList<Entry>{ Entry::hardLink("copy", "components.xml") };
    }

    // Paths the installation keeps for itself are never written, nor moved.
    void protectedEntries()
    {
        QFETCH(QList<Entry>, entries);

        const QString base = freshDir();
        const QString target = base + QStringLiteral("/target");
        QVERIFY(writeFile(target + QStringLiteral("/maintenancetool"), "tool"));
        QVERIFY(writeFile(target + QStringLiteral("/components.xml"), "registry"));
        QVERIFY(writeFile(target + QStringLiteral("/installerResources/a/b.txt"), "list"));
        for (Entry &entry : entries)
            entry.symlink.replace("@TARGET@", QFile::encodeName(target));
        const QString archivePath = base + QStringLiteral("/package.tar");
        QVERIFY(ArchiveFixture::write(archivePath, "pax", "", entries));

        LibArchiveArchive archive(archivePath);
        // Protected paths are given as full paths below the target, not as names relative to it.
        archive.setProtectedPaths({ target + QStringLiteral("/maintenancetool"),
                                    target + QStringLiteral("/components.xml"),
                                    target + QStringLiteral("/installerResources") });
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QStringList reported;
        connect(&archive, &AbstractArchive::currentEntryChanged, this,
                [&reported](const QString &path) { reported.append(path); });
        QVERIFY(!archive.extract(target, quint64(entries.size())));
        QVERIFY2(archive.errorString().contains(QLatin1String("a file of the installation itself")),
                 qPrintable(archive.errorString()));
        // A refused entry is never reported as written, so nobody records it.
        for (const QString &path : std::as_const(reported)) {
            QVERIFY2(!path.endsWith(QLatin1String("maintenancetool"))
                     && !path.endsWith(QLatin1String("components.xml"))
                     && !path.contains(QLatin1String("installerResources")), qPrintable(path));
        }
        QCOMPARE(readFile(target + QStringLiteral("/maintenancetool")), QByteArray("tool"));
        // Reading the content follows links, so the check above does not show whether a link has
        // taken the place of the file.
        QVERIFY(!QFileInfo(target + QStringLiteral("/maintenancetool")).isSymLink());
        QCOMPARE(readFile(target + QStringLiteral("/components.xml")), QByteArray("registry"));
        QCOMPARE(readFile(target + QStringLiteral("/installerResources/a/b.txt")), QByteArray("list"));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/copy")));
    }

    // The limit is inclusive: an output of exactly 1 MiB passes with a limit of 1 MiB. A limit of
    // 0 switches the check off.
    void extractedSizeBound_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("size");
        QTest::addColumn<quint64>("limit");
        QTest::addColumn<bool>("accepted");

        // Zeros compress to almost nothing: a small archive, a large output.
        QTest::newRow("7z far beyond") << QByteArray("7zip") << 8 * 1024 * 1024 << quint64(1024 * 1024) << false;
        QTest::newRow("zip far beyond") << QByteArray("zip") << 8 * 1024 * 1024 << quint64(1024 * 1024) << false;
        QTest::newRow("just the limit") << QByteArray("7zip") << 1024 * 1024 << quint64(1024 * 1024) << true;
        QTest::newRow("no limit") << QByteArray("zip") << 8 * 1024 * 1024 << quint64(0) << true;
    }

    // An archive whose entries hold more than its package declares stops at
    // the bound, not at a full disk.
    void extractedSizeBound()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, size);
        QFETCH(quint64, limit);
        QFETCH(bool, accepted);

        const QString base = freshDir();
        const QString archivePath = base + QStringLiteral("/bomb.") + QString::fromLatin1(format);
        // The size is split over two entries, so in the row at the limit two files of 512 KiB add
        // up to the permitted 1 MiB.
        QVERIFY(ArchiveFixture::write(archivePath, format.constData(), "",
            { Entry::file("a.bin", QByteArray(size / 2, '\0')), Entry::file("b.bin", QByteArray(size / 2, '\0')) }));
        // Makes sure the data really shrank: for 8 MiB of output the archive has to be below 512
        // KiB. The size of the archive thus says nothing about the size of the output.
        QVERIFY(QFileInfo(archivePath).size() < size / 16);

        LibArchiveArchive archive(archivePath);
        archive.setMaximumExtractedSize(limit);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QString target = base + QStringLiteral("/target");
        QCOMPARE(archive.extract(target, 2), accepted);
        qint64 written = 0;
        for (const QString &path : treeOf(target))
            written += QFileInfo(target + QLatin1Char('/') + path).size();
        if (accepted) {
            QCOMPARE(written, qint64(size));
        } else {
            QVERIFY2(archive.errorString().contains(QLatin1String("more data than its package declares")),
                     qPrintable(archive.errorString()));
            // Part of the output may remain after the refusal, but the bytes on disk must not
            // exceed the limit. Noticing the excess after writing it would be too late.
            QVERIFY2(quint64(written) <= limit, qPrintable(QString::number(written)));
        }
    }

    // One archive makes data/lnk a link to a folder outside, the other writes
    // data/lnk/x..., both at the same time into one target: whoever wins,
    // nothing lands outside. TAVLO_RACE_RUNS=100 for the long series.
    void linkRaceAcrossArchives()
    {
        // An unset or unreadable variable gives 0, and the ?: operator, a compiler extension,
        // turns that into 5. A negative number goes through and is raised to 1 by qMax(), so there
        // is at least one run.
        const int runs = qMax(1, qEnvironmentVariableIntValue("TAVLO_RACE_RUNS") ?: 5);
        const QString base = freshDir();
        const QString outside = base + QStringLiteral("/outside");
        QVERIFY(writeFile(outside + QStringLiteral("/victim"), "original"));

        // The 200 plain files delay the link, so that the other thread is likely to be writing
        // below data/lnk when the link is due.
        QList<Entry> linking;
        for (int i = 0; i < 200; ++i)
            linking.append(Entry::file("a/f" + QByteArray::number(i), "a"));
        linking.append(Entry::link("data/lnk", QFile::encodeName(outside)));
        QList<Entry> writing;
        for (int i = 0; i < 200; ++i)
            writing.append(Entry::file("data/lnk/x" + QByteArray::number(i), "b"));
        const QString first = base + QStringLiteral("/a.tar");
        const QString second = base + QStringLiteral("/b.zip");
        QVERIFY(ArchiveFixture::write(first, "pax", "", linking));
        QVERIFY(ArchiveFixture::write(second, "zip", "", writing));

        int refused = 0;
        for (int run = 0; run < runs; ++run) {
            // Each run needs a new target, because after a run data/lnk already exists as a link
            // or as a folder and there would be nothing left to race for.
            const QString target = base + QStringLiteral("/t") + QString::number(run);
            const QString archives[2] = { first, second };
            bool results[2] = { false, false };
            std::vector<std::unique_ptr<QThread>> threads;
            for (int i = 0; i < 2; ++i) {
                threads.emplace_back(QThread::create([&, i] {
                    LibArchiveArchive archive(archives[i]);
                    results[i] = archive.open(QIODevice::ReadOnly) && archive.extract(target);
                }));
            }
            // The threads are created first and started together here, which keeps the head start
            // of the first one short.
            for (auto &thread : threads)
                thread->start();
            for (auto &thread : threads)
                QVERIFY(thread->wait(30000));
            // Checked before the target is removed, with nothing but the original file permitted
            // outside. The two results are not checked, since a refusal of either archive is a
            // valid outcome.
            QCOMPARE(treeOf(outside), QStringList{ "victim" });
            QCOMPARE(readFile(outside + QStringLiteral("/victim")), QByteArray("original"));
            if (!results[0] || !results[1])
                ++refused;
            QVERIFY(QDir(target).removeRecursively());
        }
        qDebug("%d of %d runs refused one of the archives, none wrote outside", refused, runs);
    }
};

// Runs the tests with a QCoreApplication, which needs no display but still supplies the event
// handling that the queued cancel and qWait() use. The moc file has to be included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_LibArchiveArchive)

#include "tst_libarchivearchive.moc"
