#include "recordbytes.h"
#include "stdoutcapture.h"
#include "testclasses.h"

#include "enum.h"
#include "genericstaticpropertydelegate.h"
#include "primitive.h"

#include <QtTest/QtTest>

#include <functional>

using namespace Wexel;
using TestModel::hex;
using TestModel::primitive;
using TestModel::readInto;
using TestModel::RecordBytes;
using TestModel::written;

namespace {

const Enum::Item modeItems[] = {{"A", 1}, {"B", 2}, {nullptr, 0}};

// The tree the runner sees for a small widget set: a namespace below
// "UiTypes", a plain class with every kind of member and a subclass with an
// own method, a property from a delegate's declaration and two interfaces.
class WidgetClass : public Class
{
public:
    explicit WidgetClass(Namespace *ns) : Class("Widget", ns, true)
    {
        setNumConstructors(1);
        setNumMethods(2);
        setNumProperties(1);
        setNumEvents(1);
        setNumEnums(1);
        addNature(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    Constructor *createConstructor(int index) const override { return new Constructor(this, Signature(), index); }
    Method *createMethod(int index) const override
    {
        const Argument none(primitive(Inspector::Void), 0, 0);
        if (index == 0)
            return new Method(this, none, QStringLiteral("show"), Signature(), false, index);
        Method *move = new Method(this, none, QStringLiteral("move"),
                                  Signature(Argument(QStringLiteral("x"), primitive(Inspector::Int), 0, 0),
                                            Argument(QStringLiteral("y"), primitive(Inspector::Int), 0, 0)),
                                  false, index);
        move->deprecate(QStringLiteral("use setPos"));
        return move;
    }
    Property *createProperty(int index) const override
    {
        return new Property(this, Argument(primitive(Inspector::Int), 0, 0), QStringLiteral("width"),
                            Property::Readable, index);
    }
    Event *createEvent(int index) const override
    {
        return new Event(this, QStringLiteral("clicked"), Signature(), false, index);
    }
    Enum *createEnum(int index) const override { return new Enum(this, QStringLiteral("Mode"), modeItems, index); }
};

class ButtonClass : public Class
{
public:
    ButtonClass(Namespace *ns, const Class *super) : Class("Button", ns, true), m_super(super)
    {
        setNumConstructors(0);
        setNumMethods(1);
        setNumProperties(0);
        setNumEvents(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(m_super); }
    Method *createMethod(int index) const override
    {
        return new Method(this, Argument(primitive(Inspector::Int), 0, 0), QStringLiteral("level"), Signature(),
                          false, index);
    }

private:
    const Class *m_super;
};

class NamedInterface : public Interface
{
public:
    NamedInterface(const char *className, const char *name, Namespace *ns)
        : Interface(className, ns, true), m_name(name) {}
    std::string intfName() const override { return m_name; }

private:
    std::string m_name;
};

struct WidgetTree
{
    Namespace *widgets = nullptr;
    const Class *widget = nullptr;
    const Class *button = nullptr;
};

WidgetTree &tree()
{
    static WidgetTree t;
    return t;
}

// A class whose objects have children and a fixed text.
class NodeClass : public Class
{
public:
    NodeClass() : Class("Node", true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
};

} // namespace

class tst_Records : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namespaceTree();
    void recordBytes_data();
    void recordBytes();
    void classTree();
    void objectRecords();
    void objectMismatchesStop_data();
    void objectMismatchesStop();
    void readBack();
    void readersResolveNames_data();
    void readersResolveNames();
    void namespaceReads_data();
    void namespaceReads();
    void countsDoNotSizeReads();

private:
    NodeClass *m_node = nullptr;
    TestModel::ListHierarchy *m_nodes = nullptr;
};

void tst_Records::initTestCase()
{
    // The tree is made first, so that its ids are the first free ones.
    WidgetTree &t = tree();
    t.widgets = new Namespace(Inspector::self()->nameSpace(1), QStringLiteral("Widgets"));
    QCOMPARE(t.widgets->id(), 2);
    t.widget = new WidgetClass(t.widgets);
    ButtonClass *button = new ButtonClass(t.widgets, t.widget);
    t.button = button;
    button->addInterface(new NamedInterface("ButtonZed", "Zed", t.widgets));
    button->addInterface(new NamedInterface("ButtonAble", "Able", t.widgets));
    new GenericStaticPropertyDelegate(QStringLiteral("Button"), {QStringLiteral("int,level,level,setLevel,0,1")});
    QCOMPARE(t.widget->classId(), 16);
    QCOMPARE(t.button->classId(), 17);

    m_node = new NodeClass;
    m_nodes = new TestModel::ListHierarchy(QStringLiteral("Node"));
    new TestModel::FixedConversion(QStringLiteral("Node"), QStringLiteral("n"));
}

void tst_Records::namespaceTree()
{
    new Namespace(tree().widgets, QStringLiteral("Inner"));
    new Namespace(Inspector::self()->globalNamespace(), QStringLiteral("Tools"));
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(3);
    Inspector::self()->globalNamespace()->writeTree(stream);
    // Root first with no parent, then depth first, parents before children.
    const QByteArray expected = RecordBytes()
                                    .i(0).null().i(-1)
                                    .i(1).t("UiTypes").i(0)
                                    .i(2).t("Widgets").i(1)
                                    .i(3).t("Inner").i(2)
                                    .i(4).t("Tools").i(0);
    QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
}

void tst_Records::recordBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");

    // A class named "Q" whose short name keeps the literal fixtures short.
    static TestModel::TestClass *q = new TestModel::TestClass("Q");
    const Class *intClass = primitive(Inspector::Int);

    QTest::newRow("enum A=1, B=2") << written(Enum(q, QStringLiteral("E"), modeItems, 3))
                                   << hex("00000002 0045  00000003  00000002 0051  00000002  00000001"
                                          "  00000002 0041 00000001  00000002 0042 00000002");
    QTest::newRow("argument without name or class")
        << written(Argument()) << hex("ffffffff ffffffff 00000000 00000000 00000000 ffffffff ffffffff");
    QTest::newRow("empty name, const pointer int")
        << written(Argument(QStringLiteral(""), intClass, ObjectAttribute::Const | ObjectAttribute::PointerFlag, 0))
        << RecordBytes().t("").t("int").i(0).i(6).i(0).null().null().bytes();
    const Enum *mode = tree().widget->enumerator(QStringLiteral("Mode"));
    QTest::newRow("enum-typed argument")
        << written(Argument(QStringLiteral("m"), intClass, mode, 0, 0))
        << RecordBytes().t("m").t("int").i(0).i(0).i(0).t("Widget").t("Mode").bytes();
    QTest::newRow("method, not deprecated")
        << written(Method(q, Argument(intClass, 0, 0), QStringLiteral("f"),
                          Signature(Argument(QStringLiteral("a"), intClass, 0, 0)), true, 4))
        << RecordBytes().t("f").t("Q").arg(nullptr, "int", 0).i(4).i(1).i(1).arg("a", "int", 0).null().bytes();
    QTest::newRow("deprecated method") << written(*tree().widget->method(1))
                                       << RecordBytes()
                                              .t("move").t("Widget").arg(nullptr, "void", 0).i(1).i(0)
                                              .i(2).arg("x", "int", 0).arg("y", "int", 0)
                                              .t("use setPos").bytes();
    QTest::newRow("constructor") << written(Constructor(q, Signature(Argument(intClass, 0, 0)), 2))
                                 << RecordBytes().t("Q").i(2).i(1).arg(nullptr, "int", 0).bytes();
    QTest::newRow("static event") << written(Event(q, QStringLiteral("e"), Signature(), true, 4))
                                  << hex("00000002 0065  00000002 0051  00000004  00000001  00000000");
    QTest::newRow("property") << written(Property(tree().widget, Argument(intClass, 0, 0), QStringLiteral("w"),
                                                  Property::Readable | Property::Stored | Property::Static, 7))
                              << RecordBytes().t("w").arg(nullptr, "int", 0).t("Widget").i(2).i(7).i(13).bytes();
    QTest::newRow("root namespace") << written(*Inspector::self()->globalNamespace())
                                    << hex("00000000 ffffffff ffffffff");
    QTest::newRow("namespace below the root") << written(*Inspector::self()->nameSpace(1))
                                              << RecordBytes().i(1).t("UiTypes").i(0).bytes();

    // Three own methods over five inherited: only indices 5, 6 and 7.
    static TestModel::TestClass *five = new TestModel::TestClass("Five", nullptr, {"a", "b", "c", "d", "e"});
    static TestModel::TestClass *three = new TestModel::TestClass("Three", five, {"f", "g", "h"});
    RecordBytes threeBytes;
    threeBytes.i(three->classId()).t("Three").i(0).i(0).t("Five").i(0).i(0).i(3).i(0).i(0).i(0);
    for (int index = 5; index < 8; ++index)
        threeBytes.t(QString(QChar('a' + index))).t("Three").arg(nullptr, nullptr, 0).i(index).i(0).i(0).null();
    threeBytes.i(0);
    QTest::newRow("three own methods over five") << written(*three) << threeBytes.bytes();
    // Without a super class: a null name and namespace 0.
    QTest::newRow("class without super class")
        << written(*five).left(4 + 12 + 4 + 4 + 8)
        << RecordBytes().i(five->classId()).t("Five").i(0).i(0).null().i(0).bytes();
}

void tst_Records::recordBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
}

// What the hook sends for the tree: the classes in id order, one after the
// other in one array.
void tst_Records::classTree()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(3);
    tree().widget->writeObject(stream);
    tree().button->writeObject(stream);

    RecordBytes expected;
    // Widget: id, name, namespace, natures, no super class, 1 constructor,
    // 2 methods, 1 property, 1 event, 1 enum.
    expected.i(16).t("Widget").i(2).i(1).null().i(0).i(1).i(2).i(1).i(1).i(1);
    expected.t("Mode").i(0).t("Widget").i(2).i(1).t("A").i(1).t("B").i(2);
    expected.t("show").t("Widget").arg(nullptr, "void", 0).i(0).i(0).i(0).null();
    expected.t("move").t("Widget").arg(nullptr, "void", 0).i(1).i(0).i(2).arg("x", "int", 0).arg("y", "int", 0)
        .t("use setPos");
    expected.t("width").arg(nullptr, "int", 0).t("Widget").i(2).i(0).i(1);
    expected.t("Widget").i(0).i(0);
    expected.t("clicked").t("Widget").i(0).i(0).i(0);
    expected.i(0);
    // Button: inherits everything above and repeats none of it; its own
    // method, the declared property (readable and stored) and the
    // interfaces in name order.
    expected.i(17).t("Button").i(2).i(0).t("Widget").i(2).i(0).i(1).i(1).i(0).i(0);
    expected.t("level").t("Button").arg(nullptr, "int", 0).i(2).i(0).i(0).null();
    expected.t("level").arg(nullptr, "int", 0).t("Button").i(2).i(1).i(5);
    expected.i(2).t("Able").t("ButtonAble").t("Zed").t("ButtonZed");
    QVERIFY2(bytes == expected.bytes(), TestModel::firstDifference(bytes, expected).constData());
}

void tst_Records::objectRecords()
{
    SharedPtr<Object> five = Inspector::self()->createPrimitive(5);
    QCOMPARE(written(*five).toHex(' '), RecordBytes().t("int").i(0).i(5).bytes().toHex(' '));

    // A parent with two children, the second with one of its own.
    static int nodes[4];
    SharedPtr<Object> n[4];
    for (int i = 0; i < 4; ++i)
        n[i] = m_node->wrap(&nodes[i], ObjectAttribute::Value());
    m_nodes->tree.insert(&nodes[0], {n[1], n[2]});
    m_nodes->tree.insert(&nodes[2], {n[3]});
    const QByteArray bytes = written(*n[0]);
    const QByteArray expected = RecordBytes()
                                    .t("Node").i(2).t("n")
                                    .t("Node").i(0).t("n")
                                    .t("Node").i(1).t("n")
                                    .t("Node").i(0).t("n");
    QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    QVERIFY(readInto(*n[0], bytes));

    // The value part is read back into the existing object.
    SharedPtr<Object> zero = Inspector::self()->createPrimitive(0);
    QVERIFY(readInto(*zero, written(*five)));
    QCOMPARE(zero->toInteger(), 5);
    m_nodes->tree.clear();
}

void tst_Records::objectMismatchesStop_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("children");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("consumed");

    QTest::newRow("other class") << RecordBytes().t("int").i(0).i(5).bytes() << 0
                                 << QByteArray("Object::readObject: trying to read an object of type int, "
                                               "but object is of type Node\n")
                                 << 10;
    QTest::newRow("fewer children") << RecordBytes().t("Node").i(1).t("n").t("Node").i(0).t("n").bytes() << 2
                                    << QByteArray("Object::readObject: number of children mismatches: "
                                                  "have 2, read 1\n")
                                    << 16;
}

// The read stops where the mismatch was found.
void tst_Records::objectMismatchesStop()
{
    QFETCH(QByteArray, record);
    QFETCH(int, children);
    QFETCH(QByteArray, message);
    QFETCH(int, consumed);

    static int parent;
    static int kids[2];
    SharedPtr<Object> object = m_node->wrap(&parent, ObjectAttribute::Value());
    QList<SharedPtr<Object>> list;
    for (int i = 0; i < children; ++i)
        list.append(m_node->wrap(&kids[i], ObjectAttribute::Value()));
    m_nodes->tree.insert(&parent, list);

    QDataStream stream(record);
    stream.setVersion(3);
    const QByteArray printed = TestSupport::captureStderr([&] { object->readObject(stream); });
    QCOMPARE(printed, message);
    QCOMPARE(int(stream.device()->pos()), consumed);
    m_nodes->tree.clear();
}

// Each record read back gives the same bytes again.
void tst_Records::readBack()
{
    const Class *widget = tree().widget;
    for (const Serializable *record :
         std::initializer_list<const Serializable *>{widget->method(1), widget->event(0), widget->constructor(0)}) {
        const QByteArray bytes = written(*record);
        if (dynamic_cast<const Method *>(record)) {
            Method m(nullptr, Argument(), QString(), Signature(), false, -1);
            QVERIFY(readInto(m, bytes));
            QCOMPARE(m.deprecationMessage(), QStringLiteral("use setPos"));
            QCOMPARE(m.signature().size(), 2);
            // The owner's name is not taken from the record.
            QVERIFY(!m.owner());
        } else if (dynamic_cast<const Event *>(record)) {
            Event e(nullptr, QString(), Signature(), true, -1);
            QVERIFY(readInto(e, bytes));
            QCOMPARE(e.name(), QStringLiteral("clicked"));
            QVERIFY(!e.isStatic());
        } else {
            Constructor c(widget);
            QVERIFY(readInto(c, bytes));
            QCOMPARE(c.index(), 0);
        }
    }

    // An enum read owns its table, ended by a null key; reading again
    // replaces it.
    Enum e(widget);
    QVERIFY(readInto(e, written(*widget->enumerator(0))));
    QVERIFY(readInto(e, written(*widget->enumerator(0))));
    QCOMPARE(e.name(), QStringLiteral("Mode"));
    QCOMPARE(e.count(), 2);
    QCOMPARE(e.key(1), QStringLiteral("B"));
    QCOMPARE(e.value(QStringLiteral("B"), nullptr), 2);
    QVERIFY(e.isMask());
    QCOMPARE(e.enumClass(), widget);
    QCOMPARE(written(e), written(*widget->enumerator(0)));

    // A signature read into a method that has arguments keeps both sets.
    Method m(widget, Argument(), QStringLiteral("m"),
             Signature(Argument(QStringLiteral("first"), primitive(Inspector::Int), 0, 0)), false, 0);
    QVERIFY(readInto(m, written(*widget->method(1))));
    QCOMPARE(m.signature().toString(), QStringLiteral("(int first, int x, int y)"));

    // A declared property reads back as a plain one.
    const Property *declared = tree().button->property(1);
    QVERIFY(declared && declared->declaration());
    Property p(nullptr, tree().button->property(1)->declaration(), 0, false);
    QVERIFY(readInto(p, written(*declared)));
    QVERIFY(!p.declaration());
    QCOMPARE(p.name(), QStringLiteral("level"));
    QCOMPARE(p.owner(), tree().button);
    QCOMPARE(p.index(), 1);
    QCOMPARE(p.flags(), 5u);
    QCOMPARE(written(p), written(*declared));
}

void tst_Records::readersResolveNames_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("enumName");

    QTest::newRow("class and enum known")
        << RecordBytes().t("m").t("Widget").i(2).i(0).i(0).t("Widget").t("Mode").bytes()
        << QStringLiteral("Widget") << QStringLiteral("Mode");
    QTest::newRow("class in another namespace")
        << RecordBytes().t("m").t("Widget").i(0).i(0).i(0).t("Widget").t("Nope").bytes() << QString() << QString();
    QTest::newRow("namespace id names nothing")
        << RecordBytes().t("m").t("Widget").i(999).i(0).i(0).null().null().bytes() << QString() << QString();
    QTest::newRow("negative namespace id")
        << RecordBytes().t("m").t("int").i(-5).i(0).i(0).t("Nope").t("Mode").bytes() << QString() << QString();
    QTest::newRow("enum of an unknown class")
        << RecordBytes().t("m").t("int").i(0).i(0).i(0).t("Nope").t("Mode").bytes() << QStringLiteral("int")
        << QString();
}

// Names that find nothing leave the reference null.
void tst_Records::readersResolveNames()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, type);
    QFETCH(QString, enumName);
    Argument a;
    QVERIFY(readInto(a, record));
    QCOMPARE(a.name(), QStringLiteral("m"));
    QCOMPARE(a.type() ? a.type()->className() : QString(), type);
    QCOMPARE(a.enumerator() ? a.enumerator()->name() : QString(), enumName);
}

void tst_Records::namespaceReads_data()
{
    QTest::addColumn<int>("parentId");
    QTest::addColumn<int>("expectedParent");

    QTest::newRow("no parent") << -1 << -1;
    QTest::newRow("below UiTypes") << 1 << 1;
    QTest::newRow("id that names nothing") << 4711 << -1;
    QTest::newRow("other negative id") << -2 << -1;
}

void tst_Records::namespaceReads()
{
    QFETCH(int, parentId);
    QFETCH(int, expectedParent);
    Inspector *inspector = Inspector::self();
    const int before = inspector->numNamespaces();
    const QString name = QStringLiteral("Read%1").arg(before);
    Namespace *ns = new Namespace;
    QVERIFY(readInto(*ns, RecordBytes().i(77).t(name).i(parentId)));
    QCOMPARE(ns->name(), name);
    // The id read stays, whatever index the registry gives.
    QCOMPARE(ns->id(), 77);
    QCOMPARE(inspector->numNamespaces(), before + 1);
    QCOMPARE(inspector->nameSpace(before), ns);
    QCOMPARE(ns->parent() ? ns->parent()->id() : -1, expectedParent);
    if (ns->parent())
        QCOMPARE(ns->parent()->getNamespace(name), ns);

    // Read again naming itself as parent: no parent rather than a cycle.
    QVERIFY(readInto(*ns, RecordBytes().i(77).t(name).i(before)));
    QVERIFY(!ns->parent());
    QCOMPARE(ns->fullyQualifiedName(), name);
}

// A claimed count larger than the data reads what is there and stops.
void tst_Records::countsDoNotSizeReads()
{
    Enum e(tree().widget);
    QDataStream stream(RecordBytes().t("E").i(0).null().i(0x7fffffff).i(0).t("A").i(1).bytes());
    stream.setVersion(3);
    e.readObject(stream);
    QCOMPARE(e.count(), 1);
    QCOMPARE(e.key(0), QStringLiteral("A"));

    Signature s;
    QDataStream args(RecordBytes().i(0x7fffffff).arg("a", "int", 0).bytes());
    args.setVersion(3);
    s.readObject(args);
    QCOMPARE(s.size(), 1);
}

QTEST_GUILESS_MAIN(tst_Records)

#include "tst_records.moc"
