/*
 * Tests how the generator turns packages into a repository, on two levels. Some tests call the
 * library steps directly: copyMetaData writes Updates.xml and the meta files to a working folder,
 * compressMetaDirectories packs them and records checksums, and createRepository moves the result
 * into place. Others start the built program through runTool and look at its exit code, its output
 * and the files it leaves. Results are read back with readXml and packageUpdate, so the checks
 * rest on the XML as written to disk. The tests use temporary directories of their own, but those
 * that capture log messages share g_messages and must restore the message handler.
 */
#include "generatorfixture.h"

#include "errors.h"
#include "packagemetadata.h"
#include "packagecollection.h"
#include "repositorygen.h"
#include "updatesinfo.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

using namespace GeneratorFixture;
using namespace TavloTools;

namespace {

// The path is put together at compile time from the build directory, so the program must have been
// built before these tests run.
const QString tool = QStringLiteral(TAVLO_BINARY_DIR "/tools/repository-generator/repository-generator");

// Reports no error: a file that cannot be opened gives an empty document. Lookups in it return
// null elements, and the failure shows in the caller's checks.
QDomDocument readXml(const QString &path)
{
    QDomDocument doc;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        doc.setContent(&file);
    return doc;
}

// Lists the direct child elements in document order, repeated names included. Text and comments
// are passed over, so a comparison checks both the set of elements and their order.
QStringList childNames(const QDomElement &element)
{
    QStringList names;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        names.append(child.tagName());
    }
    return names;
}

// Returns the first PackageUpdate whose Name has exactly this text, or a null element if there is
// none. Tests use the null result to check that a package is absent.
QDomElement packageUpdate(const QDomDocument &doc, const QString &name)
{
    const QDomNodeList updates = doc.elementsByTagName(QStringLiteral("PackageUpdate"));
    for (int i = 0; i < updates.count(); ++i) {
        const QDomElement element = updates.at(i).toElement();
        if (element.firstChildElement(QStringLiteral("Name")).text() == name)
            return element;
    }
    return QDomElement();
}

// Runs the tool; its exit code, with stdout and stderr.
int runTool(const QStringList &arguments, QByteArray *out = nullptr, QByteArray *err = nullptr)
{
    QProcess process;
    process.start(tool, arguments);
    // After 50 seconds the run counts as failed. The value -1 stands for a timeout as well as for
    // a crash and differs from the exit codes 0 and 1 that the tests expect.
    if (!process.waitForFinished(50000))
        return -1;
    // QProcess keeps collecting both streams while it waits, so the program does not block on a
    // full pipe and the whole output can be read afterwards.
    if (out)
        *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Builds a package record by hand, so that a test can call the library without collecting packages
// first. The version is not read from package.xml, so a test has to pass one that suits its input.
// Files to take over are left unset.
PackageInfo packageDirectoryInfo(const QString &packagesDir, const QString &name,
                                 const QString &version = QStringLiteral("1.0.0"))
{
    PackageInfo info;
    info.name = name;
    info.version = version;
    info.directory = packagesDir + QLatin1Char('/') + name;
    return info;
}

// Packs what dir contains, not dir itself: -C changes into it and the dot names its content. The
// format has to be given, as bsdtar does not derive it from the archive's name here.
bool bsdtarCreate(const QString &archive, const QString &dir)
{
    return run(QStringLiteral("bsdtar"), { QStringLiteral("-cf"), archive, QStringLiteral("--format=7zip"),
                                           QStringLiteral("-C"), dir, QStringLiteral(".") });
}

} // namespace

// Qt Test runs these slots in the order of the declarations, whatever the order of the definitions
// further down. A slot ending in _data supplies the rows for the slot named before that ending.
class tst_RepositoryGen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { quietInit(); }

    void metadataElements();
    void existingUpdatesXml_data();
    void existingUpdatesXml();
    void metadataErrors_data();
    void metadataErrors();
    void translationsIgnored();
    void sha1WrittenOnce();
    void sameSha1IsKept();
    void existingUniteMissing();

    void componentMetadata();
    void updateInPlace();
    void updateWarnsOfStaleReleaseDate_data();
    void updateWarnsOfStaleReleaseDate();
    void unitedMetadataCarriesOver();
    void collisionLeavesRepository();
    void hostileMetadataArchive_data();
    void hostileMetadataArchive();
    void help();
    void installed();
    void includeAddsDependencies_data();
    void includeAddsDependencies();
    void toolErrors_data();
    void toolErrors();

private:
    QTemporaryDir m_dir;
};

void tst_RepositoryGen::metadataElements()
{
    QTemporaryDir dir;
    const QString packages = dir.path() + QLatin1String("/packages");
    const QString repository = dir.path() + QLatin1String("/repository");
    // The odd parts of this description each have a check below. The Name gives way to the name in
    // the record, the comment vanishes, and a<b>x</b>c becomes the plain text axc, with the lang
    // attribute kept.
    QVERIFY(writeFile(packages + QLatin1String("/A/meta/package.xml"),
        "<Package><Name>Other</Name><Version>1.0.0</Version><ReleaseDate>2024-05-01</ReleaseDate>"
        "<!-- dropped --><Description lang=\"en\">a<b>x</b>c</Description>"
        "<Script>installscript.qs</Script><Virtual>true</Virtual><Checkable>true</Checkable>"
        "<UserInterfaces><UserInterface>*.ui</UserInterface></UserInterfaces>"
        "<Licenses><License name=\"L\" file=\"license.txt\"/></Licenses>"
        "<Operations><Operation name=\"Mkdir\"><Argument>@TargetDir@/x</Argument></Operation></Operations>"
        "</Package>"));
    QVERIFY(writeFile(packages + QLatin1String("/A/meta/installscript.qs"),
                      "function Component() {}\n"));
    QVERIFY(writeFile(packages + QLatin1String("/A/meta/page.ui"), "<ui/>"));
    QVERIFY(writeFile(packages + QLatin1String("/A/meta/license.txt"), "free"));
    // A data folder's subdirectory counts in both sizes.
    QVERIFY(writeFile(repository + QLatin1String("/A/data/sub/f1"), QByteArray(100, 'x')));
    // With 100 bytes in f1 and 20 in f2, both sizes must come out as 120. The second file lies one
    // level deeper, so the count has to go through all levels.
    QVERIFY(writeFile(repository + QLatin1String("/A/data/sub/deeper/f2"), QByteArray(20, 'y')));

    PackageInfo info = packageDirectoryInfo(packages, QStringLiteral("A"));
    // DownloadableArchives is derived from these paths. The folder and the version 1.0.0 are cut
    // from the front and the checksum file is left out, which gives content.7z. The two files need
    // not exist on disk for this.
    info.copiedFiles = QStringList{ repository + QLatin1String("/A/1.0.0content.7z"),
                                    repository + QLatin1String("/A/1.0.0content.7z.sha1") };
    const QString meta = dir.path() + QLatin1String("/meta");
    copyMetaData(meta, repository, { info }, QStringLiteral("App"), QStringLiteral("2.0"), {});

    QFile file(meta + QLatin1String("/Updates.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The file must begin without an XML declaration and be indented by one blank per level, which
    // is why the raw text is checked before it is parsed.
    QVERIFY2(!text.startsWith("<?xml"), text.constData());
    QVERIFY2(text.contains("\n <PackageUpdate>\n  <Name>A</Name>"), text.constData());

    const QDomDocument doc = readXml(meta + QLatin1String("/Updates.xml"));
    // The repository has no Updates.xml yet, so the application elements are created anew.
    // existingUpdatesXml covers a repository that already has one.
    QCOMPARE(childNames(doc.documentElement()),
             (QStringList{ "ApplicationName", "ApplicationVersion", "Checksum", "PackageUpdate" }));
    const QDomElement update = packageUpdate(doc, QStringLiteral("A"));
    // The simple elements keep their order from package.xml. The generated DisplayName, UpdateFile
    // and DownloadableArchives follow, and the elements with children of their own come last.
    QCOMPARE(childNames(update),
             (QStringList{ "Name", "Version", "ReleaseDate", "Description", "Script", "Virtual",
                           "Checkable", "DisplayName", "UpdateFile", "DownloadableArchives",
                           "UserInterfaces", "Licenses", "Operations" }));
    QCOMPARE(update.firstChildElement("Description").text(), QStringLiteral("axc"));
    QCOMPARE(update.firstChildElement("Description").attribute("lang"), QStringLiteral("en"));
    QVERIFY(update.firstChildElement("Description").firstChildElement().isNull());
    // package.xml has no DisplayName, so the package name is used for it.
    QCOMPARE(update.firstChildElement("DisplayName").text(), QStringLiteral("A"));
    const QDomElement updateFile = update.firstChildElement("UpdateFile");
    QCOMPARE(updateFile.attribute("UncompressedSize"), QStringLiteral("120"));
    QCOMPARE(updateFile.attribute("CompressedSize"), QStringLiteral("120"));
    QCOMPARE(updateFile.attribute("OS"), QStringLiteral("Any"));
    QCOMPARE(update.firstChildElement("DownloadableArchives").text(), QStringLiteral("content.7z"));
    // The pattern *.ui is replaced by the name of the file it matched, as the reader needs real
    // names and not patterns.
    QCOMPARE(update.firstChildElement("UserInterfaces").text(), QStringLiteral("page.ui"));
    QCOMPARE(update.firstChildElement("Operations").firstChildElement("Operation")
                 .firstChildElement("Argument").text(), QStringLiteral("@TargetDir@/x"));
    for (const char *copied : { "installscript.qs", "page.ui", "license.txt" })
        QVERIFY2(QFileInfo::exists(meta + QLatin1String("/A/") + QLatin1String(copied)), copied);

    // The reader of the product takes it.
    LumoUpdater::UpdatesInfo reader;
    // The file name has to be set before parseFile, and isValid says whether the parsing worked.
    // Only then do the count and the data mean anything.
    reader.setFileName(meta + QLatin1String("/Updates.xml"));
    reader.parseFile();
    QVERIFY2(reader.isValid(), qPrintable(reader.errorString()));
    QCOMPARE(reader.updateInfoCount(), 1);
    QCOMPARE(reader.updateInfo(0).data.value(QStringLiteral("Name")).toString(), QStringLiteral("A"));

    // A script that manages the archive list itself suppresses the generated one.
    QVERIFY(writeFile(packages + QLatin1String("/A/meta/installscript.qs"),
        "function Component() { component.removeDownloadableArchive(\"content.7z\"); }\n"));
    // A second target folder is needed, because copying a script onto one that already exists is
    // an error, as metadataErrors shows.
    const QString meta2 = dir.path() + QLatin1String("/meta2");
    copyMetaData(meta2, repository, { info }, QStringLiteral("App"), QStringLiteral("2.0"), {});
    QVERIFY(packageUpdate(readXml(meta2 + QLatin1String("/Updates.xml")), QStringLiteral("A"))
                .firstChildElement("DownloadableArchives").isNull());
}

void tst_RepositoryGen::existingUpdatesXml_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QStringList>("rootChildren");
    QTest::addColumn<QString>("applicationName");

    // The application elements already in the repository win over the arguments, so Keep stays.
    // The 0.1 entry of A is dropped, B is kept and the new A is appended, which leaves two
    // PackageUpdate elements.
    QTest::newRow("kept, A regenerated")
        << QByteArray("<?xml version=\"1.0\"?><Updates><ApplicationName>Keep</ApplicationName>"
                      "<ApplicationVersion>3</ApplicationVersion><Checksum>false</Checksum>"
                      "<PackageUpdate><Name>A</Name><Version>0.1</Version></PackageUpdate>"
                      "<PackageUpdate><Name>B</Name><Version>1</Version></PackageUpdate></Updates>")
        << QStringList{ "ApplicationName", "ApplicationVersion", "Checksum", "PackageUpdate",
                        "PackageUpdate" }
        << QStringLiteral("Keep");
    // A description that cannot be parsed is treated as if there were none, so the root elements
    // are made from the arguments of the call.
    QTest::newRow("broken, replaced")
        << QByteArray("<Updates><PackageUpdate>")
        << QStringList{ "ApplicationName", "ApplicationVersion", "Checksum", "PackageUpdate" }
        << QStringLiteral("{AnyApplication}");
}

void tst_RepositoryGen::existingUpdatesXml()
{
    QFETCH(QByteArray, existing);
    QFETCH(QStringList, rootChildren);
    QFETCH(QString, applicationName);

    QTemporaryDir dir;
    const QString packages = dir.path() + QLatin1String("/packages");
    const QString repository = dir.path() + QLatin1String("/repository");
    QVERIFY(writePackage(packages, QStringLiteral("A"), QStringLiteral("1.0.0")));
    QVERIFY(writeFile(repository + QLatin1String("/Updates.xml"), existing));

    const QString meta = dir.path() + QLatin1String("/meta");
    // The old description is read from the repository, but the new one is written to meta. The
    // result therefore has to be looked for there.
    copyMetaData(meta, repository, { packageDirectoryInfo(packages, QStringLiteral("A")) },
                 QStringLiteral("{AnyApplication}"), QStringLiteral("1.0.0"), {});
    const QDomDocument doc = readXml(meta + QLatin1String("/Updates.xml"));
    const QDomElement root = doc.documentElement();
    QCOMPARE(childNames(root), rootChildren);
    QCOMPARE(root.firstChildElement("ApplicationName").text(), applicationName);
    // The regenerated package comes last, in its new version.
    const QDomElement last = root.lastChildElement("PackageUpdate");
    QCOMPARE(last.firstChildElement("Name").text(), QStringLiteral("A"));
    QCOMPARE(last.firstChildElement("Version").text(), QStringLiteral("1.0.0"));
}

void tst_RepositoryGen::metadataErrors_data()
{
    // extra goes into an otherwise valid package.xml. A script that is not empty becomes
    // meta/s.qs, and targetExists puts another s.qs where the copy would go. In the message, %1
    // stands for the packages folder and %2 for the target folder.
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QString>("message");

    QTest::newRow("default and virtual") << QByteArray("<Default>true</Default><Virtual>true</Virtual>")
        << QByteArray() << false
        << QStringLiteral("Error: <Default> and <Virtual> elements are mutually exclusive in file \"%1/A/meta/package.xml\".");
    QTest::newRow("default and checkable") << QByteArray("<Default>true</Default><Checkable>true</Checkable>")
        << QByteArray() << false
        << QStringLiteral("Error: <Default> and <Checkable>elements are mutually exclusive in file \"%1/A/meta/package.xml\".");
    // The pattern is valid but no .ui file is written. A pattern without a match is an error, so a
    // mistyped name does not pass silently.
    QTest::newRow("user interface missing")
        << QByteArray("<UserInterfaces><UserInterface>*.ui</UserInterface></UserInterfaces>")
        << QByteArray() << false
        << QStringLiteral("Cannot find any user interface matching \"*.ui\" while copying user interface of \"A\".");
    // The throw is on the second line of the script, the line the message must name. It lies
    // outside Component, so this shows that the script is evaluated when it is loaded, not just
    // searched for text.
    QTest::newRow("script throws") << QByteArray("<Script>s.qs</Script>")
        << QByteArray("function Component() {}\nthrow new Error(\"bad\");\n") << false
        << QStringLiteral("Exception while loading component script at \"%1/A/meta/s.qs\": Error: bad on line number: 2");
    // The script itself is fine here. The error comes from the copying, which refuses to overwrite
    // a file in the target folder.
    QTest::newRow("script target exists") << QByteArray("<Script>s.qs</Script>")
        << QByteArray("function Component() {}\n") << true
        << QStringLiteral("Cannot copy the script file from \"%1/A/meta/s.qs\" to \"%2/A/s.qs\": Target already exist.");
}

void tst_RepositoryGen::metadataErrors()
{
    QFETCH(QByteArray, extra);
    QFETCH(QByteArray, script);
    QFETCH(bool, targetExists);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString packages = dir.path() + QLatin1String("/packages");
    const QString meta = dir.path() + QLatin1String("/meta");
    QVERIFY(writeFile(packages + QLatin1String("/A/meta/package.xml"),
        "<Package><Version>1.0.0</Version><ReleaseDate>2024-05-01</ReleaseDate>"
        "<DisplayName>A</DisplayName>" + extra + "</Package>"));
    if (!script.isEmpty())
        QVERIFY(writeFile(packages + QLatin1String("/A/meta/s.qs"), script));
    if (targetExists)
        QVERIFY(writeFile(meta + QLatin1String("/A/s.qs"), "old"));

    try {
        copyMetaData(meta, dir.path() + QLatin1String("/repository"),
                     { packageDirectoryInfo(packages, QStringLiteral("A")) },
                     QStringLiteral("{AnyApplication}"), QStringLiteral("1.0.0"), {});
        QFAIL("no error");
    } catch (const Tavlo::Error &error) {
        // The paths are known only now that the temporary directory exists, so the markers are
        // filled in here. message is this row's own copy and can be changed.
        message.replace(QLatin1String("%1"), packages).replace(QLatin1String("%2"), meta);
        QCOMPARE(error.message(), message);
    }
    // An error leaves no Updates.xml.
    QVERIFY(!QFileInfo::exists(meta + QLatin1String("/Updates.xml")));
}

void tst_RepositoryGen::translationsIgnored()
{
    QTemporaryDir dir;
    const QString packages = dir.path() + QLatin1String("/packages");
    QVERIFY(writeFile(packages + QLatin1String("/A/meta/package.xml"),
        "<Package><Version>1.0.0</Version><ReleaseDate>2024-05-01</ReleaseDate>"
        "<Translations><Translation>de.qm</Translation></Translations>"
        "<Licenses><License name=\"L\" file=\"license.txt\"/></Licenses></Package>"));
    QVERIFY(writeFile(packages + QLatin1String("/A/meta/de.qm"), "qm"));
    QVERIFY(writeFile(packages + QLatin1String("/A/meta/license.txt"), "en"));
    // This file is named nowhere in package.xml. It is picked up as a language variant of
    // license.txt, and so it has to follow the option in the same way as de.qm.
    QVERIFY(writeFile(packages + QLatin1String("/A/meta/license_de.txt"), "de"));

    // Both rounds use the same input but write to different target folders, so the second finds
    // nothing left over from the first.
    for (const bool ignore : { false, true }) {
        // The option is read from the program's arguments. The guard belongs to the body of the
        // loop, so its arguments hold for one round.
        ArgumentsGuard guard(ignore ? QStringList{ "x", "--ignore-translations" } : QStringList{ "x" });
        const QString meta = dir.path() + (ignore ? QLatin1String("/ignored") : QLatin1String("/kept"));
        copyMetaData(meta, dir.path() + QLatin1String("/repository"),
                     { packageDirectoryInfo(packages, QStringLiteral("A")) },
                     QStringLiteral("{AnyApplication}"), QStringLiteral("1.0.0"), {});
        const QDomElement update = packageUpdate(readXml(meta + QLatin1String("/Updates.xml")),
                                                 QStringLiteral("A"));
        // The Translations element, the .qm file and the license variant are kept or dropped
        // together. The plain license and its element stay in both rounds.
        QCOMPARE(update.firstChildElement("Translations").isNull(), ignore);
        QCOMPARE(QFileInfo::exists(meta + QLatin1String("/A/de.qm")), !ignore);
        QCOMPARE(QFileInfo::exists(meta + QLatin1String("/A/license_de.txt")), !ignore);
        QVERIFY(QFileInfo::exists(meta + QLatin1String("/A/license.txt")));
        QVERIFY(!update.firstChildElement("Licenses").isNull());
    }
}

// Global because a Qt message handler is a plain function and cannot carry state of its own. A
// test clears the list before it installs captureMessage, or it would also count messages from an
// earlier test.
QStringList g_messages;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

void tst_RepositoryGen::sha1WrittenOnce()
{
    QTemporaryDir dir;
    const QString meta = dir.path() + QLatin1String("/meta");
    // An earlier checksum is replaced in place, never doubled.
    QVERIFY(writeFile(meta + QLatin1String("/Updates.xml"),
        "<Updates><PackageUpdate><Name>A</Name><Version>1.0</Version>"
        "<SHA1>0000000000000000000000000000000000000000</SHA1></PackageUpdate></Updates>"));
    // The script gives the package's folder something to pack. After the run meta.7z must be the
    // one file left in it.
    QVERIFY(writeFile(meta + QLatin1String("/A/installscript.qs"), "function Component() {}"));

    // The messages checked at the end are debug output of this category. Unless it is switched on,
    // they do not reach the handler and g_messages stays empty.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=true"));
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    compressMetaDirectories(meta, QString(), {}, true, false);
    // Restored before the first check, because a failing check leaves the slot at once. The
    // capturing handler would then stay installed for the tests that follow.
    qInstallMessageHandler(previous);
    quietInit();

    // Not in the version map: the archive is plain meta.7z.
    const QString archive = meta + QLatin1String("/A/meta.7z");
    QVERIFY(QFileInfo::exists(archive));
    QCOMPARE(QDir(meta + QLatin1String("/A")).entryList(QDir::Files), QStringList{ "meta.7z" });
    const QDomElement update = packageUpdate(readXml(meta + QLatin1String("/Updates.xml")),
                                             QStringLiteral("A"));
    // A count over the whole element finds a second SHA1 even if it is not next to the first. The
    // next check makes sure the one left is that of the new archive and not the row of zeros.
    QCOMPARE(update.elementsByTagName(QStringLiteral("SHA1")).count(), 1);
    QCOMPARE(update.firstChildElement("SHA1").text(), QString::fromLatin1(sha1sum(archive)));
    QCOMPARE(childNames(update), (QStringList{ "Name", "Version", "SHA1" }));
    // The message about clearing must come exactly once, which shows that the old value was found
    // and removed, not merely overlooked.
    QVERIFY2(g_messages.filter(QStringLiteral("- clearing the old sha1sum")).size() == 1,
             qPrintable(g_messages.join('\n')));
}

// Writing the checksum a package already has, as a repository update does
// for a package whose metadata did not change, keeps its one SHA1 element.
void tst_RepositoryGen::sameSha1IsKept()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QByteArray("<Updates><PackageUpdate><Name>A</Name></PackageUpdate>"
                                      "<PackageUpdate><Name>B</Name></PackageUpdate></Updates>")));
    // The list refers to nodes of doc and not to copies. What the first call writes is therefore
    // visible to the second and to the checks at the end.
    QDomNodeList elements = doc.elementsByTagName(QStringLiteral("PackageUpdate"));
    // The function takes the 20 raw bytes and writes them as 40 hexadecimal digits, which is why
    // the text in the XML equals the digits given here.
    const QByteArray checksum = QByteArray::fromHex("0123456789abcdef0123456789abcdef01234567");

    QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=true"));
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    // The first call finds no SHA1 and adds one. The second finds the same value and must leave it
    // alone, neither adding an element nor dropping the one that is there.
    writeSHA1ToNodeWithName(doc, elements, checksum, QStringLiteral("A"));
    writeSHA1ToNodeWithName(doc, elements, checksum, QStringLiteral("A"));
    qInstallMessageHandler(previous);
    quietInit();

    const QDomElement a = packageUpdate(doc, QStringLiteral("A"));
    QCOMPARE(a.elementsByTagName(QStringLiteral("SHA1")).count(), 1);
    QCOMPARE(a.firstChildElement("SHA1").text(), QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
    QVERIFY(packageUpdate(doc, QStringLiteral("B")).firstChildElement("SHA1").isNull());
    // The messages tell the two paths apart: one search that writes and one that keeps. B is not
    // mentioned, as its name does not match.
    QCOMPARE(g_messages.filter(QStringLiteral("sha1sum")),
             QStringList({ "Searching sha1sum node for \"A\"",
                           "- writing the sha1sum \"0123456789abcdef0123456789abcdef01234567\"",
                           "Searching sha1sum node for \"A\"",
                           "- keeping the existing sha1sum \"0123456789abcdef0123456789abcdef01234567\"" }));
}

void tst_RepositoryGen::existingUniteMissing()
{
    QTemporaryDir dir;
    // The description names an archive that is not in the folder yet, so the first call must fail.
    QVERIFY(writeFile(dir.path() + QLatin1String("/Updates.xml"),
        "<Updates><MetadataName>2024-01-01-0000_meta.7z</MetadataName></Updates>"));
    try {
        existingUniteMeta7z(dir.path());
        QFAIL("no error");
    } catch (const Tavlo::Error &error) {
        QCOMPARE(error.message(), QStringLiteral("Unite meta7z \"%1/2024-01-01-0000_meta.7z\" does not exist in repository \"%1\"").arg(dir.path()));
    }
    QVERIFY(writeFile(dir.path() + QLatin1String("/2024-01-01-0000_meta.7z"), "x"));
    // Once the file exists the call succeeds. A single letter as content is enough, so the archive
    // is not opened here, and the result is the bare file name without the folder.
    QCOMPARE(existingUniteMeta7z(dir.path()), QStringLiteral("2024-01-01-0000_meta.7z"));
}

void tst_RepositoryGen::componentMetadata()
{
    QTemporaryDir dir;
    const QString packages = dir.path() + QLatin1String("/packages");
    const QString repository = dir.path() + QLatin1String("/repository");
    QVERIFY(writePackage(packages, QStringLiteral("A"), QStringLiteral("1.0.0")));
    QVERIFY(writeFile(packages + QLatin1String("/A/data/a.txt"), "alpha"));
    // B has no data folder of its own making here and a version unlike that of A, so the loop
    // below cannot pass with one fixed version for both.
    QVERIFY(writePackage(packages, QStringLiteral("B"), QStringLiteral("2.0")));

    QByteArray err;
    QCOMPARE(runTool({ "-p", packages, repository }, nullptr, &err), 0);

    const QDomDocument doc = readXml(repository + QLatin1String("/Updates.xml"));
    // A MetadataName at the root would announce one archive for the whole repository. Without
    // --unite-metadata it must be absent, and each package has its own archive instead.
    QVERIFY(doc.documentElement().firstChildElement("MetadataName").isNull());
    for (const QString &name : { QStringLiteral("A"), QStringLiteral("B") }) {
        const QDomElement update = packageUpdate(doc, name);
        const QString version = update.firstChildElement("Version").text();
        // The archive's name begins with the version: A/1.0.0meta.7z and B/2.0meta.7z. The version
        // is taken from Updates.xml, so the description and the file on disk have to agree.
        const QString archive = QStringLiteral("%1/%2/%3meta.7z").arg(repository, name, version);
        QVERIFY2(QFileInfo::exists(archive), qPrintable(archive));
        QCOMPARE(update.firstChildElement("SHA1").text(), QString::fromLatin1(sha1sum(archive)));
        // The archive holds the package's folder and not just its files, so it unpacks into a
        // folder named after the package. No package.xml may lie loose in the repository.
        QVERIFY(archiveEntries(archive).contains(name + QLatin1Char('/')));
        QVERIFY(!QFileInfo::exists(QStringLiteral("%1/%2/package.xml").arg(repository, name)));
    }
    // A data archive is different: it holds the content of the data folder directly, a.txt and not
    // data/a.txt. Updates.xml calls it content.7z, while the file on disk has the version in
    // front.
    QCOMPARE(archiveEntries(repository + QLatin1String("/A/1.0.0content.7z")),
             QStringList{ "a.txt" });
    QCOMPARE(packageUpdate(doc, "A").firstChildElement("DownloadableArchives").text(),
             QStringLiteral("content.7z"));
    // No temporary directory is left beside the repository.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{ "packages", "repository" }));
}

void tst_RepositoryGen::updateInPlace()
{
    QTemporaryDir dir;
    const QString packages = dir.path() + QLatin1String("/packages");
    const QString repository = dir.path() + QLatin1String("/repository");
    QVERIFY(writePackage(packages, QStringLiteral("A"), QStringLiteral("1.0")));
    QVERIFY(writePackage(packages, QStringLiteral("B"), QStringLiteral("1.0")));
    QCOMPARE(runTool({ "-p", packages, repository }), 0);
    // Taken before the update, so that the comparison at the end can show that B's archive is
    // still the same byte for byte.
    const QByteArray bArchive = sha1sum(repository + QLatin1String("/B/1.0meta.7z"));

    // Only the newer A is regenerated; B and its archive stay as they were.
    QVERIFY(writePackage(packages, QStringLiteral("A"), QStringLiteral("2.0")));
    // B is offered again in the same version 1.0, so --update has to leave it out, while A rises
    // from 1.0 to 2.0.
    QCOMPARE(runTool({ "-p", packages, "--update", repository }), 0);
    const QDomDocument doc = readXml(repository + QLatin1String("/Updates.xml"));
    // The new entry of A replaces the old one. With both kept there would be three elements, and
    // packageUpdate would return whichever comes first.
    QCOMPARE(doc.elementsByTagName(QStringLiteral("PackageUpdate")).count(), 2);
    QCOMPARE(packageUpdate(doc, "A").firstChildElement("Version").text(), QStringLiteral("2.0"));
    QCOMPARE(packageUpdate(doc, "A").firstChildElement("SHA1").text(),
             QString::fromLatin1(sha1sum(repository + QLatin1String("/A/2.0meta.7z"))));
    // The metadata archive of the old version goes when the new one arrives, so the folder of A
    // does not collect archives that no entry names.
    QVERIFY(!QFileInfo::exists(repository + QLatin1String("/A/1.0meta.7z")));
    QCOMPARE(sha1sum(repository + QLatin1String("/B/1.0meta.7z")), bArchive);
    QCOMPARE(packageUpdate(doc, "B").firstChildElement("SHA1").text(), QString::fromLatin1(bArchive));
}

void tst_RepositoryGen::updateWarnsOfStaleReleaseDate_data()
{
    QTest::addColumn<QString>("releaseDate"); // of version 2.0; 1.0 has 2024-05-01
    QTest::addColumn<bool>("warned");
    // Version 1.0 is dated 2024-05-01. The same date draws the warning as well as an earlier one,
    // so the new date has to be later by at least a day.
    QTest::newRow("unchanged") << "2024-05-01" << true;
    QTest::newRow("earlier") << "2024-04-01" << true;
    QTest::newRow("later") << "2024-05-02" << false;
}

// A version that rises with a release date that does not is not offered to
// the installations that have the older one: the generator says so.
void tst_RepositoryGen::updateWarnsOfStaleReleaseDate()
{
    QFETCH(QString, releaseDate);
    QFETCH(bool, warned);
    QTemporaryDir dir;
    const QString packages = dir.path() + QLatin1String("/packages");
    const QString repository = dir.path() + QLatin1String("/repository");
    // The release date of 1.0 comes from the fixture. It has to be the 2024-05-01 that the
    // expected warning quotes as the previous date.
    QVERIFY(writePackage(packages, QStringLiteral("A"), QStringLiteral("1.0")));
    QCOMPARE(runTool({ "-p", packages, repository }), 0);

    QVERIFY(writeFile(packages + QLatin1String("/A/meta/package.xml"),
                      packageXml(QStringLiteral("A"), QStringLiteral("2.0"), releaseDate, QString())));
    QByteArray out;
    QByteArray err;
    // The stale date is a warning and no error: the program still ends with 0, and the new version
    // is written in each row.
    QCOMPARE(runTool({ "-p", packages, "--update", repository }, &out, &err), 0);
    const QByteArray warning = "Package \"A\" rises from version 1.0 to 2.0, but its release date "
        + releaseDate.toLatin1() + " does not move past the previous one (2024-05-01)";
    // Both streams are searched together, so the test does not depend on which of them the warning
    // goes to. The row without a warning checks its absence in the same way.
    QCOMPARE((out + err).contains(warning), warned);
    QCOMPARE(packageUpdate(readXml(repository + QLatin1String("/Updates.xml")), "A")
                 .firstChildElement("Version").text(), QStringLiteral("2.0"));
}

void tst_RepositoryGen::unitedMetadataCarriesOver()
{
    QTemporaryDir dir;
    const QString packages = dir.path() + QLatin1String("/packages");
    const QString repository = dir.path() + QLatin1String("/repository");
    QVERIFY(writePackage(packages, QStringLiteral("A"), QStringLiteral("1.0")));
    QVERIFY(writePackage(packages, QStringLiteral("B"), QStringLiteral("1.0")));
    QVERIFY(writeFile(packages + QLatin1String("/B/meta/installscript.qs"), "function Component() {}"));
    // Replaces the description from writePackage, because the script must be named in package.xml
    // to be copied along with the metadata.
    QVERIFY(writeFile(packages + QLatin1String("/B/meta/package.xml"),
        "<Package><Version>1.0</Version><ReleaseDate>2024-05-01</ReleaseDate>"
        "<Script>installscript.qs</Script></Package>"));

    QByteArray err;
    QCOMPARE(runTool({ "-p", packages, "--unite-metadata", "--no-component-metadata", repository },
                     nullptr, &err), 0);
    QDomDocument doc = readXml(repository + QLatin1String("/Updates.xml"));
    const QString first = doc.documentElement().firstChildElement("MetadataName").text();
    QVERIFY(first.endsWith(QLatin1String("_meta.7z")));
    // firstChildElement looks at direct children only, so this is the checksum of the united
    // archive and not that of a package.
    QCOMPARE(doc.documentElement().firstChildElement("SHA1").text(),
             QString::fromLatin1(sha1sum(repository + QLatin1Char('/') + first)));
    // The script is in the united archive and nowhere else. With --no-component-metadata there is
    // neither a loose copy nor an archive in B's folder.
    QVERIFY(archiveEntries(repository + QLatin1Char('/') + first).contains("B/installscript.qs"));
    QVERIFY(!QFileInfo::exists(repository + QLatin1String("/B/installscript.qs")));
    QVERIFY(!QFileInfo::exists(repository + QLatin1String("/B/1.0meta.7z")));

    // Only A changes; B's metadata comes from the previous archive. The
    // names come from MetadataName: both runs may fall in one minute.
    QVERIFY(writePackage(packages, QStringLiteral("A"), QStringLiteral("2.0")));
    // The file and the name in Updates.xml must change together, since an archive that is named
    // but missing is an error, as existingUniteMissing shows. The recorded SHA1 stays right, as
    // renaming does not touch the content.
    QFile::rename(repository + QLatin1Char('/') + first, repository + QLatin1String("/2000-01-01-0000_meta.7z"));
    QDomElement name = doc.documentElement().firstChildElement("MetadataName");
    // The text of an element is a child node in the DOM, so a new text node takes the place of the
    // old one.
    name.replaceChild(doc.createTextNode("2000-01-01-0000_meta.7z"), name.firstChild());
    QVERIFY(writeFile(repository + QLatin1String("/Updates.xml"), doc.toByteArray()));

    // Only A is included, so B is not read from its package directory in this run. Its script can
    // reach the new archive only by way of the old one.
    QCOMPARE(runTool({ "-p", packages, "-i", "A", "--unite-metadata", "--no-component-metadata",
                       repository }, nullptr, &err), 0);
    doc = readXml(repository + QLatin1String("/Updates.xml"));
    const QString second = doc.documentElement().firstChildElement("MetadataName").text();
    // The new archive gets a name of its own and the old one is removed, so the repository holds
    // one united archive and Updates.xml names it.
    QVERIFY(second != QLatin1String("2000-01-01-0000_meta.7z"));
    QVERIFY(!QFileInfo::exists(repository + QLatin1String("/2000-01-01-0000_meta.7z")));
    const QStringList entries = archiveEntries(repository + QLatin1Char('/') + second);
    QVERIFY2(entries.contains("B/installscript.qs"), qPrintable(entries.join(',')));
    QVERIFY(entries.contains("A/"));
    QCOMPARE(packageUpdate(doc, "A").firstChildElement("Version").text(), QStringLiteral("2.0"));
    QCOMPARE(packageUpdate(doc, "B").firstChildElement("Version").text(), QStringLiteral("1.0"));
}

void tst_RepositoryGen::collisionLeavesRepository()
{
    QTemporaryDir dir;
    const QString packages = dir.path() + QLatin1String("/packages");
    const QString repository = dir.path() + QLatin1String("/repository");
    const QString meta = dir.path() + QLatin1String("/meta");
    QVERIFY(writePackage(packages, QStringLiteral("A"), QStringLiteral("1.0")));
    // A metadata archive of the same version already in place, and the
    // description and united archive that name what the repository holds.
    const QByteArray updates = "<Updates><MetadataName>2000-01-01-0000_meta.7z</MetadataName></Updates>";
    // This file stands exactly where the new metadata archive of A 1.0 has to go. Its content is a
    // marker that shows afterwards whether it was overwritten.
    QVERIFY(writeFile(repository + QLatin1String("/A/1.0meta.7z"), "old"));
    QVERIFY(writeFile(repository + QLatin1String("/Updates.xml"), updates));
    // A real archive is needed here, as the entries of a previous united archive are carried over
    // into the new one. A file with a few letters could fail at that step, before the move is
    // reached.
    QVERIFY(bsdtarCreate(repository + QLatin1String("/2000-01-01-0000_meta.7z"), packages));

    RepositoryInfo info;
    info.packages = QStringList{ packages };
    info.repositoryDir = repository;
    PackageInfoVector list{ packageDirectoryInfo(packages, QStringLiteral("A"), QStringLiteral("1.0")) };
    try {
        // The new files are prepared in meta and moved into the repository afterwards, as the
        // paths in the message show. The move has to fail before the old description and the old
        // united archive are removed.
        createRepository(info, &list, meta, true, true);
        QFAIL("no error");
    } catch (const Tavlo::Error &error) {
        QCOMPARE(error.message(), QStringLiteral("Cannot move file from \"%1/A/1.0meta.7z\" to "
            "\"%2/A/1.0meta.7z\": Destination file exists").arg(meta, repository));
    }
    // Nothing was deleted or replaced.
    QFile file(repository + QLatin1String("/Updates.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are compared, not just the file's presence, since a rewritten Updates.xml would
    // name archives that never arrived.
    QCOMPARE(file.readAll(), updates);
    QVERIFY(QFileInfo::exists(repository + QLatin1String("/2000-01-01-0000_meta.7z")));
    QFile old(repository + QLatin1String("/A/1.0meta.7z"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
}

void tst_RepositoryGen::hostileMetadataArchive_data()
{
    // bsdtar arguments writing H's metadata archive, run in a folder
    // holding H/x (a file) and H/out (a link to the outside folder).
    QTest::addColumn<QStringList>("entries");
    // -s renames entries while packing, with the comma as its delimiter, so H/x is stored as
    // ../escape. Taken literally on unpacking, this leads one level above the target folder. -P
    // makes bsdtar keep the path as given.
    QTest::newRow("parent path") << QStringList{ "-P", "-s", ",^H/x,../escape,", "H/x" };
    // The link H/out is stored first, then the file H/x under the name H/out/escape. Unpacked in
    // this order, the link would already exist, and following it would put the file in the outside
    // folder. The order of the arguments therefore matters.
    QTest::newRow("through a link") << QStringList{ "-s", ",^H/x,H/out/escape,", "H/out", "H/x" };
}

void tst_RepositoryGen::hostileMetadataArchive()
{
    QFETCH(QStringList, entries);

    QTemporaryDir dir;
    const QString source = dir.path() + QLatin1String("/source");
    const QString outside = dir.path() + QLatin1String("/outside");
    const QString work = dir.path() + QLatin1String("/work");
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeFile(work + QLatin1String("/H/x"), "evil"));
    QVERIFY(QFile::link(outside, work + QLatin1String("/H/out")));
    QVERIFY(QDir().mkpath(source + QLatin1String("/H")));
    QProcess bsdtar;
    // The entry names and the patterns for -s start with H/, so bsdtar has to run in the folder
    // that contains H. The archive's own path is absolute and not affected.
    bsdtar.setWorkingDirectory(work);
    bsdtar.start(QStringLiteral("bsdtar"), QStringList{ "-cf", source + QLatin1String("/H/1.0meta.7z"),
                                                         "--format=7zip" } + entries);
    QVERIFY(bsdtar.waitForFinished() && bsdtar.exitCode() == 0);
    // The description has to be valid and list H 1.0, so that the program accepts the repository
    // and gets as far as the archive H/1.0meta.7z.
    QVERIFY(writeFile(source + QLatin1String("/Updates.xml"),
        "<Updates><ApplicationName>x</ApplicationName><ApplicationVersion>1</ApplicationVersion>"
        "<PackageUpdate><Name>H</Name><Version>1.0</Version><ReleaseDate>2024-05-01</ReleaseDate>"
        "</PackageUpdate></Updates>"));

    // Whether the run refuses the archive or skips the entry, nothing lands
    // beside the temporary metadata folder or through the link.
    runTool({ "--repository", source, dir.path() + QLatin1String("/repository") });
    QVERIFY(!QFileInfo::exists(dir.path() + QLatin1String("/escape")));
    // The folder must stay empty, which also covers a file that arrives under some other name.
    QVERIFY(QDir(outside).isEmpty());
}

void tst_RepositoryGen::help()
{
    QByteArray out;
    QByteArray err;
    // Asking for help is a success: the exit code is 0 and the text goes to stdout, while stderr
    // stays empty. The text is compared as a whole, so a new or changed option has to be entered
    // here too.
    QCOMPARE(runTool({ "--help" }, &out, &err), 0);
    QCOMPARE(QString::fromUtf8(out), QStringLiteral(
        "Usage: repository-generator [options] <repository directory>\n"
        "\n"
        "  -p|--packages dir         The directory containing the available packages.\n"
        "                            This entry can be given multiple times.\n"
        "  --repository dir          The directory containing the available repository.\n"
        "                            This entry can be given multiple times.\n"
        "  -e|--exclude p1,...,pn    Exclude the given packages.\n"
        "  -i|--include p1,...,pn    Include the given packages and their dependencies\n"
        "                            from the repository.\n"
        "  --ignore-translations     Do not use any translation\n"
        "  --ignore-invalid-packages Ignore all invalid packages instead of aborting.\n"
        "  --ignore-invalid-repositories Ignore all invalid repositories instead of aborting.\n"
        "  -s|--sha-update p1,...,pn List of packages which are updated using\n"
        "                            content sha1 instead of version number.\n"
        "  --unite-metadata          Create one metadata archive for the whole repository.\n"
        "  --no-component-metadata   Create no metadata archive per component.\n"
        "  --update                  Only add components newer than the repository has.\n"
        "  --archive-suffix suffix   The suffix, and so the format, of the data archives (7z).\n"
        "  --compression level       The compression level of the data archives, 0 to 9 (5).\n"
        "  -h|--help                 Show this help.\n"));
    QCOMPARE(err, QByteArray());
}

void tst_RepositoryGen::installed()
{
    QTemporaryDir prefix;
    // Installs the finished build into a temporary folder with CMake's own command. The program is
    // then started from there, not from the build directory.
    QVERIFY(run(QStringLiteral(TAVLO_CMAKE), { "--install", TAVLO_BINARY_DIR, "--prefix", prefix.path() }));
    QByteArray out;
    // --help needs no input, so this checks that the installed program starts at all and that it
    // is found under bin.
    QVERIFY(run(prefix.filePath(QStringLiteral("bin/repository-generator")), { "--help" }, &out));
    QVERIFY(out.startsWith("Usage: repository-generator"));
}

void tst_RepositoryGen::includeAddsDependencies_data()
{
    // dependency is written into the package.xml of A as it stands. name is the package it has to
    // lead to, and a package of that name is created for the row.
    QTest::addColumn<QString>("dependency");
    QTest::addColumn<QString>("name");

    QTest::newRow("name") << "B" << "B";
    QTest::newRow("name and colon") << "B:" << "B";
    QTest::newRow("colon and version") << "B:1.0" << "B";
    QTest::newRow("colon and condition") << "B:>=1.0" << "B";
    // A dash may separate the name from the version: B-1.0 means the package B, not one called
    // B-1.0.
    QTest::newRow("dash and version") << "B-1.0" << "B";
    QTest::newRow("dash and condition") << "B->=1.0" << "B";
    // Here the dash belongs to the name. The colon after it marks where the name ends, so lib-b:
    // must not be split into lib and a version b.
    QTest::newRow("hyphenated name") << "lib-b:" << "lib-b";
    QTest::newRow("hyphenated name and condition") << "lib-b:>=1.0" << "lib-b";
    // In a list each entry is resolved by itself, so E has to be added as well as lib-b.
    QTest::newRow("among others") << "E, lib-b:1.0" << "lib-b";
}

void tst_RepositoryGen::includeAddsDependencies()
{
    QFETCH(QString, dependency);
    QFETCH(QString, name);

    QTemporaryDir dir;
    const QString packages = dir.path() + QLatin1String("/packages");
    const QString repository = dir.path() + QLatin1String("/repository");
    QVERIFY(writePackage(packages, QStringLiteral("A"), QStringLiteral("1.0"), dependency));
    // This makes a chain: A needs this package, which in turn needs C. C can be in the result only
    // if the dependencies of dependencies are followed too.
    QVERIFY(writePackage(packages, name, QStringLiteral("1.0"), QStringLiteral("C:")));
    QVERIFY(writePackage(packages, QStringLiteral("C"), QStringLiteral("1.0")));
    QVERIFY(writePackage(packages, QStringLiteral("D"), QStringLiteral("1.0")));
    // D is needed by no package and must stay out. E is named only in the last row, so in the
    // other rows it has to be absent as well.
    QVERIFY(writePackage(packages, QStringLiteral("E"), QStringLiteral("1.0")));

    QByteArray err;
    QCOMPARE(runTool({ "-p", packages, "-i", "A", repository }, nullptr, &err), 0);
    const QDomDocument doc = readXml(repository + QLatin1String("/Updates.xml"));
    for (const QString &expected : { QStringLiteral("A"), name, QStringLiteral("C") })
        QVERIFY2(!packageUpdate(doc, expected).isNull(), qPrintable(expected + ": " + err));
    QVERIFY(packageUpdate(doc, "D").isNull());
    // E is the first entry of the list in the row that names it, so looking at the first letter is
    // enough to tell whether it is expected.
    QCOMPARE(packageUpdate(doc, "E").isNull(), !dependency.startsWith(u'E'));
}

void tst_RepositoryGen::toolErrors_data()
{
    // The temporary directory does not exist yet when the rows are made. The names between @ signs
    // stand for its paths and are replaced in toolErrors.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("nothingWritten");

    QTest::newRow("no repository") << QStringList{ "-p", "@packages@" } << QString() << true;
    QTest::newRow("unknown option") << QStringList{ "--bogus", "@repository@" }
                                    << QStringLiteral("Error: Unknown option \"--bogus\".") << true;
    // Here the folders are fine and the package is not. This row makes no claim about what is on
    // disk afterwards, hence the false.
    QTest::newRow("bad package") << QStringList{ "-p", "@packages@", "@repository@" }
                                 << QStringLiteral("packages/A/meta/package.xml\" is invalid.") << false;
    // A mistyped folder publishes no empty repository.
    QTest::newRow("packages folder missing") << QStringList{ "-p", "@dir@/nosuchdir", "@repository@" }
        << QStringLiteral("Error: Package directory @dir@/nosuchdir not found at the specified location.") << true;
    // The first folder exists but holds the malformed package A. The missing folder has to be the
    // error reported, so all folders are checked before a package is read.
    QTest::newRow("second packages folder missing")
        << QStringList{ "-p", "@packages@", "-p", "@dir@/nosuchdir", "@repository@" }
        << QStringLiteral("Error: Package directory @dir@/nosuchdir not found at the specified location.") << true;
    QTest::newRow("packages folder a file") << QStringList{ "-p", "@packages@/A/meta/package.xml", "@repository@" }
        << QStringLiteral("Error: Package directory @packages@/A/meta/package.xml is not a directory.") << true;
    QTest::newRow("repository folder missing") << QStringList{ "--repository", "@dir@/nosuchrepo", "@repository@" }
        << QStringLiteral("Error: Repository directory @dir@/nosuchrepo not found at the specified location.")
        << true;
}

void tst_RepositoryGen::toolErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(bool, nothingWritten);

    QTemporaryDir dir;
    const QString packages = dir.path() + QLatin1String("/packages");
    const QString repository = dir.path() + QLatin1String("/repository");
    // The element is not closed, so reading package A fails. Rows about folders and options must
    // stop with their own error before that.
    QVERIFY(writeFile(packages + QLatin1String("/A/meta/package.xml"), "<Package>"));
    message.replace(QStringLiteral("@packages@"), packages).replace(QStringLiteral("@dir@"), dir.path());
    // Replaces parts of an argument too, so @dir@/nosuchdir becomes a full path while options such
    // as -p stay as they are.
    arguments.replaceInStrings(QStringLiteral("@packages@"), packages);
    arguments.replaceInStrings(QStringLiteral("@repository@"), repository);
    arguments.replaceInStrings(QStringLiteral("@dir@"), dir.path());
    QByteArray err;
    // Each of these errors ends the program with 1. A crash or a timeout would give -1 from
    // runTool and so does not pass for a reported error.
    QCOMPARE(runTool(arguments, nullptr, &err), 1);
    QVERIFY2(err.contains(message.toUtf8()), err.constData());
    if (nothingWritten) {
        QVERIFY(!QFileInfo::exists(repository));
        // Hidden entries are listed too, so a temporary folder left beside the repository would
        // also show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{ QStringLiteral("packages") });
    }
}

QTEST_GUILESS_MAIN(tst_RepositoryGen)
#include "tst_repositorygen.moc"
