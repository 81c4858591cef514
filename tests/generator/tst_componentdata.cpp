/*
 * Runs copyComponentData on small package trees and inspects the archives, checksum files and
 * package records it leaves. The function turns each package's data directory into files under
 * <output>/<name>/, whose names start with the version, and lists them in the package's
 * copiedFiles. Packages that arrive with copiedFiles already filled are copied instead of packed.
 * Results are checked against bsdtar and sha1sum, so a mistake shared by the writer and its own
 * reader would still be noticed.
 */
#include "componentdata.h"

#include "errors.h"
#include "generatorfixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <unistd.h>

using namespace GeneratorFixture;
using namespace TavloTools;
using Tavlo::AbstractArchive;

namespace {

PackageInfo package(const QString &name, const QString &version)
{
    PackageInfo info;
    info.name = name;
    info.version = version;
    return info;
}

// Returns empty bytes for a file that cannot be opened, so callers compare against content that is
// known not to be empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A real 7z archive, written by bsdtar.
bool write7z(const QString &archive, const QString &directory, const QString &entry)
{
    // The -C option makes bsdtar change to the directory first, so the entry is stored under its
    // short name and not with the path of the temporary directory.
    return run(QStringLiteral("bsdtar"), { QStringLiteral("--format"), QStringLiteral("7zip"),
                                            QStringLiteral("-cf"), archive, QStringLiteral("-C"),
                                            directory, entry });
}

} // namespace

class tst_ComponentData : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the filter holds for all of them.
    void initTestCase() { quietInit(); }

    // Covers the three ways a data entry is treated: a subdirectory becomes an archive of its own,
    // an existing archive is taken over as it is, and everything else goes together into the
    // content archive.
    void dataDirectoryLayout()
    {
        QTemporaryDir dir;
        const QString packages = dir.filePath(QStringLiteral("packages"));
        const QString repository = dir.filePath(QStringLiteral("repository"));
        const QString data = packages + QStringLiteral("/p/data");
        QVERIFY(writeFile(data + QStringLiteral("/bin/tool"), "binary"));
        QVERIFY(writeFile(data + QStringLiteral("/readme.txt"), "read me"));
        QVERIFY(writeFile(data + QStringLiteral("/.hidden"), "hidden"));
        // The link points at nothing, so it can only be packed as a link; following it would find
        // no file.
        QVERIFY(::symlink("nowhere", QFile::encodeName(data + QStringLiteral("/link")).constData()) == 0);
        QVERIFY(writeFile(dir.filePath(QStringLiteral("staging/inner.txt")), "inner"));
        QVERIFY(write7z(data + QStringLiteral("/extra.7z"), dir.filePath(QStringLiteral("staging")),
                        QStringLiteral("inner.txt")));

        PackageInfoVector infos = { package(QStringLiteral("p"), QStringLiteral("1.0")) };
        // Asks for the checksum of the content archive in contentSha1. samePackageInTwoDirectories
        // leaves the flag alone and expects that field to stay empty.
        infos[0].createContentSha1Node = true;
        copyComponentData({ packages }, repository, &infos, QStringLiteral("7z"), AbstractArchive::Normal);

        // A prefix and not a directory: version and archive name are joined without a separator,
        // so bin becomes p/1.0bin.7z.
        const QString target = repository + QStringLiteral("/p/1.0");
        const QStringList archives = { target + QStringLiteral("bin.7z"), target + QStringLiteral("extra.7z"),
                                       target + QStringLiteral("content.7z") };
        QStringList expected;
        for (const QString &archive : archives)
            expected << archive << archive + QStringLiteral(".sha1");
        // The order counts too: each archive is followed by its checksum file, and the content
        // archive comes last.
        QCOMPARE(infos.at(0).copiedFiles, expected);

        // The subdirectory itself is part of the archive, so unpacking recreates bin/ and does not
        // spill the tool into the target.
        QCOMPARE(archiveEntries(archives.at(0)), QStringList({ QStringLiteral("bin/"), QStringLiteral("bin/tool") }));
        // Equal bytes show that the archive was copied and not packed a second time or wrapped in
        // another one.
        QCOMPARE(readAll(archives.at(1)), readAll(data + QStringLiteral("/extra.7z")));
        // Hidden files and links belong to the loose files.
        QCOMPARE(archiveEntries(archives.at(2)), QStringList({ QStringLiteral(".hidden"),
            QStringLiteral("link"), QStringLiteral("readme.txt") }));
        for (const QString &archive : archives) {
            const QByteArray checksum = readAll(archive + QStringLiteral(".sha1"));
            // The file holds the bare 40 lowercase hex digits, without the file name that sha1sum
            // prints after them.
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(QString::fromLatin1(checksum))
                         .hasMatch(), checksum.constData());
            QCOMPARE(checksum, sha1sum(archive));
        }
        QCOMPARE(infos.at(0).contentSha1, QString::fromLatin1(sha1sum(archives.at(2))));
    }

    // The packages directory does not even exist here. The component still gets its directory in
    // the output, left empty, and no error is raised.
    void packageWithoutData()
    {
        QTemporaryDir dir;
        PackageInfoVector infos = { package(QStringLiteral("empty"), QStringLiteral("1")) };
        copyComponentData({ dir.filePath(QStringLiteral("packages")) }, dir.path(), &infos,
                          QStringLiteral("7z"), AbstractArchive::Normal);
        QVERIFY(infos.at(0).copiedFiles.isEmpty());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("empty"))).isDir());
        QVERIFY(QDir(dir.filePath(QStringLiteral("empty"))).isEmpty(QDir::AllEntries | QDir::Hidden
                                                                    | QDir::NoDotAndDotDot));
    }

    // Data of one package spread over two directories is merged. Subdirectories keep their own
    // archives, in the order of the package directories, while the loose files of both end up in a
    // single content archive written last.
    void samePackageInTwoDirectories()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first"));
        const QString second = dir.filePath(QStringLiteral("second"));
        QVERIFY(writeFile(first + QStringLiteral("/p/data/a.txt"), "a"));
        QVERIFY(writeFile(first + QStringLiteral("/p/data/x/1"), "1"));
        QVERIFY(writeFile(second + QStringLiteral("/p/data/b.txt"), "b"));
        QVERIFY(writeFile(second + QStringLiteral("/p/data/y/2"), "2"));

        PackageInfoVector infos = { package(QStringLiteral("p"), QStringLiteral("2")) };
        copyComponentData({ first, second }, dir.path(), &infos, QStringLiteral("7z"),
                          AbstractArchive::Fastest);
        const QString target = dir.filePath(QStringLiteral("p/2"));
        QCOMPARE(infos.at(0).copiedFiles, QStringList({ target + QStringLiteral("x.7z"),
            target + QStringLiteral("x.7z.sha1"), target + QStringLiteral("y.7z"),
            target + QStringLiteral("y.7z.sha1"), target + QStringLiteral("content.7z"),
            target + QStringLiteral("content.7z.sha1") }));
        QCOMPARE(archiveEntries(target + QStringLiteral("content.7z")),
                 QStringList({ QStringLiteral("a.txt"), QStringLiteral("b.txt") }));
        QVERIFY(infos.at(0).contentSha1.isEmpty());
    }

    // A package with copiedFiles set needs no package directories, which is why the first argument
    // is empty. The files go to <output>/r/ under their own names.
    void repositoryPackageIsCopied()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source/r/1.0content.7z"));
        QVERIFY(writeFile(source, "archive bytes"));
        QVERIFY(writeFile(source + QStringLiteral(".sha1"), "checksum"));
        PackageInfoVector infos = { package(QStringLiteral("r"), QStringLiteral("1.0")) };
        infos[0].copiedFiles = { source, source + QStringLiteral(".sha1") };
        // Taken before the call, which gets a pointer to the records and could change them. The
        // list has to go on naming the sources, not the copies.
        const QStringList copied = infos.at(0).copiedFiles;

        const QString output = dir.filePath(QStringLiteral("out"));
        copyComponentData({}, output, &infos, QStringLiteral("7z"), AbstractArchive::Normal);
        QCOMPARE(infos.at(0).copiedFiles, copied);
        QCOMPARE(readAll(output + QStringLiteral("/r/1.0content.7z")), QByteArray("archive bytes"));
        QCOMPARE(readAll(output + QStringLiteral("/r/1.0content.7z.sha1")), QByteArray("checksum"));
    }

    // The kind selects what errors() prepares on disk; the suffix is the archive format asked for.
    void errors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("suffix");
        // %1: the output, %2: the test's directory; a message ending in ": "
        // is followed by the archive layer's reason.
        QTest::addColumn<QString>("message");

        QTest::newRow("copied file exists") << "exists" << "7z"
            << "Cannot copy file \"%2/source/1.0content.7z\" to \"%1/r/1.0content.7z\": Destination file exists";
        // The message quotes the signature of createArchive, so a change to its parameters or
        // return type has to be made here as well.
        QTest::newRow("unsupported suffix") << "data" << "7q"
            << "Could not create handler object for archive \"%1/r/1.0bin.7q\": \"void "
               "TavloTools::createArchive(const QString&, const QStringList&, Compression)\".";
        QTest::newRow("target directory is a file") << "file" << "7z"
            << "Cannot create repository directory for component \"r\".";
        QTest::newRow("archive cannot be written") << "blocked" << "7z"
            << "Could not create archive \"%1/r/1.0bin.7z\": ";
        QTest::newRow("subdirectory in both") << "twice" << "7z"
            << "Cannot create archive \"%1/r/1.0bin.7z\": another data entry of component \"r\" has the same name.";
        // A subdirectory called content would need the very name reserved for the loose files,
        // 1.0content.7z, so it clashes as soon as a package has both.
        QTest::newRow("subdirectory content") << "content" << "7z"
            << "Cannot create archive \"%1/r/1.0content.7z\": another data entry of component \"r\" has the same name.";
    }

    void errors()
    {
        QFETCH(QString, kind);
        QFETCH(QString, suffix);
        QFETCH(QString, message);

        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first"));
        const QString second = dir.filePath(QStringLiteral("second"));
        const QString output = dir.filePath(QStringLiteral("out"));
        PackageInfoVector infos = { package(QStringLiteral("r"), QStringLiteral("1.0")) };
        if (kind == QLatin1String("exists")) {
            const QString source = dir.filePath(QStringLiteral("source/1.0content.7z"));
            QVERIFY(writeFile(source, "new"));
            QVERIFY(writeFile(output + QStringLiteral("/r/1.0content.7z"), "old"));
            infos[0].copiedFiles = { source };
        } else {
            // The other kinds all start from this one tool, which would become 1.0bin.7z. The
            // second directory is passed in each case but exists only for "twice".
            QVERIFY(writeFile(first + QStringLiteral("/r/data/bin/tool"), "1"));
        }
        if (kind == QLatin1String("file"))
            QVERIFY(writeFile(output + QStringLiteral("/r"), "in the way"));
        // A directory under the archive's own name keeps the file from being opened for writing.
        if (kind == QLatin1String("blocked"))
            QVERIFY(QDir().mkpath(output + QStringLiteral("/r/1.0bin.7z")));
        if (kind == QLatin1String("twice"))
            QVERIFY(writeFile(second + QStringLiteral("/r/data/bin/other"), "2"));
        if (kind == QLatin1String("content")) {
            QVERIFY(writeFile(first + QStringLiteral("/r/data/content/file"), "3"));
            QVERIFY(writeFile(first + QStringLiteral("/r/data/loose.txt"), "4"));
        }

        try {
            copyComponentData({ first, second }, output, &infos, suffix, AbstractArchive::Fastest);
            QFAIL("no error");
        } catch (const Tavlo::Error &error) {
            // Plain replacement suits rows that use only one of the two markers; arg() would warn
            // about an argument without a place. For "blocked" the result is the output path
            // followed by /r/1.0bin.7z, still ending in a colon and a space.
            const QString expected = QString(message).replace(QLatin1String("%1"), output)
                                         .replace(QLatin1String("%2"), dir.path());
            if (expected.endsWith(QLatin1String(": ")))
                QVERIFY2(error.message().startsWith(expected), qPrintable(error.message()));
            else
                QCOMPARE(error.message(), expected);
        }
        // The failed copy must leave the earlier file as it was.
        if (kind == QLatin1String("exists"))
            QCOMPARE(readAll(output + QStringLiteral("/r/1.0content.7z")), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(tst_ComponentData)

#include "tst_componentdata.moc"
