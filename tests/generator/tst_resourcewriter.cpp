/*
 * Tests the TavloTools resource functions by building file trees in temporary directories and
 * checking the project lists, project text and binary resource files made from them. Two of the
 * tests also run Qt's own rcc on the same input and require equal output, byte for byte. Another
 * mounts a compiled file through QResource and reads it back, and the last feeds in bad projects
 * and bad output paths. Checks that need no rcc come first in each test, so they still run where
 * the tool is not installed.
 */
#include "resourcewriter.h"

#include "generatorfixture.h"

#include <QtCore/QDirIterator>
#include <QtCore/QResource>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace GeneratorFixture;

namespace {

// The tests that compare with rcc skip their remaining checks when nothing exists at this path.
const QString scRcc = QStringLiteral("/usr/lib/qt6/libexec/rcc");

// Relative path -> content; a trailing "/" makes a directory, "->" a link.
using Tree = QList<QPair<QString, QByteArray>>;

// Creates the entries in list order and stops at the first failure, leaving the earlier ones on
// disk.
bool writeTree(const QString &root, const Tree &tree)
{
    for (const auto &entry : tree) {
        const QString path = root + QLatin1Char('/') + entry.first;
        if (entry.first.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path))
                return false;
        } else if (entry.second.startsWith("->")) {
            // The target is passed on without the "->" and stays relative, so it resolves from the
            // link's own directory: "->z" for "link" points to z beside it.
            QDir().mkpath(QFileInfo(path).path());
            if (!QFile::link(QString::fromUtf8(entry.second.mid(2)), path))
                return false;
        } else if (!writeFile(path, entry.second)) {
            return false;
        }
    }
    return true;
}

// Mixes upper and lower case, nesting, an empty file, an empty directory, hidden names, links to a
// file and to a directory, a space and a non-ASCII letter. projectListsWhatTheToolLists_data()
// spells out the list expected from this tree, so change both together.
Tree mixedTree()
{
    return { { QStringLiteral("z"), "1" }, { QStringLiteral("B.txt"), "2" },
             { QStringLiteral("b/x/f"), "3" }, { QStringLiteral("a/f2"), "4" },
             { QStringLiteral("C/g"), "5" }, { QStringLiteral("b/h"), "6" },
             { QStringLiteral("empty"), "" }, { QStringLiteral("emptydir/"), "" },
             { QStringLiteral(".hidden"), "h" }, { QStringLiteral(".hiddendir/f"), "h" },
             { QStringLiteral("link"), "->z" }, { QStringLiteral("dirlink"), "->b" },
             { QStringLiteral("sp ace/ü.txt"), "unicode" } };
}

// Enough names in one directory to make the children's table grow and collide.
Tree wideTree()
{
    Tree tree;
    for (int i = 0; i < 300; ++i) {
        // Spreads the files over d0 to d6, about 43 in each, with contents of differing length.
        // For i = 15 this gives d1/file15.xml holding "15" three times, since 15 % 13 + 1 is 3.
        tree.append({ QStringLiteral("d%1/file%2.xml").arg(i % 7).arg(i),
                      QByteArray::number(i).repeated(i % 13 + 1) });
    }
    return tree;
}

// Returns true only if rcc started, ended normally within 60 seconds and exited with 0. What it
// wrote to standard error is handed back in either case, for the failure message.
bool runRcc(const QString &workingDirectory, const QStringList &arguments, QByteArray *error)
{
    QProcess rcc;
    rcc.setWorkingDirectory(workingDirectory);
    rcc.start(scRcc, arguments);
    const bool ok = rcc.waitForFinished(60000) && rcc.exitStatus() == QProcess::NormalExit
        && rcc.exitCode() == 0;
    *error = rcc.readAllStandardError();
    return ok;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_ResourceWriter : public QObject
{
    Q_OBJECT

private slots:
    void projectListsWhatTheToolLists_data()
    {
        QTest::addColumn<Tree>("tree");
        QTest::addColumn<QStringList>("expected");
        // The order ignores case: directory b comes before B.txt, and C follows both. Hidden
        // names, both links and the empty directory are absent, while the empty file is listed.
        QTest::newRow("mixed") << mixedTree()
            << QStringList { "./a/f2", "./b/h", "./b/x/f", "./B.txt", "./C/g", "./empty",
                             "./sp ace/ü.txt", "./z" };
        QTest::newRow("empty") << Tree() << QStringList();
    }

    void projectListsWhatTheToolLists()
    {
        QFETCH(Tree, tree);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        // The tree gets its own subdirectory, so that theirs.qrc, written beside it, cannot become
        // part of the listing.
        const QString root = dir.filePath(QStringLiteral("root"));
        QVERIFY(QDir().mkpath(root));
        QVERIFY(writeTree(root, tree));
        QCOMPARE(TavloTools::resourceProjectFiles(root), expected);

        if (!QFileInfo::exists(scRcc))
            QSKIP("Qt's resource compiler is not installed");
        QByteArray error;
        // With --project rcc lists its working directory, which is why it is started in root.
        QVERIFY2(runRcc(root, { QStringLiteral("--project"), QStringLiteral("-o"),
                                dir.filePath(QStringLiteral("theirs.qrc")) }, &error),
                 error.constData());
        QCOMPARE(TavloTools::resourceProjectText(expected),
                 readAll(dir.filePath(QStringLiteral("theirs.qrc"))));
    }

    // Both compile the same project file; rcc stores file times, so both read
    // the same files.
    void equalsTheToolsOutput_data()
    {
        QTest::addColumn<Tree>("tree");
        QTest::addColumn<QByteArray>("project"); // empty: the directory's project
        QTest::newRow("mixed") << mixedTree() << QByteArray();
        QTest::newRow("wide") << wideTree() << QByteArray();
        QTest::newRow("nothing") << Tree() << QByteArray();
        // The last entry climbs out and back in through "../root/a.txt", so it depends on
        // equalsTheToolsOutput() naming its tree directory "root".
        QTest::newRow("prefix, alias, lang, empty, directory")
            << Tree { { QStringLiteral("a.txt"), "A" }, { QStringLiteral("de.txt"), "D" },
                      { QStringLiteral("dir/one"), "1" }, { QStringLiteral("dir/sub/two"), "2" },
                      { QStringLiteral("dir/.hid"), "h" } }
            << QByteArray("<RCC>\n"
                          "<qresource prefix=\"/p/q\"><file>a.txt</file>"
                          "<file alias=\"x/y.txt\">a.txt</file><file empty=\"true\">de.txt</file></qresource>\n"
                          "<qresource prefix=\"p\" lang=\"de\"><file alias=\"a.txt\">de.txt</file></qresource>\n"
                          "<qresource lang=\"fr_CA\"><file alias=\"q\">a.txt</file></qresource>\n"
                          "<qresource><file>dir</file><file alias=\"up\">../root/a.txt</file></qresource>\n"
                          "</RCC>\n");
    }

    void equalsTheToolsOutput()
    {
        QFETCH(Tree, tree);
        QFETCH(QByteArray, project);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("root"));
        QVERIFY(QDir().mkpath(root));
        QVERIFY(writeTree(root, tree));
        // The project sits inside the tree because its file names are relative to its own
        // location.
        const QString qrc = root + QLatin1String("/project.qrc");
        if (project.isEmpty()) {
            QString error;
            QVERIFY2(TavloTools::writeResourceProject(root, qrc, &error), qPrintable(error));
        } else {
            QVERIFY(writeFile(qrc, project));
        }
        QString error;
        const QString ours = dir.filePath(QStringLiteral("ours.rcc"));
        QVERIFY2(TavloTools::compileResourceProject(qrc, ours, &error), qPrintable(error));
        const QByteArray bytes = readAll(ours);
        // The explicit length is needed because the literal contains zero bytes, at which the
        // length would otherwise be cut.
        QCOMPARE(bytes.left(8), QByteArray("qres\0\0\0\3", 8));
        QCOMPARE(bytes.mid(20, 4), QByteArray(4, '\0')); // flags

        if (!QFileInfo::exists(scRcc))
            QSKIP("Qt's resource compiler is not installed");
        QByteArray rccError;
        const QString theirs = dir.filePath(QStringLiteral("theirs.rcc"));
        QVERIFY2(runRcc(root, { QStringLiteral("--binary"), QStringLiteral("--no-compress"),
                                QStringLiteral("-o"), theirs, qrc }, &rccError),
                 rccError.constData());
        // Comparing sizes first makes a mismatch report two numbers; the content check after it
        // only reports that the bytes differ.
        QCOMPARE(bytes.size(), readAll(theirs).size());
        QVERIFY(bytes == readAll(theirs));
    }

    void servesEveryFile()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("root"));
        QVERIFY(QDir().mkpath(root));
        Tree tree = wideTree() + mixedTree();
        // The different ending would reveal a large file that was cut short.
        tree.append({ QStringLiteral("big.bin"), QByteArray(300000, 'x') + "end" });
        QVERIFY(writeTree(root, tree));
        const QString output = dir.filePath(QStringLiteral("out.rcc"));
        QString error;
        QVERIFY2(TavloTools::compileResourceDirectory(root, output, &error), qPrintable(error));
        // No project file lands in the directory.
        QVERIFY(!QFileInfo::exists(root + QLatin1String("/project.qrc")));

        const QString mount = QStringLiteral("/served");
        QVERIFY(QResource::registerResource(output, mount));
        int files = 0;
        for (const QString &relative : TavloTools::resourceProjectFiles(root)) {
            // Drops the leading "./", so "./a/f2" is opened as ":/served/a/f2".
            const QString name = relative.mid(2);
            QFile served(QLatin1Char(':') + mount + QLatin1Char('/') + name);
            QVERIFY2(served.open(QIODevice::ReadOnly), qPrintable(name));
            QCOMPARE(served.readAll(), readAll(root + QLatin1Char('/') + name));
            ++files;
        }
        // Guards against a short or empty listing, with which the loop would pass without testing
        // much. The trees give 300 + 8 files, and big.bin makes 309.
        QVERIFY(files > 300);
        QVERIFY(!QFileInfo::exists(QLatin1Char(':') + mount + QLatin1String("/.hidden")));
        QVERIFY(!QFileInfo::exists(QLatin1Char(':') + mount + QLatin1String("/link")));
        // Registration is global to the process, and undoing it takes the same file and mount
        // point. It succeeds only when nothing still uses the resource; each served file was
        // closed at the end of its loop pass.
        QVERIFY(QResource::unregisterResource(output, mount));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("project");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        const QString good = QStringLiteral("out.rcc");
        QTest::newRow("not xml") << QByteArray("<RCC><qresource>") << good
                                 << QStringLiteral("Error in ");
        QTest::newRow("wrong root") << QByteArray("<X/>") << good << QStringLiteral("no <RCC> tag");
        QTest::newRow("unknown tag") << QByteArray("<RCC><foo/></RCC>") << good
                                     << QStringLiteral("unexpected tag <foo>");
        QTest::newRow("missing file")
            << QByteArray("<RCC><qresource><file>nothere</file></qresource></RCC>") << good
            << QStringLiteral("Cannot find file 'nothere'");
        // Nothing creates nodir, so opening the output fails although the project itself is valid.
        QTest::newRow("output unwritable")
            << QByteArray("<RCC><qresource><file>a</file></qresource></RCC>")
            << QStringLiteral("nodir/out.rcc") << QStringLiteral("Cannot open ");
        // On Linux /dev/full can be opened, but writing to it fails with this error, which
        // exercises the write path rather than the open.
        QTest::newRow("disk full")
            << QByteArray("<RCC><qresource><file>a</file></qresource></RCC>")
            << QStringLiteral("/dev/full") << QStringLiteral("No space left on device");
    }

    void failures()
    {
        QFETCH(QByteArray, project);
        QFETCH(QString, output);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a")), QByteArray(100000, 'a')));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("p.qrc")), project));
        // Absolute outputs are used as they are, and relative ones are placed in the temporary
        // directory.
        const QString out = output.startsWith(QLatin1Char('/')) ? output : dir.filePath(output);
        QString message;
        QVERIFY(!TavloTools::compileResourceProject(dir.filePath(QStringLiteral("p.qrc")), out,
                                                    &message));
        // Only a fragment is matched, because messages may include the temporary path, which
        // changes with each run.
        QVERIFY2(message.contains(error), qPrintable(message));
        // A failed compile must leave no output behind. The device is exempt since it exists
        // regardless.
        if (!output.startsWith(QLatin1Char('/')))
            QVERIFY(!QFileInfo::exists(out));
    }
};

// Guiless means a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(tst_ResourceWriter)

#include "tst_resourcewriter.moc"
