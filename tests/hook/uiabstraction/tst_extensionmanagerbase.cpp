#include "embeddedextensions.h"
#include "extensionmanagerbase.h"
#include "staticextensionregistry.h"
#include "wrapperlogfile.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Wexel;

namespace {
QStringList takeLog()
{
    return WrapperLogFile::take();
}

// "priority name namespace {setting=values;...}" per accepted descriptor.
QStringList describe(const PluginDescriptorSet &set)
{
    QStringList result;
    for (const auto &entry : set) {
        for (const PluginDescriptor &d : entry.second) {
            const auto *configuration = dynamic_cast<const InMemoryExtensionConfiguration *>(d.configuration);
            QString settings;
            for (const char *name : {"a", "b", "IgnoreAllItems", "enabled"}) {
                if (!configuration || !configuration->hasSetting(name))
                    continue;
                QStringList values;
                for (const std::string &v : configuration->getSetting(name))
                    values << QString::fromStdString(v);
                settings += QStringLiteral("%1=%2;").arg(QLatin1String(name), values.join(QLatin1Char(',')));
            }
            result << QStringLiteral("%1 %2 %3 {%4}")
                          .arg(entry.first)
                          .arg(QString::fromStdString(d.name), QString::fromStdString(d.nameSpace), settings);
        }
    }
    return result;
}

QByteArray descriptor(const QByteArray &inner)
{
    return "<extension>" + inner + "</extension>";
}

struct LoadedExtension : Extension
{
    static int created;
};
int LoadedExtension::created = 0;

class RecordingManager : public ExtensionManagerBase
{
public:
    QStringList loaded;
    void extensionLoaded(Extension *extension) override
    {
        loaded << QString::fromStdString(extension->name());
    }
};
}

class tst_ExtensionManagerBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void descriptors_data();
    void descriptors();
    void negativePriorityLeavesNameFree();
    void unreadableFile();
    void embedded();
    void registeredInitFunction();
    void priorityText_data();
    void priorityText();
};

void tst_ExtensionManagerBase::initTestCase()
{
    WrapperLogFile::install();
}

void tst_ExtensionManagerBase::descriptors_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QByteArray>>("contents");
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("empty directory") << QStringList() << QList<QByteArray>() << QStringList() << QStringList();
    QTest::newRow("defaults") << QStringList{"a.ext"} << QList<QByteArray>{descriptor("<name>A1</name>")}
                              << QStringList{"1 A1  {}"} << QStringList();
    QTest::newRow("only *.ext, case-sensitive")
        << QStringList{"a.EXT", "b.xml", ".ext"}
        << QList<QByteArray>{descriptor("<name>A</name>"), descriptor("<name>B</name>"), descriptor("<name>C</name>")}
        << QStringList() << QStringList();
    QTest::newRow("priority abc is 0")
        << QStringList{"a.ext"} << QList<QByteArray>{descriptor("<name>A</name><priority>abc</priority>")}
        << QStringList{"0 A  {}"} << QStringList();
    QTest::newRow("priority blank 7x is 7")
        << QStringList{"a.ext"} << QList<QByteArray>{descriptor("<name>A</name><priority> 7x</priority>")}
        << QStringList{"7 A  {}"} << QStringList();
    QTest::newRow("negative priority")
        << QStringList{"a.ext"} << QList<QByteArray>{descriptor("<name>A</name><priority>-1</priority>")}
        << QStringList() << QStringList{"Ignoring extension file \"%a\" since it has a negative priority"};
    QTest::newRow("two of one name")
        << QStringList{"a.ext", "b.ext"}
        << QList<QByteArray>{descriptor("<name>A</name>"), descriptor("<name>A</name><priority>5</priority>")}
        << QStringList{"first"} << QStringList{"already exists"};
    QTest::newRow("underscore in the name")
        << QStringList{"a.ext"} << QList<QByteArray>{descriptor("<name>A_b</name>")} << QStringList()
        << QStringList{"Ignoring extension file \"%a\" since the name tag contains non-alphanumeric characters"};
    QTest::newRow("hyphen in the namespace")
        << QStringList{"a.ext"} << QList<QByteArray>{descriptor("<name>A</name><namespace>x-y</namespace>")}
        << QStringList()
        << QStringList{"Ignoring extension file \"%a\" since the namespace tag contains non-alphanumeric characters"};
    QTest::newRow("empty namespace accepted, the last element wins")
        << QStringList{"a.ext"}
        << QList<QByteArray>{descriptor("<namespace>N1</namespace><name>X</name><name>A</name><namespace/>")}
        << QStringList{"1 A  {}"} << QStringList();
    QTest::newRow("no name")
        << QStringList{"a.ext"} << QList<QByteArray>{descriptor("<library>l</library>")} << QStringList()
        << QStringList{"Ignoring extension file \"%a\" since it has no name tag"};
    QTest::newRow("wrong root")
        << QStringList{"a.ext"} << QList<QByteArray>{"<plugin><name>A</name></plugin>"} << QStringList()
        << QStringList{"Failed to parse extension file \"%a\": invalid root element 'plugin' encountered."};
    QTest::newRow("no root element")
        << QStringList{"a.ext"} << QList<QByteArray>{"<?xml version=\"1.0\"?>"} << QStringList()
        << QStringList{"Failed to parse extension file \"%a\": no root element"};
    QTest::newRow("settings")
        << QStringList{"a.ext"}
        << QList<QByteArray>{descriptor("<name>A</name><configuration>"
                                        "<setting><name>a</name><value>1</value><value>2</value></setting>"
                                        "<setting><name>x</name><name>b</name></setting>"
                                        "<setting><value>3</value></setting>"
                                        "<setting><name>a</name><value>4</value><other/></setting>"
                                        "<other/></configuration>")}
        << QStringList{"1 A  {a=4;b=;}"}
        << QStringList{"Found multiple <name> elements in a single setting of the configuration of extension file %a",
                       "Ignoring setting with empty name found in configuration of extension file %a",
                       "Found unknown element in configuration of extension file %a",
                       "Setting 'a' in configuration of extension file %a redefined",
                       "Found unknown element in configuration of extension file %a; expected <setting>"};
    QTest::newRow("nested too deeply")
        << QStringList{"a.ext"}
        << QList<QByteArray>{descriptor("<name>A</name>" + QByteArray("<x>").repeated(100000))}
        << QStringList() << QStringList{"Failed to parse extension file \"%a\": its elements nest too deeply"};
    // Not UTF-8: read byte by byte, so that a cut sequence leads nowhere past the text.
    QTest::newRow("not UTF-8")
        << QStringList{"a.ext"}
        << QList<QByteArray>{descriptor("<name>A</name><configuration><setting><name>a</name>"
                                        "<value>caf\xe9</value></setting></configuration>") + "\xf0"}
        << QStringList{QStringLiteral("1 A  {a=caf\uFFFD;}")} << QStringList();
    QTest::newRow("priorities in order")
        << QStringList{"a.ext", "b.ext", "c.ext"}
        << QList<QByteArray>{descriptor("<name>Low</name><priority>0</priority>"),
                             descriptor("<name>High</name><priority>9</priority>"), descriptor("<name>Mid</name>")}
        << QStringList{"9 High  {}", "1 Mid  {}", "0 Low  {}"} << QStringList();
}

void tst_ExtensionManagerBase::descriptors()
{
    QFETCH(QStringList, names);
    QFETCH(QList<QByteArray>, contents);
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, messages);

    QTemporaryDir dir;
    for (int i = 0; i < names.size(); ++i) {
        QFile file(dir.filePath(names.at(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents.at(i));
    }
    QDir(dir.path()).mkdir(QStringLiteral("sub.ext"));
    takeLog();

    ExtensionManagerBase manager;
    PluginDescriptorSet set;
    manager.readPluginDescriptors(dir.path(), set);
    manager.loadPlugins(dir.path(), set);
    // The listing is unsorted: which of two files comes first is the system's.
    const QStringList listed = QDir(dir.path()).entryList(QStringList(QStringLiteral("*.ext")), QDir::Files,
                                                           QDir::Unsorted);
    if (accepted == QStringList{"first"}) {
        const bool aFirst = listed.first() == QLatin1String("a.ext");
        accepted = QStringList{aFirst ? "1 A  {}" : "5 A  {}"};
        messages = QStringList{QStringLiteral("Ignoring extension file \"%1\" since another extension with the name "
                                              "\"A\" already exists")
                                   .arg(dir.filePath(aFirst ? QStringLiteral("b.ext") : QStringLiteral("a.ext")))};
    }
    QCOMPARE(describe(set), accepted);

    QStringList expected;
    expected << QStringLiteral("Reading wrapper extension descriptors from \"%1\"").arg(dir.path());
    for (QString message : messages)
        expected << message.replace(QLatin1String("%a"), dir.filePath(QStringLiteral("a.ext")));
    expected << QStringLiteral("Read %1 wrapper extension descriptors").arg(accepted.size())
             << QStringLiteral("Loading %1 wrapper extensions from \"%2\"").arg(accepted.size()).arg(dir.path());
    for (const QString &line : accepted) {
        const QString name = line.section(QLatin1Char(' '), 1, 1);
        expected << QStringLiteral("Loading wrapper extension ") + name
                 << QStringLiteral("Failed to find init function for wrapper extension ") + name;
    }
    expected << QStringLiteral("Loaded 0 out of %1 wrapper extensions from \"%2\"").arg(accepted.size()).arg(dir.path());
    QCOMPARE(takeLog(), expected);
    QVERIFY(manager.extensions().empty());
}

void tst_ExtensionManagerBase::negativePriorityLeavesNameFree()
{
    QTemporaryDir dir;
    const QByteArray contents[] = {descriptor("<name>A</name><priority>-1</priority>"),
                                   descriptor("<name>A</name><priority>2</priority>")};
    for (int i = 0; i < 2; ++i) {
        QFile file(dir.filePath(QStringLiteral("%1.ext").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents[i]);
    }
    const QStringList listed = QDir(dir.path()).entryList(QStringList(QStringLiteral("*.ext")), QDir::Files,
                                                           QDir::Unsorted);
    if (listed.first() != QLatin1String("0.ext"))
        QSKIP("the negative descriptor is not listed first here");
    takeLog();
    ExtensionManagerBase manager;
    PluginDescriptorSet set;
    manager.readPluginDescriptors(dir.path(), set);
    QCOMPARE(describe(set), QStringList{"2 A  {}"});
    QVERIFY(takeLog().contains(QStringLiteral("Ignoring extension file \"%1\" since it has a negative priority")
                                   .arg(dir.filePath(QStringLiteral("0.ext")))));
}

void tst_ExtensionManagerBase::unreadableFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ext"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(descriptor("<name>A</name>"));
    file.close();
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    if (QFile(path).open(QIODevice::ReadOnly))
        QSKIP("the file stays readable for this user");
    takeLog();
    ExtensionManagerBase manager;
    PluginDescriptorSet set;
    manager.readPluginDescriptors(dir.path(), set);
    const QStringList log = takeLog();
    QCOMPARE(log.size(), 4);
    QVERIFY(log.at(1).startsWith(QStringLiteral("Failed to read extension file \"%1\": ").arg(path)));
    QVERIFY(log.at(2).startsWith(QStringLiteral("Failed to parse extension file \"%1\": ").arg(path)));
    QCOMPARE(log.at(3), QStringLiteral("Read 0 wrapper extension descriptors"));
}

void tst_ExtensionManagerBase::embedded()
{
    const QString dir = QtWrapper::embeddedExtensionDirectory();
    takeLog();
    ExtensionManagerBase manager;
    PluginDescriptorSet set;
    manager.readPluginDescriptors(dir, set);
    manager.loadPlugins(dir, set);

    QStringList expected{
        QStringLiteral("Reading wrapper extension descriptors from \":/wexel/lib/extensions/qt\""),
        QStringLiteral("Read 7 wrapper extension descriptors"),
        QStringLiteral("Loading 7 wrapper extensions from \":/wexel/lib/extensions/qt\"")};
    // Within one priority the descriptors come in the listing's order.
    const QMap<QString, QString> names{{"wexelqtprintsupport.ext", "wexelqtprintsupport"},
                                       {"wexelqtquick.ext", "WexelQtQuickExtension"},
                                       {"wexelqtquickwidgets.ext", "WexelQtQuickWidgetsExtension"},
                                       {"wexelqtuicoverage.ext", "WexelQtUiCoverageExtension"}};
    QStringList order{"wexelqtquicktypes"};
    for (const QString &file : QDir(dir).entryList(QStringList(QStringLiteral("*.ext")), QDir::Files, QDir::Unsorted)) {
        if (names.contains(file))
            order << names.value(file);
    }
    order << "QGraphicsViewExt" << "QTabWidgetExt";
    QCOMPARE(order.size(), 7);
    for (const QString &name : order) {
        expected << QStringLiteral("Loading wrapper extension %1").arg(name)
                 << QStringLiteral("Failed to find init function for wrapper extension %1").arg(name);
    }
    expected << QStringLiteral("Loaded 0 out of 7 wrapper extensions from \":/wexel/lib/extensions/qt\"");
    QCOMPARE(takeLog(), expected);
    QStringList accepted = describe(set);
    QCOMPARE(accepted.size(), 7);
    QCOMPARE(accepted.first(), QStringLiteral("120 wexelqtquicktypes  {}"));
    QCOMPARE(accepted.mid(5), QStringList({"50 QGraphicsViewExt  {IgnoreAllItems=false;}", "50 QTabWidgetExt  {}"}));
    accepted = accepted.mid(1, 4);
    accepted.sort();
    QCOMPARE(accepted, QStringList({"100 WexelQtQuickExtension  {}", "100 WexelQtQuickWidgetsExtension  {}",
                                    "100 WexelQtUiCoverageExtension  {enabled=1;}", "100 wexelqtprintsupport  {}"}));
}

void tst_ExtensionManagerBase::registeredInitFunction()
{
    StaticExtensionRegistry::registerInitFunction("wexelqtquick", []() -> void * {
        ++LoadedExtension::created;
        return new LoadedExtension;
    });
    RecordingManager manager;
    PluginDescriptorSet set;
    const QString dir = QtWrapper::embeddedExtensionDirectory();
    manager.readPluginDescriptors(dir, set);
    takeLog();
    manager.loadPlugins(dir, set);
    QCOMPARE(LoadedExtension::created, 1);
    QCOMPARE(manager.loaded, QStringList{"WexelQtQuickExtension"});
    QCOMPARE(manager.extensions().size(), size_t(1));
    const Extension *extension = manager.extensions().front();
    QCOMPARE(extension->nameSpace(), std::string());
    QVERIFY(extension->configuration());
    QVERIFY(!extension->configuration()->hasSetting("enabled"));
    const QStringList log = takeLog();
    QVERIFY(log.contains(QStringLiteral("Loading wrapper extension WexelQtQuickExtension")));
    QVERIFY(!log.contains(QStringLiteral("Failed to find init function for wrapper extension WexelQtQuickExtension")));
    QCOMPARE(log.last(), QStringLiteral("Loaded 1 out of 7 wrapper extensions from \":/wexel/lib/extensions/qt\""));
    QVERIFY(!StaticExtensionRegistry::initFunctionFor("WexelQtQuick"));
}

void tst_ExtensionManagerBase::priorityText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("priority");

    QTest::newRow("digits") << QByteArray("42") << 42;
    QTest::newRow("plus") << QByteArray("+3") << 3;
    QTest::newRow("minus") << QByteArray("-1") << -1;
    QTest::newRow("tab before") << QByteArray("\t5") << 5;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("sign only") << QByteArray("-") << 0;
    QTest::newRow("beyond int clamps") << QByteArray("99999999999999999999") << INT_MAX;
    QTest::newRow("below int clamps") << QByteArray("-99999999999999999999") << INT_MIN;
}

void tst_ExtensionManagerBase::priorityText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, priority);
    QCOMPARE(descriptorPriority(text.constData()), priority);
}

QTEST_GUILESS_MAIN(tst_ExtensionManagerBase)
#include "tst_extensionmanagerbase.moc"
