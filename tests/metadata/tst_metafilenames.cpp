/*
 * Feeds small package descriptions to two readers of meta file names, UpdatesInfo with recording
 * switched on and the streamed readMetaFileNames(), and checks that they agree. Each data row
 * carries a document, whether UpdatesInfo should vouch for its list, and the expected list as
 * text. The document is written to a file for the first reader and served from memory to the
 * second, and the two results are compared as strings made by describe(). Where UpdatesInfo is
 * expected to decline, its answer of false is all that is checked.
 */
#include "metafilenames.h"
#include "updatesinfo.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using LumoUpdater::PackageMetaFiles;
using LumoUpdater::UpdatesInfo;

namespace {

const QByteArray header = "<Updates><ApplicationName>A</ApplicationName>"
                          "<ApplicationVersion>1.0</ApplicationVersion>";

// The children come after the fixed name, version and date, so a row can override these by passing
// a second Name or Version.
QByteArray package(const QByteArray &children)
{
    return "<PackageUpdate><Name>pkg</Name><Version>1.0</Version><ReleaseDate>2024-01-01</ReleaseDate>"
        + children + "</PackageUpdate>";
}

// Well-formed as long as the children are; rows that need another root, a second package or a
// missing end tag join header and package() by hand.
QByteArray document(const QByteArray &children)
{
    return header + package(children) + "</Updates>";
}

QString describe(const QList<PackageMetaFiles> &packages)
{
    QStringList parts;
    for (const PackageMetaFiles &package : packages)
        parts.append(package.name + QLatin1Char('/') + package.version + QLatin1Char(':') + package.files.join(u','));
    return parts.join(QLatin1String("; "));
}

} // namespace

// The package tree's parse tells the meta files to check only where it
// reads them exactly as the streamed reading of the cache does.
class tst_MetaFileNames : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    void bothReadingsAgree_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // False means that metaFiles() must decline; the files column is then not looked at and
        // stays empty.
        QTest::addColumn<bool>("told");
        QTest::addColumn<QString>("files");

        // The empty string means that the package is not listed at all, unlike the rows below that
        // expect "pkg/1.0:", a listed package without files.
        QTest::newRow("no meta element") << document("<Description>d</Description>") << true << QString();
        QTest::newRow("script and licences") << document("<Script>s.qs</Script><Licenses>"
            "<License name=\"L\" file=\"l.txt\"/><License name=\"M\" file=\"m.txt\"/></Licenses>")
            << true << "pkg/1.0:s.qs,l.txt,m.txt";
        // The expected list is grouped by kind: both scripts come first, in document order,
        // although the Licenses element precedes them.
        QTest::newRow("scripts before licences whatever their order") << document("<Licenses>"
            "<License name=\"L\" file=\"l.txt\"/></Licenses><Script>a.qs</Script><Script postLoad=\"true\">b.qs</Script>")
            << true << "pkg/1.0:a.qs,b.qs,l.txt";
        QTest::newRow("only the first Licenses") << document("<Licenses><License name=\"L\" file=\"a.txt\"/>"
            "</Licenses><Licenses><License name=\"L\" file=\"b.txt\"/></Licenses>") << true << "pkg/1.0:a.txt";
        QTest::newRow("licence without file") << document("<Licenses><License name=\"L\"/></Licenses>")
            << true << "pkg/1.0:";
        QTest::newRow("other child of Licenses") << document("<Licenses><Other file=\"o.txt\">x</Other>"
            "<License name=\"L\" file=\"l.txt\">text</License></Licenses>") << true << "pkg/1.0:l.txt";
        // Such an element gets the package listed, but the names given as its text are not
        // expected among the files.
        QTest::newRow("forms and translations as text") << document("<UserInterfaces>a.ui, b.ui</UserInterfaces>"
            "<Translations>de.qm</Translations>") << true << "pkg/1.0:";
        // package() has already written pkg and 1.0; the later elements replace them in the
        // expected entry.
        QTest::newRow("last name and version") << document("<Name>other</Name><Version>2.0</Version>"
            "<Script>s.qs</Script>") << true << "other/2.0:s.qs";
        QTest::newRow("children the check passes over") << document("<DisplayName xml:lang=\"xx\">Andere</DisplayName>"
            "<DisplayName>Shown</DisplayName><DisplayName>Second</DisplayName>"
            "<UpdateFile CompressedSize=\"1\" UncompressedSize=\"2\"/><TreeName moveChildren=\"true\">t</TreeName>"
            "<Operations><Operation name=\"Mkdir\"><Argument>@TargetDir@/x</Argument></Operation></Operations>"
            "<Script>s.qs</Script>") << true << "pkg/1.0:s.qs";
        // Names are compared after XML decoding, so the escaped ampersand is expected as a plain
        // one and CDATA counts like ordinary text.
        QTest::newRow("entity and CDATA in names") << document("<Script>a&amp;b.qs</Script>"
            "<Script><![CDATA[c.qs]]></Script>") << true << "pkg/1.0:a&b.qs,c.qs";
        QTest::newRow("comments between children") << document("<!-- c --><Script>s.qs</Script><!-- d -->")
            << true << "pkg/1.0:s.qs";
        // The PackageUpdate inside Other is not a direct child of the root, so x.qs must not show
        // up in the list.
        QTest::newRow("second package, other root child") << QByteArray(header + "<Other><PackageUpdate><Name>x"
            "</Name><Script>x.qs</Script></PackageUpdate></Other>" + package("<Script>s.qs</Script>")
            + "<PackageUpdate><Name>two</Name><Version>3</Version><ReleaseDate>2024-01-01</ReleaseDate>"
              "<Licenses><License name=\"L\" file=\"t.txt\"/></Licenses></PackageUpdate></Updates>")
            << true << "pkg/1.0:s.qs; two/3:t.txt";
        QTest::newRow("default namespace") << QByteArray("<Updates xmlns=\"urn:u\"><ApplicationName>A"
            "</ApplicationName><ApplicationVersion>1</ApplicationVersion>" + package("<Script>s.qs</Script>")
            + "</Updates>") << true << "pkg/1.0:s.qs";

        // Left to the cache's own reading.
        QTest::newRow("comment in a script name") << document("<Script>s.<!-- x -->qs</Script>") << false << QString();
        QTest::newRow("white space alone") << document("<Script> </Script>") << false << QString();
        // The comment splits the text of Name in two. Between children a comment does no harm, as
        // a row above shows; inside a name it makes the parse decline.
        QTest::newRow("name around a comment") << document("<Name>p<!---->kg</Name><Script>s.qs</Script>")
            << false << QString();
        QTest::newRow("type declaration") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Updates>"
            + document("<Script>s.qs</Script>")) << false << QString();
        QTest::newRow("declared entity") << QByteArray("<!DOCTYPE Updates [<!ENTITY e \"s.qs\">]>"
            + document("<Script>&e;</Script>")) << false << QString();
        QTest::newRow("undeclared entity") << document("<Script>&e;</Script>") << false << QString();
        // The prefix puts Script alone into another namespace. In the default namespace row above,
        // root and children share one, and that document is accepted.
        QTest::newRow("prefixed meta element") << QByteArray("<Updates xmlns:x=\"urn:x\"><ApplicationName>A"
            "</ApplicationName><ApplicationVersion>1</ApplicationVersion>" + package("<x:Script>s.qs</x:Script>")
            + "</Updates>") << false << QString();
        QTest::newRow("element in an ignored display name") << document("<DisplayName xml:lang=\"xx\">"
            "<Name>other</Name></DisplayName><Script>s.qs</Script>") << false << QString();
        QTest::newRow("element in UpdateFile") << document("<UpdateFile><Script>s.qs</Script></UpdateFile>")
            << false << QString();
        QTest::newRow("element in a License") << document("<Licenses><License name=\"L\" file=\"a.txt\">"
            "<License name=\"M\" file=\"b.txt\"/></License></Licenses>") << false << QString();
        QTest::newRow("Licenses in Licenses") << document("<Licenses><Licenses/><License name=\"L\" file=\"l.txt\"/>"
            "</Licenses>") << false << QString();
        QTest::newRow("forms as elements") << document("<UserInterfaces><UserInterface>a.ui</UserInterface>"
            "</UserInterfaces>") << false << QString();
        QTest::newRow("other child of Operations") << document("<Operations><Step><Script>s.qs</Script></Step>"
            "</Operations>") << false << QString();
        QTest::newRow("content after the root") << QByteArray(document("<Script>s.qs</Script>") + "<More/>")
            << false << QString();
        // Spelled out by hand because package() puts in a ReleaseDate.
        QTest::newRow("package without release date") << QByteArray(header + "<PackageUpdate><Name>p</Name>"
            "<Version>1</Version><Script>s.qs</Script></PackageUpdate></Updates>") << false << QString();
        // The end tag of the root is left out, so the document is not well-formed.
        QTest::newRow("broken document") << QByteArray(header + package("<Script>s.qs</Script>")) << false
            << QString();
    }

    void bothReadingsAgree()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, told);
        QFETCH(QString, files);

        // The row's tag names the file, so that rows do not overwrite each other in the shared
        // directory: "no meta element" becomes no-meta-element.xml.
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')
                                            + QLatin1String(".xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
        // Closing flushes the data; UpdatesInfo is given just the path and could otherwise find
        // the file short.
        file.close();

        UpdatesInfo description;
        description.setFileName(path);
        // Requested before the parse; recordingIsOff() shows that without it metaFiles() returns
        // false even for a valid description.
        description.setRecordMetaFiles(true);
        description.parseFile();
        QList<PackageMetaFiles> parsed;
        QCOMPARE(description.metaFiles(&parsed), told);

        QBuffer buffer(&xml);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QList<PackageMetaFiles> streamed;
        const bool read = Tavlo::readMetaFileNames(&buffer, &streamed);
        // The readers are compared with each other and then with the row, so that a mistake common
        // to both shows up too. After a refusal the streamed result is left unchecked.
        if (told) {
            QVERIFY(read);
            QCOMPARE(describe(parsed), describe(streamed));
            QCOMPARE(describe(parsed), files);
        }
    }

    void recordingIsOff()
    {
        const QString path = m_dir.filePath(QStringLiteral("off.xml"));
        QFile file(path);
        const QByteArray xml = document("<Script>s.qs</Script>");
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
        file.close();
        UpdatesInfo description;
        description.setFileName(path);
        description.parseFile();
        // Rules out a failed parse as the reason for the refusal below.
        QVERIFY(description.isValid());
        QList<PackageMetaFiles> packages;
        QVERIFY(!description.metaFiles(&packages));
    }
};

QTEST_GUILESS_MAIN(tst_MetaFileNames)
#include "tst_metafilenames.moc"
