#include "namegenerator.h"
#include "qobjecttree.h"
#include "stdoutcapture.h"
#include "nullwrapper.h"

#include <QtTest>

#include <memory>

using namespace Wexel;
using namespace TestModel;

namespace {
// Reads the dynamic properties of QObjects; an object property holds the
// other QObject and gives that object's real name.
class TestGenerator : public NameGenerator
{
public:
    explicit TestGenerator(Wrapper *wrapper = nullptr) : NameGenerator(wrapper) {}
    QString getPropertyValue(const QString &name, SharedPtr<Object> object, bool isObject) const override
    {
        QObject *o = qobjectOf(object);
        if (!o)
            return QString();
        ++reads[o];
        const QVariant value = o->property(name.toLatin1().constData());
        if (!value.isValid())
            return QString();
        if (isObject)
            return realName(wrapQObject(value.value<QObject *>(), nullptr), false);
        return value.toString();
    }

    mutable QHash<QObject *, int> reads;
};

// Records the names it is asked for and finds them through the inspector.
class RecordingWrapper : public TestSupport::NullWrapper
{
public:
    SharedPtr<Object> findObject(const QString &name) const override
    {
        asked.append(name);
        return Wrapper::findObject(name);
    }
    mutable QList<QString> asked;
};

const QByteArray Example = R"(<objectdescriptors>
  <descriptor>
    <type name="QPushButton"/>
    <realidentifiers><property>type</property><property>text</property><object>window</object></realidentifiers>
    <symbolicidentifiers><group><property>text</property><property>toolTip</property></group></symbolicidentifiers>
  </descriptor>
  <descriptor>
    <type name="QDialog"/>
    <realidentifiers><property>type</property><property>windowTitle</property></realidentifiers>
    <symbolicidentifiers><property>windowTitle</property></symbolicidentifiers>
  </descriptor>
</objectdescriptors>)";

const QByteArray Constrained = R"(<objectdescriptors>
  <descriptor><type name="QPushButton"/><realidentifiers><property>text</property></realidentifiers></descriptor>
  <descriptor><type name="QPushButton"><constraint name="flat">true</constraint></type>
    <realidentifiers><property>toolTip</property></realidentifiers></descriptor>
</objectdescriptors>)";

// Two descriptors whose one constraint each holds for the OK button.
const QByteArray ByText = R"(<descriptor><type name="QPushButton"><constraint name="text">OK</constraint></type>
    <realidentifiers><property>toolTip</property></realidentifiers></descriptor>)";
const QByteArray ByTip = R"(<descriptor><type name="QPushButton"><constraint name="toolTip">Accept</constraint></type>
    <realidentifiers><property>text</property></realidentifiers></descriptor>)";

const QByteArray Star = R"(<objectdescriptors>
  <descriptor><type name="*"/><realidentifiers><property>kind</property></realidentifiers></descriptor>
  <descriptor><type name="QPushButton"/>
    <realidentifiers><property exclude="yes">kind</property><property>text</property></realidentifiers></descriptor>
</objectdescriptors>)";

const QByteArray Group = R"(<objectdescriptors>
  <descriptor><type name="QPushButton"/>
    <realidentifiers><group><property>text</property><property>toolTip</property></group></realidentifiers>
    <symbolicidentifiers><group><property>text</property><property>toolTip</property></group></symbolicidentifiers>
  </descriptor>
</objectdescriptors>)";

const QByteArray Excluded = R"(<objectdescriptors>
  <descriptor><type name="QWidget"/><realidentifiers><property>toolTip</property></realidentifiers>
    <symbolicidentifiers><object>parentWidget</object></symbolicidentifiers></descriptor>
  <descriptor><type name="QPushButton"/>
    <realidentifiers><property exclude="yes">toolTip</property><property>text</property></realidentifiers></descriptor>
  <descriptor><type name="QAction"/><symbolicidentifiers><property>text</property></symbolicidentifiers></descriptor>
</objectdescriptors>)";
}

class tst_NameGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void markup_data();
    void markup();
    void missingFile();
    void names_data();
    void names();
    void occurrence();
    void nestedNamesAreMadeOncePerCall();
    void wrapperFindsTheObjects();

private:
    QObject *add(QObject *parent, const char *cls, const QVariantMap &properties)
    {
        QObject *object = new QObject(parent);
        object->setProperty("class", QString::fromLatin1(cls));
        object->setProperty("type", QString::fromLatin1(cls));
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            object->setProperty(it.key().toLatin1().constData(), it.value());
        m_objects.insert(properties.value(QStringLiteral("key")).toString(), object);
        return object;
    }
    SharedPtr<Object> object(const QString &key) { return wrapQObject(m_objects.value(key), nullptr); }

    QObject m_root;
    QObject m_outside;
    QHash<QString, QObject *> m_objects;
    TestGenerator m_generator;
    QObjectTopLevel *m_tops = nullptr;
};

void tst_NameGenerator::initTestCase()
{
    const Class *widget = new TestClass("QWidget");
    const Class *button = new TestClass("QAbstractButton", widget);
    new TestClass("QPushButton", button);
    new TestClass("QDialog", widget);
    const Class *action = new TestClass("QAction");
    new QObjectChildren(widget);
    new QObjectChildren(action);
    m_tops = new QObjectTopLevel(QStringLiteral("Wexel::ToplevelQt"), widget);
    // A window is matched by its real name, as a toolkit generator gives it.
    m_tops->property = [this](QObject *o, const QString &key) {
        if (key == QLatin1String("window")) {
            QObject *window = o->property("window").value<QObject *>();
            return window ? m_generator.realName(wrapQObject(window, nullptr), false) : QString();
        }
        return qobjectProperty(o, key);
    };

    QObject *dialog = add(&m_root, "QDialog", {{"key", "dialog"}, {"windowTitle", "Dialog"}, {"toolTip", "Dialog tip"}});
    const QVariant window = QVariant::fromValue(dialog);
    add(dialog, "QPushButton", {{"key", "ok"}, {"text", "OK"}, {"toolTip", "Accept"}, {"window", window}});
    add(dialog, "QPushButton", {{"key", "twin"}, {"text", "OK"}, {"toolTip", "Again"}, {"window", window}});
    add(dialog, "QPushButton", {{"key", "flat"}, {"text", "Flat"}, {"flat", "true"}, {"toolTip", "Tip"}});
    add(dialog, "QPushButton", {{"key", "empty"}, {"text", QStringLiteral("")}, {"toolTip", "Empty tip"}});
    add(dialog, "QPushButton", {{"key", "nulltext"}, {"toolTip", "Null tip"}});
    add(dialog, "QAction", {{"key", "action"}, {"text", "File.Open"}});
    add(dialog, "QWidget", {{"key", "widget"}, {"parentWidget", window}, {"kind", "star"}});
    add(&m_outside, "QPushButton", {{"key", "ghost"}, {"text", "Ghost"}});
    m_tops->tops = {dialog};

    QVERIFY(m_generator.parseMarkup(Example));
}

void tst_NameGenerator::markup_data()
{
    QTest::addColumn<QByteArray>("markup");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("dialogName");

    const QString dialog = QStringLiteral("{type='QDialog'}");
    const QByteArray dialogDescriptor = "<descriptor><type name='QDialog'/>"
                                        "<realidentifiers><property>type</property></realidentifiers></descriptor>";
    QTest::newRow("other root") << QByteArray("<descriptors>" + dialogDescriptor + "</descriptors>") << false
                                << QByteArray("NameGenerator::parseDescriptors: markup seems to be malformed\n")
                                << "";
    QTest::newRow("syntax error keeps what was read")
        << QByteArray("<objectdescriptors>" + dialogDescriptor + "<descriptor><type name='X'>") << true
        << QByteArray("NameGenerator::parseMarkup error ") << dialog;
    QTest::newRow("no type stops the walk")
        << QByteArray("<objectdescriptors><descriptor><realidentifiers/></descriptor>" + dialogDescriptor
                      + "</objectdescriptors>")
        << false << QByteArray("NameGenerator::parseDescriptor: Found descriptor with no type while parsing.\n")
        << "";
    QTest::newRow("earlier descriptors stay")
        << QByteArray("<objectdescriptors>" + dialogDescriptor + "<descriptor><type/></descriptor></objectdescriptors>")
        << false << QByteArray("NameGenerator::parseDescriptor: Found descriptor with no type while parsing.\n")
        << dialog;
    QTest::newRow("invalid identifier")
        << QByteArray("<objectdescriptors><descriptor><type name='QDialog'/><realidentifiers><bogus/>"
                      "</realidentifiers></descriptor></objectdescriptors>")
        << false << QByteArray("NameGenerator::parseIdentifiers: Found invalid identifying element bogus.\n") << "";
    QTest::newRow("unexpected element")
        << QByteArray("<objectdescriptors><thing/></objectdescriptors>") << false
        << QByteArray("NameGenerator::parseDescriptor: Unexpected element thing found while parsing.\n") << "";
    QTest::newRow("invalid constraint")
        << QByteArray("<objectdescriptors><descriptor><type name='QDialog'><when/></type></descriptor>"
                      "</objectdescriptors>")
        << false
        << QByteArray("NameGenerator: parseType: Found invalid constraint element when.\n"
                      "NameGenerator::parseDescriptor: Found descriptor with no type while parsing.\n")
        << "";
    QTest::newRow("too deep") << QByteArray("<objectdescriptors>" + QByteArray("<group>").repeated(100))
                              << false
                              << QByteArray("NameGenerator::parseDescriptors: markup seems to be malformed\n") << "";
}

void tst_NameGenerator::markup()
{
    QFETCH(QByteArray, markup);
    QFETCH(bool, parsed);
    QFETCH(QByteArray, message);
    QFETCH(QString, dialogName);

    TestGenerator generator;
    bool result = !parsed;
    const QByteArray printed = TestSupport::captureStderr([&] { result = generator.parseMarkup(markup); });
    QCOMPARE(result, parsed);
    QVERIFY2(printed.startsWith(message), printed.constData());
    TestSupport::captureStderr([&] { QCOMPARE(generator.realName(object("dialog"), false), dialogName); });
}

void tst_NameGenerator::missingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.xml"));
    TestGenerator generator;
    bool loaded = true;
    const QByteArray printed = TestSupport::captureStderr([&] { loaded = generator.loadFile(path); });
    QVERIFY(!loaded);
    QCOMPARE(printed, "NameGenerator::loadFile: Failed to parse " + path.toLocal8Bit() + ": Failed to open file\n");

    const QString file = dir.filePath(QStringLiteral("descriptors.xml"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(Example);
    out.close();
    QVERIFY(generator.loadFile(file));
    QCOMPARE(generator.symbolicName(object("ok")), QStringLiteral(":OK_QPushButton"));
}

void tst_NameGenerator::names_data()
{
    QTest::addColumn<QByteArray>("markup");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("real");
    QTest::addColumn<QString>("symbolic");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("example")
        << Example << "ok" << "{text='OK' type='QPushButton' window={type='QDialog' windowTitle='Dialog'}}"
        << ":OK_QPushButton" << QByteArray();
    QTest::newRow("window") << Example << "dialog" << "{type='QDialog' windowTitle='Dialog'}" << ":Dialog_QDialog"
                            << QByteArray();
    QTest::newRow("constraint holds") << Constrained << "flat" << "{toolTip='Tip'}" << "" << QByteArray();
    QTest::newRow("constraint fails") << Constrained << "ok" << "{text='OK'}" << "" << QByteArray();
    QTest::newRow("equal constraints, first in the markup")
        << QByteArray("<objectdescriptors>" + ByText + ByTip + "</objectdescriptors>") << "ok" << "{toolTip='Accept'}"
        << "" << QByteArray();
    QTest::newRow("equal constraints, other order")
        << QByteArray("<objectdescriptors>" + ByTip + ByText + "</objectdescriptors>") << "ok" << "{text='OK'}" << ""
        << QByteArray();
    QTest::newRow("star after own classes") << Star << "ok" << "{text='OK'}" << "" << QByteArray();
    QTest::newRow("star alone") << Star << "widget" << "{kind='star'}" << "" << QByteArray();
    QTest::newRow("empty text in a group")
        << Group << "empty" << "{text=''}" << ":Empty tip_QPushButton" << QByteArray();
    QTest::newRow("null text in a group")
        << Group << "nulltext" << "{toolTip='Null tip'}" << ":Null tip_QPushButton" << QByteArray();
    QTest::newRow("excluded by the derived class") << Excluded << "ok" << "{text='OK'}" << "" << QByteArray();
    QTest::newRow("object in a symbolic name")
        << Excluded << "widget" << "" << ":_QWidget"
        << QByteArray("NameGenerator::symbolicName: Cannot use <object> properties in symbolic name!\n");
    QTest::newRow("dot escaped") << Excluded << "action" << "" << ":File\\.Open_QAction" << QByteArray();
}

void tst_NameGenerator::names()
{
    QFETCH(QByteArray, markup);
    QFETCH(QString, key);
    QFETCH(QString, real);
    QFETCH(QString, symbolic);
    QFETCH(QByteArray, message);

    const std::unique_ptr<TestGenerator> generator(new TestGenerator);
    QVERIFY(generator->parseMarkup(markup));
    QString realName;
    QString symbolicName;
    const QByteArray printed = TestSupport::captureStderr([&] {
        realName = generator->realName(object(key), false);
        symbolicName = generator->symbolicName(object(key));
    });
    QCOMPARE(realName, real);
    QCOMPARE(symbolicName, symbolic);
    if (!message.isEmpty())
        QVERIFY2(printed.contains(message), printed.constData());
}

void tst_NameGenerator::occurrence()
{
    const QString ok = m_generator.realName(object("ok"), true);
    QCOMPARE(ok, QStringLiteral("{text='OK' type='QPushButton' window={type='QDialog' windowTitle='Dialog'}}"));
    QCOMPARE(qobjectOf(Inspector::self()->findObject(ok)), m_objects.value("ok"));
    const QString twin = m_generator.realName(object("twin"), true);
    QCOMPARE(twin, QStringLiteral("{occurrence='2' text='OK' type='QPushButton' window={type='QDialog' "
                                  "windowTitle='Dialog'}}"));
    QCOMPARE(qobjectOf(Inspector::self()->findObject(twin)), m_objects.value("twin"));

    QString ghost;
    const QByteArray printed = TestSupport::captureStderr([&] { ghost = m_generator.realName(object("ghost"), true); });
    QCOMPARE(ghost, QStringLiteral("{text='Ghost' type='QPushButton'}"));
    QCOMPARE(printed, QByteArray("NameGenerator::objectName: failed to find myself with the generated name "
                                 "({text='Ghost' type='QPushButton'}). Might indicate a problem.\n"));
}

void tst_NameGenerator::nestedNamesAreMadeOncePerCall()
{
    QObject *dialog = m_objects.value("dialog");
    m_generator.reads.clear();
    Inspector::self()->enableObjectCache(false);
    m_generator.realName(object("twin"), true);
    // Both occurrence lookups compare every candidate's window by its name.
    QCOMPARE(m_generator.reads.value(dialog), 2);
    m_generator.realName(object("twin"), true);
    QCOMPARE(m_generator.reads.value(dialog), 4);
    Inspector::self()->enableObjectCache(true);
}

void tst_NameGenerator::wrapperFindsTheObjects()
{
    RecordingWrapper wrapper;
    TestGenerator generator(&wrapper);
    QVERIFY(generator.parseMarkup(Example));
    const QString twin = generator.realName(object("twin"), true);
    const QString plain = QStringLiteral("{text='OK' type='QPushButton' window={type='QDialog' windowTitle='Dialog'}}");
    QCOMPARE(wrapper.asked, QList<QString>({plain, twin}));
}

QTEST_GUILESS_MAIN(tst_NameGenerator)
#include "tst_namegenerator.moc"
