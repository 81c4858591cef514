#include "update.h"
#include "updatesinfo.h"

#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <utility>

using LumoUpdater::Update;
using LumoUpdater::UpdateInfo;
using LumoUpdater::UpdatesInfo;

using TreeName = std::pair<QString, bool>;
using OperationList = QList<std::pair<QString, QVariant>>;

namespace {

const char header[] = "<Updates><ApplicationName>App</ApplicationName>"
                      "<ApplicationVersion>1.0</ApplicationVersion>";

QByteArray package(const QByteArray &body)
{
    return "<PackageUpdate><Name>A</Name><Version>1.0</Version><ReleaseDate>2024-01-01</ReleaseDate>"
        + body + "</PackageUpdate>";
}

QString invalid(const QString &detail)
{
    return QStringLiteral("Updates.xml contains invalid content: %1").arg(detail);
}

constexpr int largeCount = 4000;
constexpr int largeMiddle = 2345;

// A description large enough to be read in parts: count packages of about
// 600 bytes, each with a licence; body(i) may add to or replace package i.
template<typename Body>
QByteArray largeDescription(const QByteArray &root, int count, Body body)
{
    const QByteArray description(420, 'd');
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root
        + "\n<ApplicationName>App</ApplicationName><ApplicationVersion>1.0</ApplicationVersion>\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray name = QByteArray("p") + QByteArray::number(i).rightJustified(5, '0');
        QByteArray package = "<PackageUpdate><Name>" + name + "</Name><DisplayName>" + name
            + "</DisplayName><Description>" + description + "</Description><Version>1.0</Version>"
              "<ReleaseDate>2024-01-01</ReleaseDate><Licenses><License name=\"L\" file=\"license.txt\"/>"
              "</Licenses></PackageUpdate>\n";
        xml += body(i, package);
    }
    return xml + "</Updates>\n";
}

} // namespace

class tst_UpdatesInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QByteArray &content, const QString &name = QStringLiteral("Updates.xml"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }

    UpdatesInfo parse(const QByteArray &content, bool postLoad = false)
    {
        UpdatesInfo info(postLoad);
        info.setFileName(write(content));
        info.parseFile();
        return info;
    }

    UpdateInfo parseOne(const QByteArray &body, bool postLoad = false)
    {
        const UpdatesInfo info = parse(header + package(body) + "</Updates>", postLoad);
        if (!info.isValid() || info.updateInfoCount() != 1)
            qWarning("fixture did not parse: %s", qPrintable(info.errorString()));
        return info.updateInfo(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
    }

    void unreadAndMissingFile()
    {
        UpdatesInfo info;
        QVERIFY(!info.isValid());
        const QString path = m_dir.filePath(QStringLiteral("absent.xml"));
        info.setFileName(path);
        info.parseFile();
        QVERIFY(!info.isValid());
        QCOMPARE(info.errorString(), QStringLiteral("Cannot read \"%1\"").arg(path));
    }

    void validity_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("count");

        QTest::newRow("valid") << QByteArray(header + package("") + package("") + "</Updates>")
                               << QString() << 2;
        QTest::newRow("application elements last")
            << QByteArray("<Updates>" + package("") + "<ApplicationName>App</ApplicationName>"
                          "<ApplicationVersion>1</ApplicationVersion></Updates>")
            << QString() << 1;
        QTest::newRow("wrong root")
            << QByteArray("<Packages><ApplicationName>A</ApplicationName></Packages>")
            << invalid(QStringLiteral("Root element Packages unexpected, should be \"Updates\".")) << 0;
        QTest::newRow("empty file") << QByteArray()
                                    << invalid(QStringLiteral("ApplicationName element is missing.")) << 0;
        QTest::newRow("not xml") << QByteArray("\x01\x02 garbage")
                                 << invalid(QStringLiteral("ApplicationName element is missing.")) << 0;
        QTest::newRow("empty application name")
            << QByteArray("<Updates><ApplicationName/><ApplicationVersion>1</ApplicationVersion></Updates>")
            << invalid(QStringLiteral("ApplicationName element is missing.")) << 0;
        QTest::newRow("no application version")
            << QByteArray("<Updates><ApplicationName>A</ApplicationName></Updates>")
            << invalid(QStringLiteral("ApplicationVersion element is missing.")) << 0;
        QTest::newRow("no release date")
            << QByteArray(header + package("") + "<PackageUpdate><Name>B</Name><Version>1</Version>"
                                                 "</PackageUpdate>" + package("") + "</Updates>")
            << invalid(QStringLiteral("PackageUpdate element without ReleaseDate")) << 1;
        QTest::newRow("empty release date accepted")
            << QByteArray(header + QByteArray("<PackageUpdate><Name>B</Name><Version>1</Version>"
                                              "<ReleaseDate/></PackageUpdate></Updates>"))
            << QString() << 1;
        QTest::newRow("no name and no version")
            << QByteArray(header + QByteArray("<PackageUpdate><ReleaseDate>x</ReleaseDate></PackageUpdate></Updates>"))
            << invalid(QStringLiteral("PackageUpdate element without Name")) << 0;
        QTest::newRow("no version")
            << QByteArray(header + QByteArray("<PackageUpdate><Name>B</Name><ReleaseDate/></PackageUpdate></Updates>"))
            << invalid(QStringLiteral("PackageUpdate element without Version")) << 0;
        QTest::newRow("repository parts skipped whole")
            << QByteArray(header + QByteArray("<RepositoryUpdate><PackageUpdate><Name>X</Name></PackageUpdate>"
                                              "<Repository action=\"add\"/></RepositoryUpdate>"
                                              "<MetadataName>m.7z</MetadataName><Checksum>abc</Checksum>")
                          + package("") + "</Updates>")
            << QString() << 1;
        // Malformed input ends every loop at the first error; what was read is judged.
        QTest::newRow("cut off inside a complete package")
            << QByteArray(header + QByteArray("<PackageUpdate><Name>A</Name><Version>1</Version>"
                                              "<ReleaseDate>d</ReleaseDate><Descri"))
            << QString() << 1;
        QTest::newRow("cut off before the release date")
            << QByteArray(header + QByteArray("<PackageUpdate><Name>A</Name><Version>1</Vers"))
            << invalid(QStringLiteral("PackageUpdate element without ReleaseDate")) << 0;
        QTest::newRow("element inside Name")
            << QByteArray(header + QByteArray("<PackageUpdate><Version>1</Version><ReleaseDate/>"
                                              "<Name>A<b/></Name></PackageUpdate>") + package("") + "</Updates>")
            << QString() << 1;
        QTest::newRow("mismatched tags")
            << QByteArray(header + package("<Foo></Bar>") + package("") + "</Updates>")
            << QString() << 1;
        QTest::newRow("element inside ApplicationName")
            << QByteArray("<Updates><ApplicationName><x/></ApplicationName><ApplicationVersion>1</ApplicationVersion></Updates>")
            << invalid(QStringLiteral("ApplicationName element is missing.")) << 0;
    }

    void validity()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QFETCH(int, count);
        const UpdatesInfo info = parse(content);
        QCOMPARE(info.isValid(), error.isEmpty());
        QCOMPARE(info.errorString(), error);
        QCOMPARE(info.updateInfoCount(), count);
    }

    void elementTexts_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << QByteArray("<Default>false</Default>") << "false";
        QTest::newRow("empty") << QByteArray("<Default></Default>") << "";
        QTest::newRow("entities") << QByteArray("<Default>a &amp; b &lt;c&gt;</Default>") << "a & b <c>";
        QTest::newRow("comment inside") << QByteArray("<Default>a<!-- x -->b</Default>") << "ab";
        QTest::newRow("CDATA") << QByteArray("<Default><![CDATA[<raw>]]></Default>") << "<raw>";
        QTest::newRow("longer than the shared texts")
            << QByteArray("<Default>" + QByteArray(100, 'y') + "</Default>") << QString(100, QLatin1Char('y'));
    }

    // Texts read the way readElementText reads them; a recurring text reads
    // the same in every record.
    void elementTexts()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, expected);
        const UpdatesInfo info = parse(header + package(element) + package(element) + "</Updates>");
        QVERIFY2(info.isValid(), qPrintable(info.errorString()));
        QCOMPARE(info.updateInfoCount(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(info.updateInfo(i).data.value(QStringLiteral("Default")).toString(), expected);
    }

    // Script and licence tables of neighbouring records never leak into
    // each other, also when one record interleaves them.
    void tablesPerRecord()
    {
        const QByteArray licence = "<Licenses><License name=\"L\" file=\"l.txt\"/></Licenses>";
        const UpdatesInfo info = parse(header
            + package("<Script>a.qs</Script>" + licence + "<Script postLoad=\"true\">b.qs</Script>")
            + package(licence + "<Script>a.qs</Script>")
            + package("<Licenses><License name=\"L\" file=\"other.txt\" priority=\"2\"/></Licenses>")
            + "</Updates>");
        QVERIFY2(info.isValid(), qPrintable(info.errorString()));
        QCOMPARE(info.updateInfoCount(), 3);
        const auto scripts = [&info](int i) {
            return info.updateInfo(i).data.value(QStringLiteral("Script")).toHash();
        };
        const auto licences = [&info](int i) {
            return info.updateInfo(i).data.value(QStringLiteral("Licenses")).toHash();
        };
        QCOMPARE(scripts(0), (QVariantHash{ { "installScript", "a.qs" }, { "postLoadScript", "b.qs" } }));
        QCOMPARE(scripts(1), (QVariantHash{ { "installScript", "a.qs" } }));
        QVERIFY(!info.updateInfo(2).data.contains(QStringLiteral("Script")));
        const QVariantMap first{ { "file", "l.txt" }, { "priority", "0" } };
        QCOMPARE(licences(0), (QVariantHash{ { "L", first } }));
        QCOMPARE(licences(1), (QVariantHash{ { "L", first } }));
        QCOMPARE(licences(2), (QVariantHash{ { "L", QVariantMap{ { "file", "other.txt" }, { "priority", "2" } } } }));
        QCOMPARE(info.updateInfo(0).data.value(QStringLiteral("Licenses")).typeId(), int(QMetaType::QVariantHash));
    }

    void applicationAndRecords()
    {
        const UpdatesInfo info = parse(
            "<?xml version=\"1.0\"?><Updates><ApplicationName>First</ApplicationName>"
            "<ApplicationName>My App, Other</ApplicationName><ApplicationVersion>2.0</ApplicationVersion>"
            + package("") + package("<Name>B</Name>") + "</Updates>");
        QVERIFY(info.isValid());
        QCOMPARE(info.applicationName(), QStringLiteral("My App, Other"));
        QCOMPARE(info.applicationVersion(), QStringLiteral("2.0"));
        QCOMPARE(info.updatesInfo().size(), 2);
        QCOMPARE(info.updateInfo(1).data.value(QStringLiteral("Name")).toString(), QStringLiteral("B"));
        QVERIFY(info.updateInfo(-1).data.isEmpty());
        QVERIFY(info.updateInfo(info.updateInfoCount()).data.isEmpty());
    }

    void packageElements()
    {
        const UpdateInfo record = parseOne(
            "<Version inheritVersionFrom=\"base\">2.5</Version>"
            "<TreeName moveChildren=\"True\">a.b</TreeName>"
            "<UpdateFile CompressedSize=\"10\" UncompressedSize=\"20\">ignored</UpdateFile>"
            "<Default>true</Default><Dependencies>x, y</Dependencies>"
            "<Licenses><License name=\"GPL\" file=\"gpl.txt\" priority=\"2\">text</License>"
            "<License name=\"MIT\" file=\"mit.txt\"/><License name=\"GPL\" file=\"gpl3.txt\" priority=\"3\"/></Licenses>"
            "<Operations><Operation name=\"Copy\"><Argument>a</Argument><Argument>b</Argument></Operation>"
            "<Operation name=\"Mkdir\"/></Operations>");
        const QHash<QString, QVariant> &data = record.data;
        QCOMPARE(data.value(QStringLiteral("Version")).toString(), QStringLiteral("2.5"));
        QCOMPARE(data.value(QStringLiteral("inheritVersionFrom")).toString(), QStringLiteral("base"));
        QCOMPARE(data.value(QStringLiteral("TreeName")).value<TreeName>(), TreeName(QStringLiteral("a.b"), true));
        QCOMPARE(data.value(QStringLiteral("CompressedSize")).toString(), QStringLiteral("10"));
        QCOMPARE(data.value(QStringLiteral("UncompressedSize")).toString(), QStringLiteral("20"));
        QVERIFY(!data.contains(QStringLiteral("UpdateFile")));
        QCOMPARE(data.value(QStringLiteral("Default")).toString(), QStringLiteral("true"));
        QCOMPARE(data.value(QStringLiteral("Dependencies")).toString(), QStringLiteral("x, y"));

        const QVariantHash licenses = data.value(QStringLiteral("Licenses")).toHash();
        QCOMPARE(licenses.size(), 2);
        const QVariantMap gpl = licenses.value(QStringLiteral("GPL")).toMap();
        QCOMPARE(gpl.value(QStringLiteral("file")).toString(), QStringLiteral("gpl3.txt"));
        QCOMPARE(gpl.value(QStringLiteral("priority")).toString(), QStringLiteral("3"));
        QCOMPARE(licenses.value(QStringLiteral("MIT")).toMap().value(QStringLiteral("priority")).toString(),
                 QStringLiteral("0"));

        const OperationList operations = data.value(QStringLiteral("Operations")).value<OperationList>();
        QCOMPARE(operations.size(), 2);
        QCOMPARE(operations.at(0).first, QStringLiteral("Copy"));
        QCOMPARE(operations.at(0).second.toStringList(), QStringList({ QStringLiteral("a"), QStringLiteral("b") }));
        QCOMPARE(operations.at(1).first, QStringLiteral("Mkdir"));
        QVERIFY(operations.at(1).second.toStringList().isEmpty());
    }

    void defaultsOfOptionalParts()
    {
        const UpdateInfo record = parseOne("<TreeName>t</TreeName><UpdateFile/><Licenses/><Operations/>"
                                           "<Name>Second</Name>");
        const QHash<QString, QVariant> &data = record.data;
        QCOMPARE(data.value(QStringLiteral("Name")).toString(), QStringLiteral("Second"));
        QVERIFY(data.contains(QStringLiteral("inheritVersionFrom")));
        QCOMPARE(data.value(QStringLiteral("inheritVersionFrom")).toString(), QString());
        QCOMPARE(data.value(QStringLiteral("TreeName")).value<TreeName>(), TreeName(QStringLiteral("t"), false));
        QVERIFY(data.contains(QStringLiteral("CompressedSize")));
        QCOMPARE(data.value(QStringLiteral("UncompressedSize")).toString(), QString());
        QVERIFY(!data.contains(QStringLiteral("Licenses")));
        QVERIFY(data.contains(QStringLiteral("Operations")));
        QVERIFY(data.value(QStringLiteral("Operations")).value<OperationList>().isEmpty());
        QVERIFY(!data.contains(QStringLiteral("Script")));
    }

    void localizedTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("elements");
        QTest::addColumn<QString>("expected");

        const QByteArray plain = "<DisplayName>plain</DisplayName>";
        const QByteArray de = "<DisplayName xml:lang=\"de\">deutsch</DisplayName>";
        const QByteArray fr = "<DisplayName xml:lang=\"fr\">francais</DisplayName>";
        QTest::newRow("first plain wins")
            << "de_DE" << QByteArray("<DisplayName>one</DisplayName><DisplayName>two</DisplayName>")
            << QStringLiteral("one");
        QTest::newRow("plain, de, fr") << "de_DE" << QByteArray(plain + de + fr) << QStringLiteral("deutsch");
        QTest::newRow("fr, de, plain") << "de_DE" << QByteArray(fr + de + plain) << QStringLiteral("deutsch");
        QTest::newRow("de, plain") << "de_DE" << QByteArray(de + plain) << QStringLiteral("deutsch");
        QTest::newRow("upper case DE")
            << "de_DE" << QByteArray(plain + "<DisplayName xml:lang=\"DE\">gross</DisplayName>")
            << QStringLiteral("gross");
        QTest::newRow("dash does not match")
            << "de_DE" << QByteArray(plain + "<DisplayName xml:lang=\"de-DE\">strich</DisplayName>")
            << QStringLiteral("plain");
        QTest::newRow("one letter matches")
            << "de_DE" << QByteArray(plain + "<DisplayName xml:lang=\"d\">d</DisplayName>") << QStringLiteral("d");
        QTest::newRow("last match wins")
            << "de_DE" << QByteArray(de + "<DisplayName xml:lang=\"de_de\">voll</DisplayName>")
            << QStringLiteral("voll");
        QTest::newRow("no match, no plain") << "en_US" << QByteArray(de + fr) << QString();
    }

    void localizedTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, elements);
        QFETCH(QString, expected);
        QLocale::setDefault(QLocale(locale));
        QByteArray description = elements;
        description.replace("DisplayName", "Description");
        const UpdateInfo record = parseOne(elements + description);
        QCOMPARE(record.data.contains(QStringLiteral("DisplayName")), !expected.isNull());
        QCOMPARE(record.data.value(QStringLiteral("DisplayName")).toString(), expected);
        QCOMPARE(record.data.value(QStringLiteral("Description")).toString(), expected);
    }

    void scripts_data()
    {
        QTest::addColumn<QByteArray>("elements");
        QTest::addColumn<bool>("postLoadFlag");
        QTest::addColumn<QString>("installScript");
        QTest::addColumn<QString>("postLoadScript");
        QTest::newRow("TRUE") << QByteArray("<Script postLoad=\"TRUE\">p.qs</Script>") << false
                              << QString() << QStringLiteral("p.qs");
        QTest::newRow("yes") << QByteArray("<Script postLoad=\"yes\">i.qs</Script>") << true
                             << QStringLiteral("i.qs") << QString();
        QTest::newRow("no attribute, flag off") << QByteArray("<Script>i.qs</Script>") << false
                                                << QStringLiteral("i.qs") << QString();
        QTest::newRow("no attribute, flag on") << QByteArray("<Script>p.qs</Script>") << true
                                               << QString() << QStringLiteral("p.qs");
        QTest::newRow("both") << QByteArray("<Script>i.qs</Script><Script postLoad=\"true\">p.qs</Script>")
                              << false << QStringLiteral("i.qs") << QStringLiteral("p.qs");
    }

    void scripts()
    {
        QFETCH(QByteArray, elements);
        QFETCH(bool, postLoadFlag);
        QFETCH(QString, installScript);
        QFETCH(QString, postLoadScript);
        const QVariantHash scripts = parseOne(elements, postLoadFlag).data.value(QStringLiteral("Script")).toHash();
        QCOMPARE(scripts.value(QStringLiteral("installScript")).toString(), installScript);
        QCOMPARE(scripts.value(QStringLiteral("postLoadScript")).toString(), postLoadScript);
        QCOMPARE(scripts.size(), int(!installScript.isEmpty()) + int(!postLoadScript.isEmpty()));
    }

    // A large file is read in parts on several threads; whatever it holds,
    // the result is that of one pass over it.
    void largeFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("application");
        QTest::addColumn<bool>("exact");

        const int count = largeCount;
        const int middle = largeMiddle;
        const QByteArray root = "<Updates>";
        const auto plain = [](int, const QByteArray &package) { return package; };
        const auto at = [](const QByteArray &text, bool before) {
            return [text, before](int i, const QByteArray &package) {
                return i != largeMiddle ? package : before ? text + package : package + text;
            };
        };
        const auto insideMiddle = [](const QByteArray &text) {
            return [text](int i, QByteArray package) {
                return i != largeMiddle ? package : package.replace("</PackageUpdate>", text + "</PackageUpdate>");
            };
        };
        const QString app = QStringLiteral("App");

        QTest::newRow("plain") << largeDescription(root, count, plain) << QString() << count << app << true;
        QTest::newRow("application name again in the middle")
            << largeDescription(root, count, at("<ApplicationName>Later</ApplicationName>", false))
            << QString() << count << QStringLiteral("Later") << true;
        QTest::newRow("comment in the middle")
            << largeDescription(root, count, at("<!-- <PackageUpdate> -->", true)) << QString() << count
            << app << true;
        QTest::newRow("processing instruction in the middle")
            << largeDescription(root, count, at("<?note x?>", true)) << QString() << count << app << true;
        QTest::newRow("prefixed element, namespace on the root")
            << largeDescription("<Updates xmlns:x=\"urn:x\">", count, insideMiddle("<x:Extra>1</x:Extra>"))
            << QString() << count << app << false;
        QTest::newRow("undeclared prefix in the middle")
            << largeDescription(root, count, insideMiddle("<y:Extra>1</y:Extra>"))
            << QString() << middle + 1 << app << false;
        QTest::newRow("mismatched tags in the middle")
            << largeDescription(root, count, insideMiddle("<Foo></Bar>")) << QString() << middle + 1
            << app << false;
        QTest::newRow("package inside a package")
            << largeDescription(root, count, insideMiddle("<PackageUpdate><Name>x</Name></PackageUpdate>"))
            << QString() << middle + 1 << app << false;
        QTest::newRow("no release date in the middle")
            << largeDescription(root, count, [](int i, QByteArray package) {
                   return i != largeMiddle ? package : package.replace("<ReleaseDate>2024-01-01</ReleaseDate>", "");
               })
            << invalid(QStringLiteral("PackageUpdate element without ReleaseDate")) << middle << app << false;
        // Cut after the release date of the middle package: that one is kept.
        const QByteArray whole = largeDescription(root, count, plain);
        qsizetype cut = 0;
        for (int i = 0; i <= middle; ++i)
            cut = whole.indexOf("<Licenses>", cut + 1);
        QTest::newRow("cut off in the middle") << whole.left(cut) << QString() << middle + 1 << app << false;
    }

    void largeFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QFETCH(int, count);
        QFETCH(QString, application);
        QFETCH(bool, exact);
        // Large enough for more than one part.
        QVERIFY(content.size() >= 1024 * 1024);

        UpdatesInfo info;
        info.setFileName(write(content));
        info.setRecordMetaFiles(true);
        info.parseFile();
        QCOMPARE(info.errorString(), error);
        QCOMPARE(info.isValid(), error.isEmpty());
        QCOMPARE(info.updateInfoCount(), count);
        if (error.isEmpty())
            QCOMPARE(info.applicationName(), application);
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0'));
            QCOMPARE(info.updateInfo(i).data.value(QStringLiteral("Name")).toString(), name);
            QCOMPARE(info.updateInfo(i).data.value(QStringLiteral("DisplayName")).toString(), name);
        }
        QList<LumoUpdater::PackageMetaFiles> packages;
        QCOMPARE(info.metaFiles(&packages), exact);
        if (exact) {
            QCOMPARE(packages.size(), count);
            QCOMPARE(packages.constLast().name, QStringLiteral("p%1").arg(count - 1, 5, 10, QLatin1Char('0')));
            QCOMPARE(packages.constLast().files, QStringList{ QStringLiteral("license.txt") });
        }
    }

    void fileNameAndSharing()
    {
        const QString path = write(header + package("") + "</Updates>", QStringLiteral("one.xml"));
        UpdatesInfo info;
        info.setFileName(path);
        info.parseFile();
        QCOMPARE(info.updateInfoCount(), 1);

        const UpdatesInfo copy = info;
        // Same name: nothing cleared, a second parse appends again.
        info.setFileName(path);
        info.parseFile();
        QCOMPARE(info.updateInfoCount(), 2);
        QCOMPARE(copy.updateInfoCount(), 1);

        info.setFileName(m_dir.filePath(QStringLiteral("other.xml")));
        QCOMPARE(info.updateInfoCount(), 0);
        QVERIFY(info.applicationName().isEmpty());
        QVERIFY(info.isValid()); // the outcome of the last parse stays until the next one
        QCOMPARE(copy.fileName(), path);
    }

    void updateData()
    {
        const UpdateInfo record = parseOne("");
        const Tavlo::PackageSource source(QUrl::fromLocalFile(QStringLiteral("/repo")), 3);
        const Update update(source, record);
        QCOMPARE(update.data(QStringLiteral("Name")).toString(), QStringLiteral("A"));
        QCOMPARE(update.data(QStringLiteral("Missing"), 17).toInt(), 17);
        QVERIFY(!update.data(QStringLiteral("Missing")).isValid());
        QCOMPARE(update.packageSource(), source);
        QCOMPARE(Update(source, UpdateInfo()).data(QStringLiteral("Name"), QStringLiteral("d")).toString(),
                 QStringLiteral("d"));
    }
};

QTEST_GUILESS_MAIN(tst_UpdatesInfo)
#include "tst_updatesinfo.moc"
