/*
 * Runs small XML descriptions through the streamed DescriptionScan and checks the result against
 * one built from a QDomDocument of the same bytes. Each data row wraps a body in an Updates root,
 * or brings its own whole text, and states whether the streamed pass can decide it.
 * matchesDocument() checks the return value of read() first and goes on to the fields just for
 * decided rows, so the document is the reference and no expected field values are written down.
 */
#include "descriptionscan.h"

#include <QtCore/QBuffer>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

using namespace Tavlo;

namespace {

// The body goes between the application name and the closing root tag, so a row passes just the
// elements it is about. Rows that need a broken root or a document type build their own bytes
// instead.
QByteArray updates(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?>\n<Updates>\n <ApplicationName>SDK</ApplicationName>\n"
        + body + "</Updates>\n";
}

} // namespace

class tst_DescriptionScan : public QObject
{
    Q_OBJECT

private slots:
    // Where the streamed pass decides, it must give exactly what the
    // document gives; where it cannot, it must say so.
    void matchesDocument_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // The value read() must return. With false the row ends there, as the fields of an
        // undecided scan are not compared.
        QTest::addColumn<bool>("decided");

        QTest::newRow("packages") << updates(
            " <PackageUpdate><Name>a</Name><Version>1.0</Version><SHA1>aa</SHA1>"
            "<Script>s.qs</Script></PackageUpdate>\n"
            " <PackageUpdate>\n  <Name>b</Name>\n  <Version>2.0</Version>\n"
            "  <Licenses><License name=\"L\" file=\"l.txt\"/></Licenses>\n </PackageUpdate>\n"
            " <PackageUpdate><Name>c</Name><Version>3</Version><Description>x</Description>"
            "</PackageUpdate>\n") << true;
        // Two switches with opposite values follow the package, so both ways of reading must
        // settle on the same one.
        QTest::newRow("checksum off after the packages") << updates(
            " <PackageUpdate><Name>a</Name><Version>1</Version><SHA1>aa</SHA1>"
            "<UserInterfaces><UserInterface>u.ui</UserInterface></UserInterfaces></PackageUpdate>\n"
            " <Checksum>False</Checksum>\n <Checksum>true</Checksum>\n") << true;
        QTest::newRow("checksum in capitals") << updates(" <Checksum>TRUE</Checksum>\n") << true;
        QTest::newRow("later children win") << updates(
            " <PackageUpdate><Name>a</Name><Name>b</Name><Version>1</Version><Version>2</Version>"
            "<SHA1>x</SHA1><SHA1>y</SHA1><Translations/></PackageUpdate>\n") << true;
        QTest::newRow("one metadata archive, first elements count") << updates(
            " <SHA1>first</SHA1><MetadataName>meta.7z</MetadataName><SHA1>second</SHA1>"
            "<MetadataName>other.7z</MetadataName>\n"
            " <PackageUpdate><Name>a</Name><Version>1</Version></PackageUpdate>\n") << true;
        QTest::newRow("nested packages are not packages") << updates(
            " <Group><PackageUpdate><Name>hidden</Name><Script>s</Script></PackageUpdate></Group>\n"
            " <PackageUpdate><Name>a</Name><Extra><Name>inner</Name><Script/></Extra></PackageUpdate>\n")
            << true;
        // setContent() leaves namespace processing off by default, so in the document x:Name is
        // another tag than Name. The streamed pass has to tell them apart in the same way.
        QTest::newRow("prefixed names") << updates(
            " <PackageUpdate><x:Name xmlns:x=\"urn:x\">p</x:Name><Name>a</Name></PackageUpdate>\n")
            << true;
        // Both texts must come out resolved: a&b from the CDATA section, and 1&2A for the version,
        // where character 65 is the letter A.
        QTest::newRow("character data and entities") << updates(
            " <PackageUpdate><Name><![CDATA[a&b]]></Name><Version>1&amp;2&#65;</Version></PackageUpdate>\n")
            << true;
        QTest::newRow("empty texts") << updates(
            " <PackageUpdate><Name></Name><Version/></PackageUpdate>\n <PackageUpdate/>\n") << true;
        QTest::newRow("comments and instructions between elements") << updates(
            " <!-- c --><?pi x?><PackageUpdate><!-- c --><Name>a</Name>text<Script/></PackageUpdate>\n")
            << true;
        QTest::newRow("no packages") << updates("") << true;

        QTest::newRow("element inside a name") << updates(
            " <PackageUpdate><Name>a<b>c</b></Name></PackageUpdate>\n") << false;
        QTest::newRow("comment inside a name") << updates(
            " <PackageUpdate><Name>a<!-- c -->b</Name></PackageUpdate>\n") << false;
        // QDomDocument by default drops text nodes made of white space alone, while a streamed
        // reader meets the space, so this row has to stay undecided.
        QTest::newRow("white-space name") << updates(
            " <PackageUpdate><Name> </Name><Script/></PackageUpdate>\n") << false;
        QTest::newRow("element inside the checksum switch") << updates(
            " <Checksum><b>false</b></Checksum>\n") << false;
        QTest::newRow("document type") << QByteArray(
            "<?xml version=\"1.0\"?>\n<!DOCTYPE Updates [<!ENTITY n \"a\">]>\n"
            "<Updates><PackageUpdate><Name>&n;</Name></PackageUpdate></Updates>\n") << false;
        QTest::newRow("repository updates") << updates(
            " <RepositoryUpdate><Repository action=\"add\" url=\"http://127.0.0.1/r\"/></RepositoryUpdate>\n")
            << false;
        // The name is complete before the input breaks off, yet a package already read must not
        // turn malformed text into a decided result.
        QTest::newRow("unclosed") << QByteArray("<Updates><PackageUpdate><Name>a</Name>") << false;
        QTest::newRow("junk after the root") << QByteArray("<Updates/>\n<More/>") << false;
        QTest::newRow("undeclared entity") << updates(
            " <PackageUpdate><Name>&nope;</Name></PackageUpdate>\n") << false;
        QTest::newRow("empty file") << QByteArray() << false;
    }

    void matchesDocument()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, decided);

        QBuffer buffer(&xml);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        DescriptionScan scan;
        QCOMPARE(scan.read(&buffer), decided);
        if (!decided)
            return;
        QDomDocument document;
        QVERIFY(document.setContent(xml));
        const DescriptionScan expected = DescriptionScan::fromDocument(document.documentElement());
        // Sizes come first: a failed QCOMPARE leaves the function, so at(i) cannot run past the
        // end of a shorter list.
        QCOMPARE(scan.packages.size(), expected.packages.size());
        for (qsizetype i = 0; i < scan.packages.size(); ++i) {
            QCOMPARE(scan.packages.at(i).name, expected.packages.at(i).name);
            QCOMPARE(scan.packages.at(i).version, expected.packages.at(i).version);
            QCOMPARE(scan.packages.at(i).sha1, expected.packages.at(i).sha1);
            QCOMPARE(scan.packages.at(i).hasMeta, expected.packages.at(i).hasMeta);
        }
        QCOMPARE(scan.testChecksum, expected.testChecksum);
        QCOMPARE(scan.hasSha1, expected.hasSha1);
        QCOMPARE(scan.sha1, expected.sha1);
        QCOMPARE(scan.hasMetadataName, expected.hasMetadataName);
        QCOMPARE(scan.metadataName, expected.metadataName);
        QVERIFY(scan == expected);
    }
};

QTEST_GUILESS_MAIN(tst_DescriptionScan)
#include "tst_descriptionscan.moc"
