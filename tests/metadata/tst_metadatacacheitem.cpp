/*
 * Builds small cache items on disk and checks how a Metadata object reads, verifies and remembers
 * them. A typical test takes a fresh directory, lets makeItem() write Updates.xml, adds meta files
 * and digest markers under pkg/, then calls isValid() and compares the result. Warnings belong to
 * the expected result: ignoreMessage() is set up before the call that logs, and Qt Test fails the
 * test if the message does not come. A Metadata object keeps its checksum, file stamps, stored
 * path and parsed description between calls, so the order of calls inside a test matters.
 */
#include "cachefixture.h"
#include "metadata.h"
#include "metadatacache.h"
#include "parsepackageupdate.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;
using namespace CacheFixture;

namespace {

// A package list with one PackageUpdate whose children are given.
QByteArray packageList(const QByteArray &children)
{
    // The package is named pkg, so the tests put its meta files and markers into the pkg/
    // directory of the item. The children go in as raw XML, which lets rows pass CDATA, comments
    // and entities unchanged.
    return updatesXml("items", "<PackageUpdate><Name>pkg</Name><Version>1.0</Version>"
                      + children + "</PackageUpdate>");
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a _data twin runs
// once for each row of it, so every row starts with a new Metadata object and directory.
class tst_MetadataCacheItem : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the run; they stay apart because each takes its own directory from
    // it.
    CaseDirectories m_temp;

    QString freshDir() { return m_temp.fresh(); }

private slots:
    // Qt Test calls this before the other slots and skips them if it fails, so later tests need
    // not check the temporary directory again.
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
    }

    // An item whose directory has no Updates.xml gives empty or negative answers. Each of the
    // three calls that need the content tries the file again and warns again, and one
    // ignoreMessage() covers one message, so it is repeated before each call.
    void itemWithoutUpdatesFile()
    {
        Metadata item(freshDir());
        QVERIFY(item.checksum().isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot open .*Updates.xml\" for reading:"));
        QVERIFY(!item.isValid());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot open "));
        QVERIFY(item.updatesDocument().isNull());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot open "));
        QVERIFY(!item.containsRepositoryUpdates());

        // A checksum can be set although there is no file to compute it from. It does not make the
        // item active; setting a repository does.
        item.setChecksum("abc");
        QCOMPARE(item.checksum(), QByteArray("abc"));
        QVERIFY(!item.isActive());
        item.setRepository(Repository(QUrl("https://example.com/repo"), true, false));
        QVERIFY(item.isActive());
    }

    void checksumIsTheDigestOfUpdatesFile()
    {
        Metadata item(freshDir());
        const QByteArray updates = updatesXml("digest");
        // makeItem() returns the digest of the text it wrote, and checksum() has to arrive at the
        // same value from the file.
        QCOMPARE(makeItem(item.path(), updates), sha1Hex(updates));
        QCOMPARE(item.checksum(), sha1Hex(updates));
        // Kept once computed.
        QVERIFY(writeFile(item.path() + "/Updates.xml", "changed"));
        QCOMPARE(item.checksum(), sha1Hex(updates));
    }

    // files: name=content pairs written into the package directory pkg/;
    // markers: contents whose digest marker is written there.
    void metaFilesAreVerified_data()
    {
        // children is the XML inside PackageUpdate. warning is a pattern for the message isValid()
        // must log, left empty in rows that expect none.
        QTest::addColumn<QByteArray>("children");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("markers");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("warning");

        // SHA1 is an ordinary child and names no file, so the item is valid with neither a file
        // nor a marker in place.
        QTest::newRow("no meta elements, not looked into") << QByteArray("<SHA1>x</SHA1>")
            << QStringList() << QStringList() << true << QString();
        QTest::newRow("script with marker") << QByteArray("<Script>s.qs</Script>")
            << QStringList{ "s.qs=script" } << QStringList{ "script" } << true << QString();
        // The file exists and can be read, so the missing marker alone makes the item invalid.
        QTest::newRow("script without marker") << QByteArray("<Script>s.qs</Script>")
            << QStringList{ "s.qs=script" } << QStringList() << false
            << QString("^Unexpected checksum for file \"s.qs\"");
        QTest::newRow("missing meta file") << QByteArray("<Script>gone.qs</Script>")
            << QStringList() << QStringList() << false << QString("^Cannot open .*gone.qs\" for reading:");
        // A License without the file attribute names nothing on disk, so there is nothing to
        // verify.
        QTest::newRow("licence without file attribute") << QByteArray("<Licenses><License name=\"L\"/></Licenses>")
            << QStringList() << QStringList() << true << QString();
        QTest::newRow("licence with marker") << QByteArray("<Licenses><License file=\"l.txt\"/></Licenses>")
            << QStringList{ "l.txt=licence" } << QStringList{ "licence" } << true << QString();
        // l.txt is neither written nor marked, so the row can be valid only if the second Licenses
        // element is passed over.
        QTest::newRow("only the first Licenses counts")
            << QByteArray("<Licenses/><Licenses><License file=\"l.txt\"/></Licenses>")
            << QStringList() << QStringList() << true << QString();
        // a.qs has its marker and b.qs has not: a good first Script must not end the check.
        QTest::newRow("every Script counts") << QByteArray("<Script>a.qs</Script><Script>b.qs</Script>")
            << QStringList{ "a.qs=a", "b.qs=b" } << QStringList{ "a" } << false
            << QString("^Unexpected checksum for file \"b.qs\"");
        // The marker lies in pkg/ itself, not in pkg/ui/ beside the file, and is still accepted.
        QTest::newRow("marker in the package directory for a file in a sub-directory")
            << QByteArray("<UserInterfaces><UserInterface>ui/page.ui</UserInterface></UserInterfaces>")
            << QStringList{ "ui/page.ui=form" } << QStringList{ "form" } << true << QString();
        QTest::newRow("translation") << QByteArray("<Translations><Translation>de.qm</Translation></Translations>")
            << QStringList{ "de.qm=de" } << QStringList() << false
            << QString("^Unexpected checksum for file \"de.qm\"");
        // From item/pkg/ the name leads two levels up to outside.qs, which the test does write,
        // with a marker next to it. The refusal therefore comes from the name and not from a file
        // that cannot be found.
        QTest::newRow("meta file name out of the package")
            << QByteArray("<Script>../../outside.qs</Script>")
            << QStringList() << QStringList() << false << QString("^Invalid meta file name");
        // Texts written in ways a plain reading could take differently.
        QTest::newRow("script name in a CDATA section") << QByteArray("<Script><![CDATA[s.qs]]></Script>")
            << QStringList{ "s.qs=script" } << QStringList() << false
            << QString("^Unexpected checksum for file \"s.qs\"");
        // The text on both sides of the comment is joined to s.qs. A reader that stopped at the
        // comment would look for a file named "s." and log another message.
        QTest::newRow("script name around a comment") << QByteArray("<Script>s.<!-- x -->qs</Script>")
            << QStringList{ "s.qs=script" } << QStringList() << false
            << QString("^Unexpected checksum for file \"s.qs\"");
        // The entity is decoded before the file is looked up, so the file on disk is called
        // a&b.qs.
        QTest::newRow("script name with an entity") << QByteArray("<Script>a&amp;b.qs</Script>")
            << QStringList{ "a&b.qs=script" } << QStringList{ "script" } << true << QString();
        // o.txt does not exist. Were the Other element checked, it would come first and the
        // warning would be about opening o.txt, not about the digest of l.txt.
        QTest::newRow("only License children of Licenses count") << QByteArray("<Licenses><Other file=\"o.txt\"/>"
                                                                      "<License file=\"l.txt\"/></Licenses>")
            << QStringList{ "l.txt=licence" } << QStringList() << false
            << QString("^Unexpected checksum for file \"l.txt\"");
        // gone.qs is not there, so a valid result shows that x:Script was not taken for Script.
        QTest::newRow("prefixed element is no meta element") << QByteArray("<x:Script>gone.qs</x:Script>")
            << QStringList() << QStringList() << true << QString();
    }

    // Writes the item, its files and its markers first and calls isValid() last, since that one
    // call does the whole verification and logs the warning.
    void metaFilesAreVerified()
    {
        QFETCH(QByteArray, children);
        QFETCH(QStringList, files);
        QFETCH(QStringList, markers);
        QFETCH(bool, valid);
        QFETCH(QString, warning);

        const QString dir = freshDir();
        Metadata item(dir + "/item");
        makeItem(item.path(), packageList(children));
        QVERIFY(writeFile(dir + "/outside.qs", "outside"));
        QVERIFY(writeFile(dir + "/" + sha1Hex("outside") + ".sha1", ""));
        for (const QString &file : files) {
            // "s.qs=script" becomes the name s.qs and the content script, so neither part may
            // contain an equals sign.
            const QStringList parts = file.split('=');
            QVERIFY(writeFile(item.path() + "/pkg/" + parts.at(0), parts.at(1).toUtf8()));
        }
        // A marker is named after the digest of the content, not after the file it vouches for.
        // What is inside the marker does not count: this test writes some text, others leave it
        // empty.
        for (const QString &content : markers)
            QVERIFY(writeFile(item.path() + "/pkg/" + sha1Hex(content.toUtf8()) + ".sha1", "whatever"));

        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QCOMPARE(item.isValid(), valid);
    }

    // Enough meta files for the checks to run on the pool: the first
    // failure in document order is the one reported, and the only one.
    void manyMetaFilesAreVerifiedInOrder_data()
    {
        // unmarked lists the script numbers that get a file but no marker, missing those that get
        // no file at all.
        QTest::addColumn<QList<int>>("unmarked");
        QTest::addColumn<QList<int>>("missing");
        QTest::addColumn<QString>("warning");

        QTest::newRow("all marked") << QList<int>() << QList<int>() << QString();
        // Both 41 and 97 fail. Only s41.qs may be reported, even if the check of s97.qs finishes
        // earlier.
        QTest::newRow("two unmarked") << QList<int>{ 41, 97 } << QList<int>()
            << QString("^Unexpected checksum for file \"s41.qs\"");
        // The two failures are of different kinds, so this row shows that the position decides
        // which is reported: script 12 stands before script 80.
        QTest::newRow("missing before unmarked") << QList<int>{ 80 } << QList<int>{ 12 }
            << QString("^Cannot open .*s12.qs\" for reading:");
    }

    void manyMetaFilesAreVerifiedInOrder()
    {
        QFETCH(QList<int>, unmarked);
        QFETCH(QList<int>, missing);
        QFETCH(QString, warning);

        const QString dir = freshDir();
        Metadata item(dir + "/item");
        QByteArray children;
        for (int i = 0; i < 120; ++i)
            children += "<Script>s" + QByteArray::number(i) + ".qs</Script>";
        makeItem(item.path(), packageList(children));
        for (int i = 0; i < 120; ++i) {
            // Each script has its own content and so its own digest. With equal contents one
            // marker would vouch for all of them, and leaving out the marker of one number would
            // have no effect.
            const QByteArray content = "script " + QByteArray::number(i);
            if (!missing.contains(i))
                QVERIFY(writeFile(item.path() + "/pkg/s" + QString::number(i) + ".qs", content));
            if (!unmarked.contains(i))
                QVERIFY(writeFile(item.path() + "/pkg/" + sha1Hex(content) + ".sha1", ""));
        }

        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        // The pattern given to ignoreMessage() uses up the one expected warning. A second one of
        // either kind then reaches this rule and fails the test, and in the row without a warning
        // the first one already does.
        QTest::failOnWarning(QRegularExpression("^(Unexpected checksum|Cannot open)"));
        QCOMPARE(item.isValid(), warning.isEmpty());
    }

    // A description the streamed pass leaves to the document: a type
    // declaration, and a package whose name is made of parts.
    void documentCheckTakesOver_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("warning");

        QTest::newRow("type declaration") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Updates>"
            "<Updates><PackageUpdate><Name>pkg</Name><Version>1.0</Version><Script>gone.qs</Script>"
            "</PackageUpdate></Updates>") << false << QString("^Cannot open .*gone.qs\" for reading:");
        // The name reads as pkg once the comment is dropped. The pattern asks for pkg/ in the
        // path, so a name cut to "p" would not match.
        QTest::newRow("name with a comment") << QByteArray("<Updates><PackageUpdate><Name>p<!-- -->kg</Name>"
            "<Version>1.0</Version><Script>gone.qs</Script></PackageUpdate></Updates>")
            << false << QString("^Cannot open .*pkg/+gone.qs\" for reading:");
        // gone.qs is missing too, but the second PackageUpdate is never closed. The parse error is
        // the message expected, not the missing file met earlier in the text.
        QTest::newRow("bad file, then a broken document") << QByteArray("<Updates><PackageUpdate><Name>pkg</Name>"
            "<Version>1.0</Version><Script>gone.qs</Script></PackageUpdate><PackageUpdate>")
            << false << QString("^Cannot set document content:");
    }

    void documentCheckTakesOver()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, valid);
        QFETCH(QString, warning);

        Metadata item(freshDir());
        makeItem(item.path(), xml);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QCOMPARE(item.isValid(), valid);
    }

    // isValid() and updatesDocument() each report the parse error, so a failed parse is not
    // silently remembered between the two calls.
    void malformedUpdatesFile()
    {
        Metadata item(freshDir());
        makeItem(item.path(), "<Updates><PackageUpdate>");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot set document content:"));
        QVERIFY(!item.isValid());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot set document content:"));
        QVERIFY(item.updatesDocument().isNull());
    }

    // A second check, in this run or a later one given the stamps, opens no
    // meta file that has not changed since the first.
    void unchangedFilesAreTrustedWithoutReading_data()
    {
        QTest::addColumn<int>("count");

        QTest::newRow("a few files") << 3;
        QTest::newRow("checked on the pool") << 100;
    }

    // The first check reads every file and makes stamps. The second check on the same object, and
    // one on a new object given those stamps, must then pass without opening a file under pkg/.
    void unchangedFilesAreTrustedWithoutReading()
    {
        QFETCH(int, count);

        Metadata item(freshDir() + "/item");
        makeItemWithLicences(item.path(), count);
        // Files written too recently are not stamped, so the test waits on the licence with the
        // highest number before the first check.
        QVERIFY(waitUntilSettled(item.path() + "/pkg/l" + QString::number(count - 1) + ".txt"));
        // Has to exist before the first check in order to see its reads. take() returns the names
        // recorded so far and clears them, which is what lets the last comparison expect an empty
        // list.
        OpenedFiles opened(item.path() + "/pkg");
        QVERIFY(opened.isValid());

        QVERIFY(item.isValid());
        QStringList read = opened.take();
        // Files may be read in any order, so both lists are sorted. Sorting is by text, with
        // l10.txt before l2.txt, and so the expected list cannot stay in number order.
        read.sort();
        QStringList all;
        for (int i = 0; i < count; ++i)
            all.append("l" + QString::number(i) + ".txt");
        all.sort();
        QCOMPARE(read, all);
        QVERIFY(item.hasNewFileStamps());
        const QJsonObject stamps = item.fileStamps();
        QCOMPARE(stamps.size(), count);
        // Stamps are keyed by the path relative to the item. The value has five fields separated
        // by spaces, the digest first and the size second: "licence 0" has 9 bytes.
        const QStringList fields = stamps.value("pkg/l0.txt").toString().split(' ');
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields.first(), QString::fromLatin1(sha1Hex("licence 0")));
        QCOMPARE(fields.at(1), QString("9"));

        // Marks the present stamps as saved. The next check finds nothing changed and so must not
        // report new stamps, or callers would save them again for no reason.
        item.setFileStampsWritten();
        QVERIFY(item.isValid());
        QVERIFY(!item.hasNewFileStamps());
        // A new object for the same directory stands for a later run: it knows only the stamps
        // handed to it.
        Metadata later(item.path());
        later.setFileStamps(stamps);
        QVERIFY(later.isValid());
        QVERIFY(!later.hasNewFileStamps());
        // Covers both checks since the last take(), that of item and that of later.
        QCOMPARE(opened.take(), QStringList());
    }

    // After a first check has stamped every file, one file is changed in a
    // way its size and modification time do not show: it is read again, the
    // others are still trusted.
    void changedFilesAreReadAgain_data()
    {
        // settle tells whether to wait before the first check so that the files get stamped. read
        // lists the files the second check is expected to open.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("settle");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QString>("warning");

        const QString unexpected("^Unexpected checksum for file \"l1.txt\"");
        QTest::newRow("rewritten in place") << "rewrite" << true << false << QStringList{ "l1.txt" }
            << unexpected;
        QTest::newRow("replaced by another file") << "replace" << true << false << QStringList{ "l1.txt" }
            << unexpected;
        // The new content is acceptable, but that can only be known by reading the file and
        // computing its digest again.
        QTest::newRow("rewritten to content with a marker") << "rewrite marked" << true << true
            << QStringList{ "l1.txt" } << QString();
        // The file itself is untouched here. A matching stamp is not enough: without the marker
        // the file is read again and refused.
        QTest::newRow("marker removed") << "remove marker" << true << false << QStringList{ "l1.txt" }
            << unexpected;
        // There is no file left to open, so the list of reads is empty although the check fails.
        QTest::newRow("file removed") << "remove" << true << false << QStringList()
            << QString("^Cannot open .*l1.txt\" for reading:");
        // Checked within the second of its writing (unless the second ended
        // in between): its times could repeat, so it was not stamped.
        QTest::newRow("rewritten in the second of the first check") << "rewrite" << false << false
            << QStringList{ "l1.txt" } << unexpected;
    }

    // Checks once to create the stamps, makes one change to l1.txt or its marker, then checks
    // again with the same object and compares result, warning and files opened.
    void changedFilesAreReadAgain()
    {
        QFETCH(QString, change);
        QFETCH(bool, settle);
        QFETCH(bool, valid);
        QFETCH(QStringList, read);
        QFETCH(QString, warning);

        Metadata item(freshDir() + "/item");
        makeItemWithLicences(item.path(), 3);
        const QString file = item.path() + "/pkg/l1.txt";
        if (settle)
            QVERIFY(waitUntilSettled(item.path() + "/pkg/l2.txt"));
        QVERIFY(item.isValid());
        // Confirms the starting point: with all three files stamped, a read in the second check
        // must come from the change.
        if (settle)
            QCOMPARE(item.fileStamps().size(), 3);

        // Same size as "licence 1".
        const QByteArray changed = "changed 1";
        if (change == "rewrite") {
            QVERIFY(rewriteKeepingTime(file, changed));
        } else if (change == "replace") {
            QVERIFY(replaceKeepingTime(file, changed));
        } else if (change == "rewrite marked") {
            QVERIFY(rewriteKeepingTime(file, changed));
            QVERIFY(writeFile(item.path() + "/pkg/" + sha1Hex(changed) + ".sha1", ""));
        } else if (change == "remove marker") {
            QVERIFY(QFile::remove(item.path() + "/pkg/" + sha1Hex("licence 1") + ".sha1"));
        } else if (change == "remove") {
            QVERIFY(QFile::remove(file));
        }

        // Created after the first check and the change, so that neither the earlier reads nor the
        // writes of the test itself are recorded.
        OpenedFiles opened(item.path() + "/pkg");
        QVERIFY(opened.isValid());
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QCOMPARE(item.isValid(), valid);
        QStringList names = opened.take();
        // How many times a file is opened does not matter here, just which files are.
        names.removeDuplicates();
        names.sort();
        // Without settling, l0.txt and l2.txt may lack stamps as well and be read again, so the
        // test asks only that the changed file is among the names. Such a row must list at least
        // one file in read, as first() needs an element.
        if (settle)
            QCOMPARE(names, read);
        else
            QVERIFY2(names.contains(read.first()), qPrintable(names.join(' ')));
        if (valid) {
            // Changed within this second, so in all likelihood not stamped
            // until settled; never with the old digest.
            QVERIFY(item.hasNewFileStamps());
            const QJsonObject stamps = item.fileStamps();
            // The untouched files keep the stamps from the first check; a change to one file must
            // not drop the others.
            QVERIFY(stamps.contains("pkg/l0.txt") && stamps.contains("pkg/l2.txt"));
            QVERIFY(!stamps.contains("pkg/l1.txt") || stamps.value("pkg/l1.txt").toString()
                    .startsWith(QString::fromLatin1(sha1Hex(changed))));
        }
    }

    // The check's parse goes to the package tree once, parsed with the
    // repository's script flag, and not when the file changed since or
    // cannot be parsed as a tree reads it.
    void descriptionIsHandedOverOnce_data()
    {
        QTest::addColumn<QByteArray>("releaseDate");
        QTest::addColumn<bool>("rewrite");
        QTest::addColumn<bool>("handed");

        QTest::newRow("unchanged") << QByteArray("<ReleaseDate>2024-01-01</ReleaseDate>") << false << true;
        QTest::newRow("rewritten after the check") << QByteArray("<ReleaseDate>2024-01-01</ReleaseDate>")
            << true << false;
        // Without a ReleaseDate the check of the item still passes, but the package tree would not
        // accept the list, so no description is handed over.
        QTest::newRow("not a valid package list") << QByteArray() << false << false;
    }

    void descriptionIsHandedOverOnce()
    {
        QFETCH(QByteArray, releaseDate);
        QFETCH(bool, rewrite);
        QFETCH(bool, handed);

        Metadata item(freshDir() + "/item");
        Repository repository(QUrl("https://example.com/repo"), true, false);
        // Switched on so that the test can tell whether the flag reached the parse: the
        // description must match this value and not its opposite.
        repository.setPostLoadComponentScript(true);
        item.setRepository(repository);
        const QByteArray xml = updatesXml("handed", "<PackageUpdate><Name>pkg</Name><Version>1.0</Version>"
                                          + releaseDate + "<Script>s.qs</Script></PackageUpdate>");
        makeItem(item.path(), xml);
        QVERIFY(writeFile(item.path() + "/pkg/s.qs", "script"));
        QVERIFY(writeFile(item.path() + "/pkg/" + sha1Hex("script") + ".sha1", ""));
        const QString updates = item.path() + "/Updates.xml";
        QVERIFY(waitUntilSettled(updates));
        QVERIFY(item.isValid());
        // "new" is as long as "pkg", so neither the size nor the kept time gives the change away.
        // A description parsed from the old text must still not be handed over.
        if (rewrite)
            QVERIFY(rewriteKeepingTime(updates, QByteArray(xml).replace("pkg", "new")));

        const LumoUpdater::UpdatesInfo description = item.takeDescription();
        QCOMPARE(description.isParsedAs(updates, item.repository().postLoadComponentScript()), handed);
        // Holds in every row: a description parsed with the flag set does not count for the other
        // value, and one not handed over counts for neither.
        QVERIFY(!description.isParsedAs(updates, !item.repository().postLoadComponentScript()));
        if (handed) {
            QCOMPARE(description.updateInfoCount(), 1);
            QCOMPARE(description.updateInfo(0).data.value("Name").toString(), QString("pkg"));
        }
        // The first call gave the description away, so a second one has nothing left that matches,
        // whatever the row.
        QVERIFY(!item.takeDescription().isParsedAs(updates, item.repository().postLoadComponentScript()));
    }

    void persistentRepositoryPath()
    {
        const QString dir = freshDir();
        Metadata item(dir);
        // Nothing is kept without the file: every call tries again and warns.
        for (int call = 0; call < 2; ++call) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot open .*repository.txt\" for reading:"));
            QVERIFY(item.persistentRepositoryPath().isEmpty());
        }

        // Only the path of the URL is kept, in encoded form: scheme and host are dropped and "a b"
        // becomes a%20b. The file is written at once.
        item.setPersistentRepositoryPath(QUrl("https://example.com/a b/repo/"));
        QCOMPARE(readFile(dir + "/repository.txt"), QByteArray("/a%20b/repo/"));
        // The same path again writes nothing, even with the file gone.
        QVERIFY(QFile::remove(dir + "/repository.txt"));
        // Another scheme and host with the same encoded path count as no change, so the deleted
        // file does not come back.
        item.setPersistentRepositoryPath(QUrl("http://other.example/a%20b/repo/"));
        QVERIFY(!QFile::exists(dir + "/repository.txt"));
        // The file is gone, so this value comes from memory.
        QCOMPARE(item.persistentRepositoryPath(), QString("/a%20b/repo/"));

        // A new object has nothing in memory and must read the file. White space around the stored
        // path is removed.
        Metadata reread(dir);
        QVERIFY(writeFile(dir + "/repository.txt", "  /stored/path \n"));
        QCOMPARE(reread.persistentRepositoryPath(), QString("/stored/path"));
    }

    void obsoletes_data()
    {
        // An empty URL leaves the item without a repository and so inactive. A null stored value
        // means that no repository.txt is written.
        QTest::addColumn<QString>("thisUrl");
        QTest::addColumn<QByteArray>("thisStored");
        QTest::addColumn<QString>("otherUrl");
        QTest::addColumn<QByteArray>("otherStored");
        QTest::addColumn<bool>("obsoletes");

        // The URL path is /x, so the match can only come from the two stored paths.
        QTest::newRow("same stored path") << "http://a/x" << QByteArray("/repo") << "" << QByteArray("/repo") << true;
        // This item has no stored path; the path of its URL, /repo, is compared with the stored
        // path of the other, and the host plays no part.
        QTest::newRow("own URL path matches on another host")
            << "http://b.example/repo" << QByteArray() << "" << QByteArray("/repo") << true;
        // Two items that both lack a stored path count as matching, even though the URL path /x of
        // this one equals nothing.
        QTest::newRow("both without stored path") << "http://a/x" << QByteArray() << "" << QByteArray() << true;
        QTest::newRow("other repository") << "http://a/x" << QByteArray("/one") << "" << QByteArray("/two") << false;
        // The paths match, but an item that is still active is not made obsolete.
        QTest::newRow("other is active") << "http://a/x" << QByteArray("/repo")
            << "http://a/y" << QByteArray("/repo") << false;
        QTest::newRow("this is inactive") << "" << QByteArray("/repo") << "" << QByteArray("/repo") << false;
    }

    void obsoletes()
    {
        QFETCH(QString, thisUrl);
        QFETCH(QByteArray, thisStored);
        QFETCH(QString, otherUrl);
        QFETCH(QByteArray, otherStored);
        QFETCH(bool, obsoletes);

        const QString dir = freshDir();
        Metadata self(dir + "/self");
        Metadata other(dir + "/other");
        QDir().mkpath(self.path());
        QDir().mkpath(other.path());
        // Tests for null, not for empty: an empty but non-null value would write an empty
        // repository.txt, which is a different case.
        if (!thisStored.isNull())
            QVERIFY(writeFile(self.path() + "/repository.txt", thisStored));
        if (!otherStored.isNull())
            QVERIFY(writeFile(other.path() + "/repository.txt", otherStored));
        if (!thisUrl.isEmpty())
            self.setRepository(Repository(QUrl(thisUrl), true, false));
        if (!otherUrl.isEmpty())
            other.setRepository(Repository(QUrl(otherUrl), true, false));

        QCOMPARE(self.obsoletes(&other), obsoletes);
        // A null item is answered with false in every row, also where the two items match.
        QVERIFY(!self.obsoletes(nullptr));
    }

    void repositoryUpdatesAreFoundByText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("found");
        QTest::newRow("element") << QByteArray("<Updates>\n  <RepositoryUpdate>\n</RepositoryUpdate></Updates>") << true;
        // The search works on the text and not on parsed elements, so a tag inside a comment
        // counts as found.
        QTest::newRow("inside a comment") << QByteArray("<Updates><!-- <RepositoryUpdate> --></Updates>") << true;
        // The closing bracket is part of the text looked for, so a space before it prevents the
        // match.
        QTest::newRow("space before the bracket") << QByteArray("<Updates><RepositoryUpdate ></RepositoryUpdate></Updates>") << false;
        QTest::newRow("split across lines") << QByteArray("<Updates><Repository\nUpdate></Updates>") << false;
        QTest::newRow("none") << QByteArray("<Updates/>") << false;
        // The file is read in pieces of 256 KiB.
        const QByteArray padding(256 * 1024 - 9 - 7, ' ');
        // The opening tag of Updates takes 9 bytes, so RepositoryUpdate starts 7 bytes before the
        // 256 KiB boundary. Its 18 bytes are split into 7 and 11, and a search of each piece on
        // its own would miss it.
        QTest::newRow("across a read boundary")
            << QByteArray("<Updates>" + padding + "<RepositoryUpdate></RepositoryUpdate></Updates>") << true;
        // With the padding doubled the tag starts at byte 524265 and ends 5 bytes before the
        // second boundary, so it lies wholly within the second piece.
        QTest::newRow("after a read boundary")
            << QByteArray("<Updates>" + padding + padding + "<RepositoryUpdate></RepositoryUpdate></Updates>") << true;
        const QString utf16 = QStringLiteral("<Updates><RepositoryUpdate></RepositoryUpdate></Updates>");
        // The length is passed explicitly because every second byte of this text is zero. The
        // units are in the byte order of the machine, which agrees with this mark on little-endian
        // ones. A plain byte search would not find the tag, so the text has to be decoded.
        QTest::newRow("UTF-16 with a byte order mark")
            << QByteArray("\xff\xfe" + QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2))
            << true;
    }

    void repositoryUpdatesAreFoundByText()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, found);
        Metadata item(freshDir());
        makeItem(item.path(), content);
        QCOMPARE(item.containsRepositoryUpdates(), found);
    }

    void packageUpdateReader_data()
    {
        // readVersion and readChecksum are passed to the reader, found is its return value,
        // telling whether a meta element was among the children. "keep" in the last two columns
        // means the output string was left as it was.
        QTest::addColumn<QByteArray>("children");
        QTest::addColumn<bool>("readVersion");
        QTest::addColumn<bool>("readChecksum");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("sha1");

        QTest::newRow("plain") << QByteArray("<Name>p</Name><Version>2.0</Version><SHA1>ab</SHA1>")
            << true << true << false << "2.0" << "ab";
        QTest::newRow("meta element") << QByteArray("<Name>p</Name><Licenses/>")
            << true << true << true << "keep" << "keep";
        // With reading switched off the version comes back empty, not with its old text. The
        // checksum stays as it was because there is no SHA1 element.
        QTest::newRow("version not read") << QByteArray("<Name>p</Name><Version>2.0</Version>")
            << false << true << false << "" << "keep";
        // Unlike the version, a checksum that is not to be read keeps its old text although the
        // element is there.
        QTest::newRow("checksum not read") << QByteArray("<Name>p</Name><SHA1>ab</SHA1><Translations/>")
            << true << false << true << "keep" << "keep";
    }

    void packageUpdateReader()
    {
        QFETCH(QByteArray, children);
        QFETCH(bool, readVersion);
        QFETCH(bool, readChecksum);
        QFETCH(bool, found);
        QFETCH(QString, version);
        QFETCH(QString, sha1);

        QDomDocument document;
        QVERIFY(document.setContent("<PackageUpdate>" + children + "</PackageUpdate>"));
        QString name;
        // Both outputs start with a text that no row has in its XML, so an untouched string can be
        // told from one that was cleared or filled.
        QString readVersionText = "keep";
        QString readSha1 = "keep";
        QCOMPARE(parsePackageUpdate(document.documentElement().childNodes(), name, readVersionText,
                                    readSha1, readVersion, readChecksum), found);
        QCOMPARE(name, QString("p"));
        QCOMPARE(readVersionText, version);
        QCOMPARE(readSha1, sha1);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_MetadataCacheItem)
#include "tst_metadatacacheitem.moc"
