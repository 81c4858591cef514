#include "eventnotifydelegate.h"
#include "objectmap.h"
#include "qobjecttree.h"

#include <QtTest>

#include <memory>

using namespace Wexel;
using namespace TestModel;

namespace {
class SilentRecorder : public EventNotifyDelegate
{
public:
    void recordEvent(const EventData &) override {}
};

QString nameOf(SharedPtr<Object> object)
{
    return object ? object->name() : QString();
}
}

class tst_ObjectLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void topLevelObjects();
    void lookup_data();
    void lookup();
    void containerPath();
    void multiPropertyNamesAreNotWalked();
    void nearMisses();
    void cache();
    void recordingKeepsTheLastError();
    void mapFromFile();

private:
    QObject *add(QObject *parent, const QString &name, const QString &type = QString())
    {
        QObject *object = new QObject(parent);
        object->setObjectName(name);
        if (!type.isEmpty())
            object->setProperty("type", type);
        return object;
    }

    QObject m_root;
    QObject *m_ok = nullptr;
    QObjectTopLevel *m_first = nullptr;
    QObjectTopLevel *m_second = nullptr;
    QObjectChildren *m_children = nullptr;
    std::unique_ptr<ObjectMap> m_map;
};

void tst_ObjectLookup::initTestCase()
{
    const Class *node = new TestClass("LookupNode");
    m_children = new QObjectChildren(node);
    m_first = new QObjectTopLevel(QStringLiteral("Wexel::ToplevelQt"), node);
    m_second = new QObjectTopLevel(QStringLiteral("QtGUIObject"), node);

    QObject *dialog = add(&m_root, QStringLiteral("Dialog"), QStringLiteral("QDialog"));
    add(dialog, QStringLiteral("File.Open"), QStringLiteral("QAction"));
    m_ok = add(dialog, QStringLiteral("OK"), QStringLiteral("QPushButton"));
    add(add(dialog, QStringLiteral("Group")), QStringLiteral("Leaf"));
    add(dialog, QStringLiteral("a\\b"));
    m_first->tops = {dialog, add(&m_root, QStringLiteral("Main"), QStringLiteral("QMainWindow")),
                     add(&m_root, QStringLiteral("Other"))};
    m_second->tops = {add(&m_root, QStringLiteral("Second")), add(&m_root, QStringLiteral("Third"))};
}

void tst_ObjectLookup::init()
{
    Inspector::self()->lastError();
    m_first->asked.clear();
}

void tst_ObjectLookup::cleanup()
{
    m_map.reset();
    // Names are reused across cases: the cache is left holding a name that
    // no case looks up.
    Inspector::self()->enableObjectCache(true);
    Inspector::self()->findObject(QStringLiteral("Other"));
}

void tst_ObjectLookup::topLevelObjects()
{
    Inspector *inspector = Inspector::self();
    QCOMPARE(inspector->numObjects(), 5);
    QCOMPARE(nameOf(inspector->object(0)), QStringLiteral("Dialog"));
    QCOMPARE(nameOf(inspector->object(3)), QStringLiteral("Second"));
    QCOMPARE(nameOf(inspector->object(4)), QStringLiteral("Third"));
    QVERIFY(!inspector->object(5));
    QStringList names;
    for (const SharedPtr<Object> &top : inspector->objects())
        names << nameOf(top);
    QCOMPARE(names, QStringList({"Dialog", "Main", "Other", "Second", "Third"}));
    ObjectHierarchyDelegate *which = nullptr;
    QCOMPARE(nameOf(inspector->object(QStringLiteral("Third"), &which)), QStringLiteral("Third"));
    QCOMPARE(which, m_second);
}

void tst_ObjectLookup::lookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withMap");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << "" << false << "" << "Empty Object Name passed to findObject!";
    QTest::newRow("invalid")
        << "{a=x}" << false << ""
        << "Cannot find object with invalid object name: Parse error while parsing '{a=x}': at column 4: expected "
           "either ' or { or whitespace, got x\n";
    QTest::newRow("hierarchical with brace")
        << "abc}" << false << ""
        << "Cannot find object with invalid object name: Hierarchical names must not start with '{' or end in "
           "'}': abc}";
    QTest::newRow("closing brace after the dot is no container")
        << "{a}.b}" << false << ""
        << "Cannot find object with invalid object name: Object name '{a}.b}' ended unexpectedly at column 6";
    QTest::newRow("top level") << "Dialog" << false << "Dialog" << "";
    QTest::newRow("second delegate") << "Third" << false << "Third" << "";
    QTest::newRow("child") << "Dialog.OK" << false << "OK" << "";
    QTest::newRow("escaped dot") << "Dialog.File\\.Open" << false << "File.Open" << "";
    QTest::newRow("doubled dot") << "Dialog..OK" << false << "OK" << "";
    QTest::newRow("outer dots") << ".Dialog.OK." << false << "OK" << "";
    QTest::newRow("grandchild") << "Dialog.Group.Leaf" << false << "Leaf" << "";
    QTest::newRow("escaped backslash") << "Dialog.a\\\\b" << false << "a\\b" << "";
    QTest::newRow("symbolic without a map") << ":Dialog" << false << "Dialog" << "";
    QTest::newRow("symbolic not in the map") << ":Dialog.OK" << true << "OK" << "";
    QTest::newRow("symbolic in the map") << ":ok" << true << "OK" << "";
    QTest::newRow("missing child")
        << "Dialog.Buttons.OK" << false << ""
        << "Object 'Dialog.Buttons.OK' not found.\n    Could not find child 'Buttons' under 'Dialog'";
    QTest::newRow("missing grandchild")
        << "Dialog.Group.Nope" << false << ""
        << "Object 'Dialog.Group.Nope' not found.\n    Could not find child 'Nope' under 'Dialog.Group'";
    QTest::newRow("escaped dot in the report")
        << "Dialog.File\\.Nope" << false << ""
        << QStringLiteral("Object 'Dialog.File\\.Nope' not found.\n    Could not find child 'File%1Nope' under "
                          "'Dialog'")
               .arg(QChar(1));
    QTest::newRow("missing top level") << "Nowhere" << false << "" << "Object 'Nowhere' not found.";
    QTest::newRow("only dots") << ".." << false << "" << "Object '..' not found.";
    QTest::newRow("symbolic, missing top level")
        << ":Nowhere" << true << "" << "Object ':Nowhere' not found. Object name not found in Object Map.";
    QTest::newRow("symbolic in the map, missing child")
        << ":lost" << true << ""
        << "Object ':lost' not found.\n    Could not find child 'Buttons' under 'Dialog'";
}

void tst_ObjectLookup::lookup()
{
    QFETCH(QString, name);
    QFETCH(bool, withMap);
    QFETCH(QString, found);
    QFETCH(QString, error);

    if (withMap) {
        m_map.reset(new ObjectMap(false));
        m_map->loadFromString(QStringLiteral(":ok\tDialog.OK\n:lost\tDialog.Buttons.OK\n"));
    }
    const SharedPtr<Object> object = Inspector::self()->findObject(name);
    QCOMPARE(nameOf(object), found);
    QCOMPARE(Inspector::self()->lastError(), error);
}

void tst_ObjectLookup::containerPath()
{
    Inspector *inspector = Inspector::self();
    const QString path = QStringLiteral("{type='QDialog'}.OK");
    QCOMPARE(qobjectOf(inspector->findObject(path)), m_ok);
    QCOMPARE(m_first->asked, QList<QString>({path, "{type='QDialog'}"}));

    // The container is a lookup of its own, answered from the cache.
    inspector->invalidateObjectCache(m_ok);
    QCOMPARE(nameOf(inspector->findObject(QStringLiteral("{type='QDialog'}"))), QStringLiteral("Dialog"));
    m_first->asked.clear();
    QCOMPARE(qobjectOf(inspector->findObject(path)), m_ok);
    QCOMPARE(m_first->asked, QList<QString>({path}));

    QVERIFY(!inspector->findObject(QStringLiteral("{type='QDialog'}.Nope")));
    QCOMPARE(inspector->lastError(),
             QStringLiteral("Object '{type='QDialog'}.Nope' not found.\n    Could not find child 'Nope' under 'Dialog'"));

    // A container that is not found leaves its own report inside the outer one.
    QVERIFY(!inspector->findObject(QStringLiteral("{type='QNothing'}.OK")));
    QCOMPARE(inspector->lastError(),
             QStringLiteral("Object '{type='QNothing'}.OK' not found: Object '{type='QNothing'}' not found."));
}

void tst_ObjectLookup::multiPropertyNamesAreNotWalked()
{
    const int before = m_first->childByNameCalls + m_children->childByNameCalls;
    QVERIFY(!Inspector::self()->findObject(QStringLiteral("{name='Dialog.OK'}")));
    QCOMPARE(m_first->childByNameCalls + m_children->childByNameCalls, before);
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Object '{name='Dialog.OK'}' not found."));
    QCOMPARE(nameOf(Inspector::self()->findObject(QStringLiteral("{name='OK' type='QPushButton'}"))),
             QStringLiteral("OK"));
}

void tst_ObjectLookup::nearMisses()
{
    m_map.reset(new ObjectMap(false));
    m_map->loadFromString(QStringLiteral(":Dialog_QDialog\t{name='Dialog' type='QDialog'}\n"));
    Inspector *inspector = Inspector::self();
    QVERIFY(!inspector->findObject(QStringLiteral("{type='QDialog' name='X'}")));
    QCOMPARE(inspector->lastError(), QStringLiteral("Object '{type='QDialog' name='X'}' not found. Could not match "
                                                    "properties:\n    name for object name: ':Dialog_QDialog'"));

    QVERIFY(!inspector->findObject(QStringLiteral("{name='X' type='QPushButton' tip='t'}")));
    QCOMPARE(inspector->lastError(),
             QStringLiteral("Object '{name='X' type='QPushButton' tip='t'}' not found. Could not match properties:"
                            "\n    name,tip for object name: '{name='OK' tip='' type='QPushButton'}'"));

    // Without a map the names are printed as they are.
    m_map.reset();
    QVERIFY(!inspector->findObject(QStringLiteral("{type='QDialog' name='X'}")));
    QCOMPARE(inspector->lastError(), QStringLiteral("Object '{type='QDialog' name='X'}' not found. Could not match "
                                                    "properties:\n    name for object name: '{name='Dialog' "
                                                    "type='QDialog'}'"));
}

void tst_ObjectLookup::cache()
{
    Inspector *inspector = Inspector::self();
    const QString name = QStringLiteral("Dialog.Group.Leaf");
    const SharedPtr<Object> leaf = inspector->findObject(name);
    QVERIFY(leaf);
    const int calls = m_first->childByNameCalls + m_children->childByNameCalls;
    const int asked = m_first->asked.size();
    QCOMPARE(inspector->findObject(name).data(), leaf.data());
    QCOMPARE(m_first->childByNameCalls + m_children->childByNameCalls, calls);
    QCOMPARE(m_first->asked.size(), asked);

    // Another object's pointer leaves the cache alone; the leaf's empties it.
    inspector->invalidateObjectCache(m_ok);
    inspector->findObject(name);
    QCOMPARE(m_first->asked.size(), asked);
    inspector->invalidateObjectCache(leaf->data());
    QCOMPARE(qobjectOf(inspector->findObject(name)), qobjectOf(leaf));
    QCOMPARE(m_first->asked.size(), asked + 1);

    inspector->enableObjectCache(false);
    inspector->findObject(name);
    inspector->findObject(name);
    QCOMPARE(m_first->asked.size(), asked + 3);
}

void tst_ObjectLookup::recordingKeepsTheLastError()
{
    Inspector *inspector = Inspector::self();
    SilentRecorder recorder;
    inspector->setEventRecordingEnabled(true);
    inspector->setError(QStringLiteral("earlier"));
    QVERIFY(!inspector->findObject(QStringLiteral("Dialog.Nope")));
    QVERIFY(!inspector->findObject(QStringLiteral("Nowhere")));
    inspector->setEventRecordingEnabled(false);
    inspector->setEventNotifyDelegate(nullptr);
    QCOMPARE(inspector->lastError(), QStringLiteral("earlier"));
}

void tst_ObjectLookup::mapFromFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("objects.map"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(":Dialog_QDialog\t{type='QDialog'}\n"
                   ":Dialog.OK_QPushButton\t{type='QDialog'}.OK\n");
    }
    m_map.reset(new ObjectMap(false));
    QVERIFY(m_map->loadFromFile(path));
    Inspector *inspector = Inspector::self();
    QCOMPARE(qobjectOf(inspector->findObject(QStringLiteral(":Dialog.OK_QPushButton"))), m_ok);
    QVERIFY(!inspector->findObject(QStringLiteral("Dialog.Buttons.OK")));
    QCOMPARE(inspector->lastError(),
             QStringLiteral("Object 'Dialog.Buttons.OK' not found.\n    Could not find child 'Buttons' under 'Dialog'"));
}

QTEST_GUILESS_MAIN(tst_ObjectLookup)
#include "tst_objectlookup.moc"
