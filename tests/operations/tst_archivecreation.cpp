/*
 * Packs real files with LibArchiveArchive::create() and checks the result from outside: by the
 * leading bytes of the file, by listing it through a second archive object, and by extracting it
 * again. Test cases work in numbered directories below one temporary directory, so no output meets
 * that of an earlier case. The program also serves as its own helper: unreadableInput() starts it
 * again as another user, and main() then packs a single path instead of running the tests.
 */
#include "nobodyaccess.h"
#include "archivefixture.h"
#include "libarchivearchive.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstdio>
#include <unistd.h>

using namespace Tavlo;
using ArchiveFixture::readFile;
using ArchiveFixture::writeFile;

namespace {

// Reads an archive back into a map keyed by path, so the keys come out sorted and a repeated path
// keeps only its last entry. An archive that cannot be opened gives an empty map. The error text
// is also handed over after a successful open, so that a problem met while listing reaches the
// caller.
QMap<QString, ArchiveEntry> listing(const QString &archivePath, QString *error = nullptr)
{
    LibArchiveArchive archive(archivePath);
    QMap<QString, ArchiveEntry> entries;
    if (!archive.open(QIODevice::ReadOnly)) {
        if (error)
            *error = archive.errorString();
        return entries;
    }
    const QList<ArchiveEntry> list = archive.list();
    for (const ArchiveEntry &entry : list)
        entries.insert(entry.path, entry);
    if (error)
        *error = archive.errorString();
    return entries;
}

} // namespace

class tst_ArchiveCreation : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_temp;
    // Raised before use, so the first directory is case1. A slot with data rows runs once for each
    // row and gets a new directory every time.
    int m_counter = 0;

    QString freshDir()
    {
        const QString path = m_temp.path() + QStringLiteral("/case%1").arg(++m_counter);
        QDir().mkpath(path);
        return path;
    }

    // src/pkg with a.txt, .hidden, sub/b.txt and an empty directory.
    QString makePackage(const QString &base)
    {
        const QString pkg = base + QStringLiteral("/src/pkg");
        writeFile(pkg + QStringLiteral("/a.txt"), "alpha");
        writeFile(pkg + QStringLiteral("/.hidden"), "hidden");
        writeFile(pkg + QStringLiteral("/sub/b.txt"), QByteArray(5000, 'b'));
        // Has to be made explicitly, as no file is written into it. Together with pkg itself, sub
        // and the four files this makes seven entries, the number other tests count on.
        QDir().mkpath(pkg + QStringLiteral("/emptydir"));
        writeFile(pkg + QStringLiteral("/empty.txt"), QByteArray());
        return pkg;
    }

private slots:
    void initTestCase()
    {
        // When this fails, Qt Test runs none of the test functions, so they can rely on the
        // directory.
        QVERIFY(m_temp.isValid());
    }

    void formatFollowsFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<int>("magicOffset");

        // A tar file has its mark inside the first header block, at offset 257; the other formats
        // begin with theirs.
        QTest::newRow("tar") << "out.tar" << QByteArray("ustar") << 257;
        QTest::newRow("tar.gz") << "out.tar.gz" << QByteArray("\x1f\x8b") << 0;
        QTest::newRow("tar.bz2") << "out.tar.bz2" << QByteArray("BZh") << 0;
        // The literal is split because the hex escape would otherwise take in the 7 that follows.
        // The length is given because the mark ends in a zero byte, at which a plain C string
        // would stop.
        QTest::newRow("tar.xz") << "out.tar.xz" << QByteArray("\xfd" "7zXZ\0", 6) << 0;
        QTest::newRow("zip") << "out.zip" << QByteArray("PK\x03\x04") << 0;
        QTest::newRow("7z") << "out.7z" << QByteArray("7z\xbc\xaf\x27\x1c") << 0;
        // Covers two things at once: this suffix selects the 7z format, and the case of its
        // letters does not matter.
        QTest::newRow("vmpk is 7z") << "out.VMPK" << QByteArray("7z\xbc\xaf\x27\x1c") << 0;
    }

    // The kind follows the name; the names are relative to the listed path's
    // parent and every file comes back with its exact content.
    void formatFollowsFileName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, magic);
        QFETCH(int, magicOffset);

        const QString base = freshDir();
        const QString pkg = makePackage(base);
        const QString archivePath = base + QLatin1Char('/') + name;

        LibArchiveArchive archive(archivePath);
        QVERIFY2(archive.create({ pkg }), qPrintable(archive.errorString()));
        // Reads no more than needed: for tar 257 + 5 = 262 bytes, of which the first 257 are then
        // dropped.
        QCOMPARE(readFile(archivePath, magicOffset + magic.size()).mid(magicOffset), magic);

        QString error;
        const QMap<QString, ArchiveEntry> entries = listing(archivePath, &error);
        QVERIFY2(!entries.isEmpty(), qPrintable(error));
        QStringList names = entries.keys();
        for (QString &entryName : names) {
            // Directories may be listed with a closing slash; without it one expected list serves
            // all the formats.
            if (entryName.endsWith(QLatin1Char('/')))
                entryName.chop(1);
        }
        // The map sorted the names with their slashes, and cutting those can change the order:
        // "a-b" sorts before "a/" but after "a".
        names.sort();
        QCOMPARE(names, QStringList({ "pkg", "pkg/.hidden", "pkg/a.txt", "pkg/empty.txt",
                                      "pkg/emptydir", "pkg/sub", "pkg/sub/b.txt" }));
        QCOMPARE(entries.value(QStringLiteral("pkg/sub/b.txt")).uncompressedSize, quint64(5000));

        // A new object reads the file, so the check rests on what was written and not on state
        // left in the writer.
        LibArchiveArchive reader(archivePath);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        const QString target = base + QStringLiteral("/extracted");
        QVERIFY2(reader.extract(target), qPrintable(reader.errorString()));
        QCOMPARE(readFile(target + QStringLiteral("/pkg/sub/b.txt")), QByteArray(5000, 'b'));
        QCOMPARE(readFile(target + QStringLiteral("/pkg/.hidden")), QByteArray("hidden"));
        QCOMPARE(QFileInfo(target + QStringLiteral("/pkg/empty.txt")).size(), 0);
        QVERIFY(QFileInfo(target + QStringLiteral("/pkg/emptydir")).isDir());
    }

    void globInLastComponent()
    {
        const QString base = freshDir();
        const QString src = base + QStringLiteral("/src");
        QVERIFY(writeFile(src + QStringLiteral("/one.txt"), "1"));
        QVERIFY(writeFile(src + QStringLiteral("/.two.txt"), "2"));
        QVERIFY(writeFile(src + QStringLiteral("/THREE.TXT"), "3"));
        QVERIFY(writeFile(src + QStringLiteral("/other.dat"), "x"));
        QVERIFY(writeFile(src + QStringLiteral("/dir.txt/inner"), "in"));

        const QString archivePath = base + QStringLiteral("/out.zip");
        LibArchiveArchive archive(archivePath);
        // The first pattern takes in the hidden file, the upper-case suffix and the directory
        // dir.txt with its contents. The second matches nothing, which must not fail the creation
        // as long as the archive can be made from the rest.
        QVERIFY2(archive.create({ src + QStringLiteral("/*.txt"), src + QStringLiteral("/*.none") }),
                 qPrintable(archive.errorString()));
        QStringList names = listing(archivePath).keys();
        names.sort();
        // Names are relative to the directory holding the matches, hence no "src/" in front. The
        // closing slash of the directory is kept here.
        QCOMPARE(names, QStringList({ ".two.txt", "THREE.TXT", "dir.txt/", "dir.txt/inner",
                                      "one.txt" }));
    }

    void globInDirectoryPart()
    {
        const QString base = freshDir();
        const QString archivePath = base + QStringLiteral("/out.tar");
        // The src directory is never created, so the expected error must come from the form of the
        // pattern and not from a search that found nothing.
        const QString pattern = base + QStringLiteral("/src/*/x.txt");
        LibArchiveArchive archive(archivePath);
        QVERIFY(!archive.create({ pattern }));
        QCOMPARE(archive.errorString(), QStringLiteral("Invalid argument \"%1\": glob patterns are "
                 "not supported between directory paths.").arg(pattern));
        // The refusal has to come before the output is opened, so that a bad argument leaves no
        // file behind.
        QVERIFY(!QFileInfo::exists(archivePath));
    }

    void compressionLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<char>("extraFlags");
        // The gzip header records the strongest and the fastest levels.
        QTest::newRow("Normal") << int(AbstractArchive::Normal) << char(0);
        // The flags are 2 for the strongest level, 4 for the fastest and 0 for those between.
        QTest::newRow("Ultra") << int(AbstractArchive::Ultra) << char(2);
        QTest::newRow("Fastest") << int(AbstractArchive::Fastest) << char(4);
    }

    void compressionLevel()
    {
        QFETCH(int, level);
        QFETCH(char, extraFlags);

        const QString base = freshDir();
        const QString pkg = makePackage(base);
        const QString archivePath = base + QStringLiteral("/out.tar.gz");
        LibArchiveArchive archive(archivePath);
        archive.setCompressionLevel(AbstractArchive::CompressionLevel(level));
        // A level that the writer refuses gives only a warning while create() still succeeds, so
        // any warning is turned into a failure here. This must be set before create() runs.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QVERIFY2(archive.create({ pkg }), qPrintable(archive.errorString()));
        // Byte 8 of the fixed ten-byte gzip header holds the extra flags.
        QCOMPARE(readFile(archivePath, 10).at(8), extraFlags);
    }

    void refusedCompressionLevelIsOnlyLogged()
    {
        const QString base = freshDir();
        const QString pkg = makePackage(base);
        const QString archivePath = base + QStringLiteral("/plain.tar");
        LibArchiveArchive archive(archivePath);
        archive.setCompressionLevel(AbstractArchive::Ultra);
        // Plain tar has no compression to set a level for. The expected message must be announced
        // before create(), and the test also fails if it never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
            QStringLiteral("^Could not set option \"compression-level=9\" for archive \".*plain.tar\" : ")));
        QVERIFY2(archive.create({ pkg }), qPrintable(archive.errorString()));
        QCOMPARE(listing(archivePath).size(), 7);
    }

    void symbolicLinksAreStoredAsLinks()
    {
        const QString base = freshDir();
        const QString pkg = base + QStringLiteral("/pkg");
        QVERIFY(writeFile(pkg + QStringLiteral("/lib.so.1"), QByteArray(3000, 'l')));
        // The link target is relative, so the link keeps working when the directory is unpacked
        // elsewhere.
        QVERIFY(QFile::link(QStringLiteral("lib.so.1"), pkg + QStringLiteral("/lib.so")));

        const QString archivePath = base + QStringLiteral("/links.zip");
        LibArchiveArchive archive(archivePath);
        QVERIFY2(archive.create({ pkg }), qPrintable(archive.errorString()));
        const QMap<QString, ArchiveEntry> entries = listing(archivePath);
        QVERIFY(entries.value(QStringLiteral("pkg/lib.so")).isSymbolicLink);

        LibArchiveArchive reader(archivePath);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        const QString target = base + QStringLiteral("/out");
        QVERIFY2(reader.extract(target), qPrintable(reader.errorString()));
        // symLinkTarget() returns an absolute path, resolved from where the link lies. "lib.so.1"
        // therefore has to lead into the extracted directory; a link stored with an absolute path
        // would still lead to the source.
        QCOMPARE(QFileInfo(target + QStringLiteral("/pkg/lib.so")).symLinkTarget(),
                 target + QStringLiteral("/pkg/lib.so.1"));
    }

    void inputErrors_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        // @BASE@ stands for the case directory, which is known only once the test runs. The
        // expected texts stop after the colon because the system's own reason follows.
        QTest::newRow("output folder missing") << "missing/out.tar" << "src"
            << "Cannot open file \"@BASE@/missing/out.tar\" for writing: ";
        QTest::newRow("input missing") << "out.tar" << "nothing-here"
            << "Cannot read entry header: @BASE@/nothing-here: ";
    }

    void inputErrors()
    {
        QFETCH(QString, output);
        QFETCH(QString, input);
        QFETCH(QString, expected);

        const QString base = freshDir();
        QVERIFY(writeFile(base + QStringLiteral("/src/f"), "f"));
        LibArchiveArchive archive(base + QLatin1Char('/') + output);
        QVERIFY(!archive.create({ base + QLatin1Char('/') + input }));
        expected.replace(QStringLiteral("@BASE@"), base);
        QVERIFY2(archive.errorString().startsWith(expected), qPrintable(archive.errorString()));
    }

    // Run as an unprivileged user: a file that cannot be read fails the
    // creation (the disk reader opens it already for its header).
    void unreadableInput()
    {
        // Root can read files whatever their mode, so the check needs a process without that
        // right, and only root can switch to another user.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty() || ::geteuid() != 0)
            QSKIP("needs root and setpriv to run the subject as nobody");
        if (const QString why = TestSupport::nobodyCannotStart(); !why.isEmpty())
            QSKIP(qPrintable(why));

        const QString base = freshDir();
        const QString input = base + QStringLiteral("/secret.txt");
        QVERIFY(writeFile(input, "secret"));
        // Leaves write permission for the owner and read permission for nobody.
        QVERIFY(QFile::setPermissions(input, QFileDevice::WriteOwner));
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
        // QTemporaryDir gives access to its owner alone. The other user must pass through this
        // directory and create the archive in the one below it, so both are opened.
        QVERIFY(QFile::setPermissions(m_temp.path(), open));
        QVERIFY(QFile::setPermissions(base, open));

        QProcess helper;
        helper.start(setpriv, { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                                QStringLiteral("--create-helper"), base + QStringLiteral("/out.tar"),
                                input });
        QVERIFY(helper.waitForFinished(20000));
        // The helper returns 1 when create() fails; its message, checked next, tells that the
        // unreadable file was the cause.
        QCOMPARE(helper.exitCode(), 1);
        const QString error = QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
        QVERIFY2(error.startsWith(QLatin1String("Cannot read entry header: "))
                     && error.contains(input) && error.contains(QLatin1String("Permission denied")),
                 qPrintable(error + QString::fromUtf8(helper.readAllStandardError())));
    }

    void fullDisk_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("small, fails when closing") << 100;
        QTest::newRow("large, fails while writing") << 4 * 1024 * 1024;
    }

    // A full disk fails with the writer's text instead of reporting success.
    void fullDisk()
    {
        QFETCH(int, size);
        if (!QFileInfo(QStringLiteral("/dev/full")).exists())
            QSKIP("/dev/full is not available");

        const QString base = freshDir();
        const QString input = base + QStringLiteral("/data.bin");
        QByteArray data(size, Qt::Uninitialized);
        // Fills the data with a repeatable pattern: byte 1 is 7919 >> 3 = 989, cut to 221, and
        // byte 2 is 1979, cut to 187. The arithmetic is unsigned because for 4 MiB the product
        // passes 32 bits and has to wrap in a defined way.
        for (int i = 0; i < size; ++i)
            data[i] = char((quint32(i) * 7919u) >> 3);
        QVERIFY(writeFile(input, data));
        const QString archivePath = base + QStringLiteral("/full.tar");
        // The link gives the device a name ending in .tar, which is what selects the format, while
        // the data written goes to /dev/full, where writes fail for lack of space.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), archivePath));

        LibArchiveArchive archive(archivePath);
        QVERIFY(!archive.create({ input }));
        QVERIFY2(archive.errorString().contains(QLatin1String("No space left on device")),
                 qPrintable(archive.errorString()));
    }
};

// "--create-helper <archive> <path>" packs one path and prints the error.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Four arguments are the program, the switch, the archive and the path. The helper mode is
    // settled before Qt Test sees the command line, since it would not know the switch.
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--create-helper")) {
        LibArchiveArchive archive(arguments.at(2));
        const bool created = archive.create({ arguments.at(3) });
        // The text goes to standard output, where the parent process reads it apart from any log
        // lines on standard error.
        std::printf("%s\n", qPrintable(archive.errorString()));
        return created ? 0 : 1;
    }
    tst_ArchiveCreation test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_archivecreation.moc"
