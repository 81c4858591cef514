#include "recordbytes.h"
#include "stdoutcapture.h"
#include "testclasses.h"

#include "enum.h"
#include "eventdata.h"
#include "globalclass.h"
#include "primitive.h"

#include <QtTest/QtTest>

using namespace Wexel;
using TestModel::primitive;
using TestModel::readInto;
using TestModel::RecordBytes;
using TestModel::written;

namespace {

const Enum::Item maskItems[] = {{"A", 1}, {"B", 2}, {"C", 4}, {nullptr, 0}};
const Enum::Item maskWithNone[] = {{"None", 0}, {"A", 1}, {"B", 2}, {nullptr, 0}};
const Enum::Item plainItems[] = {{"Red", 1}, {"Green", 2}, {"Blue", 3}, {nullptr, 0}};

// A value class with two int properties, one of which can give nothing.
struct Pair
{
    int x = 0;
    int y = 0;
    bool yEmpty = false;
};

class PairClass : public Class
{
public:
    PairClass() : Class("Pair", true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(2);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    Property *createProperty(int index) const override
    {
        return new Property(this, Argument(primitive(Inspector::Int), 0, 0),
                            index == 0 ? QStringLiteral("x") : QStringLiteral("y"), Property::Readable, index);
    }
    SharedPtr<Object> getProperty(int index, SharedPtr<Object> object, const Property *) const override
    {
        const Pair *pair = static_cast<const Pair *>(object->data());
        if (index == 1 && pair->yEmpty)
            return SharedPtr<Object>();
        return Inspector::self()->createPrimitive(index == 0 ? pair->x : pair->y);
    }
};

// Promises a conversion to int that then gives nothing, or a real one.
class PromisingClass : public Class
{
public:
    PromisingClass(const char *name, bool delivers) : Class(name, true), m_delivers(delivers)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(1);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    bool canConvertToInternal(const Class *target, bool, bool toPointer) const override
    {
        return target == primitive(Inspector::Int) && !toPointer;
    }
    SharedPtr<Object> convertToInternal(SharedPtr<Object>, const Class *, bool) const override
    {
        return m_delivers ? Inspector::self()->createPrimitive(42) : SharedPtr<Object>();
    }
    Property *createProperty(int index) const override
    {
        return new Property(this, Argument(primitive(Inspector::Int), 0, 0), QStringLiteral("p"),
                            Property::Readable, index);
    }
    SharedPtr<Object> getProperty(int, SharedPtr<Object>, const Property *) const override
    {
        return Inspector::self()->createPrimitive(7);
    }

private:
    bool m_delivers;
};

const Class *pairClass()
{
    static PairClass *cls = new PairClass;
    return cls;
}

class EmptyClass : public TestModel::TestClass
{
public:
    EmptyClass() : TestClass("Bare") { setNumProperties(0); }
};

} // namespace

class tst_EventData : public QObject
{
    Q_OBJECT

private slots:
    void sequenceAndOrder();
    void timeStamp_data();
    void timeStamp();
    void enumArguments_data();
    void enumArguments();
    void valueArguments();
    void callRecords();
    void commentRecord();
    void roundTrip();
    void hostileCounts_data();
    void hostileCounts();
};

// Runs first: no record has been made in this process before.
void tst_EventData::sequenceAndOrder()
{
    const EventData first;
    const EventData second = EventData::fromComment(QStringLiteral("c"));
    QCOMPARE(first.sequenceNumber(), 0);
    QCOMPARE(second.sequenceNumber(), 1);
    const EventData copy(second);
    QCOMPARE(copy.sequenceNumber(), 1);
    QVERIFY(copy == second);
    QVERIFY(!(copy == first));

    // Equal time stamps order by number; otherwise the time decides.
    EventData a;
    EventData b;
    a.setTimeStamp(QTime(10, 0));
    b.setTimeStamp(QTime(10, 0));
    QVERIFY(a < b);
    QVERIFY(!(b < a));
    a.setTimeStamp(QTime(10, 1));
    QVERIFY(b < a);
}

void tst_EventData::timeStamp_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one second") << QTime(0, 0, 1) << TestModel::hex("000003e8");
    QTest::newRow("null time") << QTime() << TestModel::hex("00000000");
    QTest::newRow("last millisecond") << QTime(23, 59, 59, 999) << TestModel::hex("05265bff");
}

void tst_EventData::timeStamp()
{
    QFETCH(QTime, time);
    QFETCH(QByteArray, bytes);
    EventData data = EventData::applicationStarted();
    data.setTimeStamp(time);
    // Kind 4 writes no name: the object id follows the kind, then the time.
    QCOMPARE(written(data).mid(8, 4).toHex(' '), bytes.toHex(' '));
    EventData back;
    QVERIFY(readInto(back, written(data)));
    QCOMPARE(back.timeStamp(), time);
}

void tst_EventData::enumArguments_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("printed");

    QTest::newRow("mask 5") << 0 << 5 << QStringList{"A", "C"} << QByteArray();
    QTest::newRow("mask 7") << 0 << 7 << QStringList{"A", "B", "C"} << QByteArray();
    QTest::newRow("mask 8 cannot be keys") << 0 << 8 << QStringList() << QByteArray();
    QTest::newRow("mask 9 leaves a rest") << 0 << 9 << QStringList() << QByteArray();
    QTest::newRow("mask 0 without a zero item") << 0 << 0 << QStringList() << QByteArray();
    QTest::newRow("mask 0 with a zero item") << 1 << 0 << QStringList{"None"} << QByteArray();
    QTest::newRow("mask 3 skips the zero item") << 1 << 3 << QStringList{"A", "B"} << QByteArray();
    QTest::newRow("plain 3") << 2 << 3 << QStringList{"Blue"} << QByteArray();
    QTest::newRow("plain value without key")
        << 2 << 9 << QStringList() << QByteArray("Could not find value 9 in enum Colour\n");
}

void tst_EventData::enumArguments()
{
    QFETCH(int, table);
    QFETCH(int, value);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, printed);
    static TestModel::TestClass *owner = new TestModel::TestClass("EnumOwner");
    const Enum::Item *items[] = {maskItems, maskWithNone, plainItems};
    const Enum e(owner, table == 2 ? QStringLiteral("Colour") : QStringLiteral("Flags"), items[table], 0);
    QCOMPARE(e.isMask(), table != 2);

    EventDataArg arg;
    const QByteArray out = TestSupport::captureStderr([&] {
        arg = EventData::createArgument(QStringLiteral("f"), primitive(Inspector::Int), &e,
                                        Inspector::self()->createPrimitive(value));
    });
    QCOMPARE(out, printed);
    QCOMPARE(arg.kind(), int(EventDataArg::EnumValue));
    QCOMPARE(arg.valueText(), QString::number(value));
    QCOMPARE(arg.enumClassName(), QStringLiteral("EnumOwner"));
    QCOMPARE(arg.classId(), int(Inspector::Int));
    QCOMPARE(QStringList(arg.keys()), keys);
}

void tst_EventData::valueArguments()
{
    Inspector *inspector = Inspector::self();
    // A primitive gives its text and its own class id.
    EventDataArg d = EventData::createArgument(QStringLiteral("d"), nullptr, nullptr, inspector->createPrimitive(2.5));
    QCOMPARE(d.kind(), int(EventDataArg::Single));
    QCOMPARE(d.valueText(), QStringLiteral("2.5"));
    QCOMPARE(d.valueClassId(), int(Inspector::Double));

    // Another class converting to int for an int parameter: the int's text.
    static PromisingClass *delivering = new PromisingClass("Delivering", true);
    static PromisingClass *promising = new PromisingClass("Promising", false);
    static int token;
    EventDataArg converted = EventData::createArgument(
        QStringLiteral("v"), primitive(Inspector::Int), nullptr, delivering->wrap(&token, ObjectAttribute::Value()));
    QCOMPARE(converted.kind(), int(EventDataArg::Single));
    QCOMPARE(converted.valueText(), QStringLiteral("42"));
    QCOMPARE(converted.valueClassId(), int(Inspector::Int));
    QCOMPARE(converted.classId(), delivering->classId());

    // A promised conversion that gives nothing falls through to the
    // properties.
    EventDataArg fallen = EventData::createArgument(
        QStringLiteral("v"), primitive(Inspector::Int), nullptr, promising->wrap(&token, ObjectAttribute::Value()));
    QCOMPARE(fallen.kind(), int(EventDataArg::Nested));
    QCOMPARE(fallen.args().count(), 1);
    QCOMPARE(fallen.args()[0].valueText(), QStringLiteral("7"));

    // Without a declared type the properties describe the value; one that
    // gives nothing is left out.
    Pair pair{3, 4, false};
    EventDataArg nested = EventData::createArgument(QStringLiteral("p"), nullptr, nullptr,
                                                    pairClass()->wrap(&pair, ObjectAttribute::Value()));
    QCOMPARE(nested.kind(), int(EventDataArg::Nested));
    QCOMPARE(nested.args().count(), 2);
    QCOMPARE(nested.args()[1].name(), QStringLiteral("y"));
    QCOMPARE(nested.args()[1].valueText(), QStringLiteral("4"));
    pair.yEmpty = true;
    nested = EventData::createArgument(QStringLiteral("p"), nullptr, nullptr,
                                       pairClass()->wrap(&pair, ObjectAttribute::Value()));
    QCOMPARE(nested.args().count(), 1);
    QCOMPARE(nested.args()[0].name(), QStringLiteral("x"));

    // Nested without properties writes a nested count of 0.
    static EmptyClass *bare = new EmptyClass;
    EventDataArg empty = EventData::createArgument(QString(), nullptr, nullptr,
                                                   bare->wrap(&token, ObjectAttribute::Value()));
    QCOMPARE(written(empty).toHex(' '),
             RecordBytes().null().i(bare->classId()).i(1).i(0).bytes().toHex(' '));
}

void tst_EventData::callRecords()
{
    static TestModel::TestClass *button = new TestModel::TestClass("CallButton");
    const Class *intClass = primitive(Inspector::Int);
    const Method member(button, Argument(), QStringLiteral("click"),
                        Signature(Argument(QStringLiteral("times"), intClass, 0, 0)), false, 0);
    const EventData onObject(&member, QStringLiteral("n"), ObjectList{Inspector::self()->createPrimitive(2)});
    QCOMPARE(onObject.type(), int(EventData::MethodCall));
    QCOMPARE(onObject.methodName(), QStringLiteral("[findObject \"n\"] click"));
    QCOMPARE(onObject.objectId(), QString());
    QCOMPARE(onObject.eventName(), QString());
    QCOMPARE(onObject.numArguments(), 1);
    QCOMPARE(onObject.argument(0).name(), QStringLiteral("times"));

    const Method global(Inspector::self()->globalClass(), Argument(), QStringLiteral("wait"), Signature(), true, 0);
    const EventData function(&global, QStringLiteral("n"), ObjectList());
    QCOMPARE(function.methodName(), QStringLiteral("wait"));
    QCOMPARE(function.objectId(), QStringLiteral("n"));

    // A global function's object is its name; each value is named after its
    // own parameter, not the one before.
    const Method click(Inspector::self()->globalClass(), Argument(), QStringLiteral("mouseClick"),
                       Signature(Argument(QStringLiteral("object"), button, 0, 0),
                                 Argument(QStringLiteral("x"), intClass, 0, 0),
                                 Argument(QStringLiteral("y"), intClass, 0, 0)),
                       true, 0);
    const EventData atPoint(&click, QStringLiteral("n"),
                            ObjectList{Inspector::self()->createPrimitive(3), Inspector::self()->createPrimitive(4)});
    QCOMPARE(atPoint.objectId(), QStringLiteral("n"));
    QCOMPARE(atPoint.numArguments(), 2);
    QCOMPARE(atPoint.argument(0).name(), QStringLiteral("x"));
    QCOMPARE(atPoint.argument(0).valueText(), QStringLiteral("3"));
    QCOMPARE(atPoint.argument(1).name(), QStringLiteral("y"));

    // More values than parameters: the extra one is described without a name.
    const EventData extra(&member, QStringLiteral("n"),
                          ObjectList{Inspector::self()->createPrimitive(1), Inspector::self()->createPrimitive(2)});
    QCOMPARE(extra.numArguments(), 2);
    QCOMPARE(extra.argument(1).name(), QString());
    QCOMPARE(extra.argument(1).valueText(), QStringLiteral("2"));

    const Event clicked(button, QStringLiteral("clicked"), Signature(), false, 0);
    const EventData event(&clicked, QStringLiteral("w"), ObjectList());
    QCOMPARE(event.eventName(), QStringLiteral("clicked"));
    QCOMPARE(event.methodName(), QString());
    QCOMPARE(event.toDebugString(), std::string("Type event: eventName: 'clicked' objectId: 'w' numArguments: 0: [ ]"));

    EventData step(QStringLiteral("choose"), QList<QString>{"a", "b"}, QStringLiteral("t"));
    step.setItemText(QStringLiteral("row"));
    QCOMPARE(step.type(), int(EventData::Step));
    QCOMPARE(step.toDebugString(),
             std::string("Type method/function: methodName: 'choose' objectId: '', itemText = 'row' numArguments: 0: [ ]"));
}

void tst_EventData::commentRecord()
{
    EventData comment = EventData::fromComment(QStringLiteral("c"));
    comment.setTimeStamp(QTime(0, 0, 1));
    const QByteArray expected = RecordBytes().i(2).t("c").i(1000).null().i(0).i(0).i(-1).null();
    QCOMPARE(written(comment).toHex(' '), expected.toHex(' '));
    QCOMPARE(comment.toDebugString(), std::string("Type comment: objectId: 'c' numArguments: 0: [ ]"));
    const QByteArray printed = TestSupport::captureStderr([&] { dumpEventData(comment); });
    QCOMPARE(printed, QByteArray("Type comment: objectId: 'c' numArguments: 0: [ ]\n"));
}

// Every kind of record and argument reads back to the same bytes.
void tst_EventData::roundTrip()
{
    static TestModel::TestClass *owner = new TestModel::TestClass("TripOwner");
    const Enum flags(owner, QStringLiteral("Flags"), maskItems, 0);
    Pair value{1, 2, false};
    EventDataArg nested = EventData::createArgument(QStringLiteral("p"), nullptr, nullptr,
                                                    pairClass()->wrap(&value, ObjectAttribute::Value()));
    EventDataArg keys = EventData::createArgument(QStringLiteral("f"), primitive(Inspector::Int), &flags,
                                                  Inspector::self()->createPrimitive(5));
    EventDataArg outer;
    outer.setName(QStringLiteral("outer"));
    outer.setArguments({nested, keys});

    const Method m(owner, Argument(), QStringLiteral("m"), Signature(), false, 0);
    EventData call(&m, QStringLiteral("o"), ObjectList{Inspector::self()->createPrimitive(QStringLiteral("s"))});
    call.setItemNumber(3);
    call.setItemText(QStringLiteral("it"));
    const QList<EventData> records{call, EventData(QStringLiteral("step"), QList<QString>{"x", ""}, QString()),
                                   EventData::fromComment(QStringLiteral("note")), EventData::applicationStarted()};
    for (const EventData &record : records) {
        const QByteArray bytes = written(record);
        EventData back;
        QVERIFY(readInto(back, bytes));
        QCOMPARE(back.type(), record.type());
        QCOMPARE(written(back).toHex(' '), bytes.toHex(' '));
    }

    const QByteArray bytes = written(outer);
    EventDataArg back;
    QVERIFY(readInto(back, bytes));
    QCOMPARE(back.args().count(), 2);
    QCOMPARE(QStringList(back.args()[1].keys()), (QStringList{"A", "C"}));
    QCOMPARE(back.args()[1].enumClassName(), QStringLiteral("TripOwner"));
    QCOMPARE(written(back).toHex(' '), bytes.toHex(' '));
}

void tst_EventData::hostileCounts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("arguments");

    // A comment record up to the list counts.
    const RecordBytes head = RecordBytes().i(2).t("c").i(0).null();
    QTest::newRow("huge string list count") << (RecordBytes(head).i(-1).t("only").bytes()) << 0;
    QTest::newRow("huge argument count")
        << (RecordBytes(head).i(0).i(0x7fffffff).null().i(1).i(0).t("v").i(1).bytes()) << 1;
    QTest::newRow("negative argument count") << (RecordBytes(head).i(0).i(-4).i(-1).null().bytes()) << 0;
    QTest::newRow("huge key count")
        << (RecordBytes(head).i(0).i(1).null().i(1).i(2).t("E").t("1").i(-1).t("A").bytes()) << 1;
    // Nesting deeper than any value: refused, not followed down the stack.
    RecordBytes deep(head);
    deep.i(0).i(1);
    for (int level = 0; level < 200; ++level)
        deep.null().i(0).i(1).i(1);
    QTest::newRow("deep nesting") << deep.bytes() << 1;
}

// Counts from the stream never size an allocation: the entries come as far
// as the bytes go.
void tst_EventData::hostileCounts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, arguments);
    EventData data;
    QDataStream stream(bytes);
    stream.setVersion(3);
    data.readObject(stream);
    QCOMPARE(data.numArguments(), arguments);
    QVERIFY(data.stringList().size() <= 1);
}

QTEST_GUILESS_MAIN(tst_EventData)

#include "tst_eventdata.moc"
