/*
 * Checks how a Hook answers messages that name objects by integer id, using a small set of made-up
 * classes and delegates that log what reaches them. A test puts an object into the hook's
 * dictionary, gets its id out of the wire text, and passes that id back through the seam to a hook
 * function chosen by name. Results are judged by the reply, the line on stderr, the last error and
 * the log of the fake class or native interface. The fake classes are built once and shared by the
 * tests, so their static logs have to be emptied between uses. The global event must be added
 * before the fake classes and tests touch the global class's events.
 */
#include "argument.h"
#include "arrayclass.h"
#include "class.h"
#include "constructor.h"
#include "delegatefactory.h"
#include "event.h"
#include "geometrydelegate.h"
#include "globalclass.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "mapclass.h"
#include "method.h"
#include "nativemodifiers.h"
#include "objecthierarchydelegate.h"
#include "property.h"
#include "recordingnativeinterface.h"
#include "screenpointclass.h"
#include "screenrectangleclass.h"
#include "sendeventdelegate.h"
#include "signature.h"
#include "stdoutcapture.h"
#include "wrapper.h"

#include <QtTest/QtTest>

using namespace Wexel;
using TestSupport::HookTestSeam;
using TestSupport::RecordingPlatformPlugin;

namespace {

// Payload behind the objects of ThingClass. Object::data() hands back its address as an untyped
// pointer, so code that casts to Thing must know the object really came from thing().
struct Thing
{
    int value = 0;
};

// Looked up through the Inspector at each use. The same number, Inspector::Int, also appears as
// the class part of an int's wire form.
const Class *intClass()
{
    return Inspector::self()->type(Inspector::Int);
}

// A class with an int property "value", a static int "total", the methods
// add(int) and release(), and a constructor from an int. What reaches it
// is kept in calls; release() drops the runner's hold on its own object
// in the middle of the call, as a nested runner message would.
class ThingClass : public Class
{
public:
    // The counts set the range of indices that belong to this class, and must agree with the
    // create functions below. Those test only for index 0 and treat any other index as the second
    // member, so a larger count would yield duplicates of "total" or "release" instead of an
    // error.
    ThingClass() : Class("IdTestThing", Inspector::self()->globalNamespace(), true)
    {
        setNumConstructors(1);
        setNumMethods(2);
        setNumProperties(2);
        setNumEvents(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    // The trailing number given to each Property equals its index, the same number that
    // getProperty() and setProperty() branch on. Reordering the properties means changing all
    // three functions together.
    Property *createProperty(int index) const override
    {
        const Argument type(intClass(), ObjectAttribute::Value());
        if (index == 0)
            return new Property(this, type, QStringLiteral("value"), Property::Readable | Property::Writable, 0);
        // The Static flag marks "total" as belonging to the class, which is what lets members()
        // read it through a negated class id with no object at all.
        return new Property(this, type, QStringLiteral("total"),
                            Property::Readable | Property::Writable | Property::Static, 1);
    }
    Method *createMethod(int index) const override
    {
        // Index 0 is add(int) with an int result, index 1 is release() with an empty result type
        // and no parameters. The indices have to match the branches in invoke().
        if (index == 0)
            return new Method(this, Argument(intClass(), ObjectAttribute::Value()), QStringLiteral("add"),
                              Signature(Argument(QStringLiteral("n"), intClass(), ObjectAttribute::Value(), nullptr)),
                              false, 0);
        return new Method(this, Argument(), QStringLiteral("release"), Signature(), false, 1);
    }
    Constructor *createConstructor(int index) const override
    {
        return new Constructor(this, Signature(Argument(QStringLiteral("v"), intClass(), ObjectAttribute::Value(),
                                                        nullptr)),
                               index);
    }
    // Index 1 is answered without looking at the object, because a static property is read with a
    // null one. For index 0 the object is dereferenced unchecked, so a caller must pass a live
    // Thing.
    SharedPtr<Object> getProperty(int index, SharedPtr<Object> object, const Property *) const override
    {
        // Logged before anything is read, with the object noted as present or null. A test can
        // then tell "get 0 object" from "get 1 null".
        calls.append(QStringLiteral("get %1 %2").arg(index).arg(object ? "object" : "null"));
        if (index == 1)
            return Inspector::self()->createPrimitive(total);
        return Inspector::self()->createPrimitive(static_cast<Thing *>(object->data())->value);
    }
    bool setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value,
                     const Property *) const override
    {
        // Logged before the value is examined, so that an absent value leaves a trace too: "set 0
        // null" as against "set 0 2".
        calls.append(QStringLiteral("set %1 %2").arg(index).arg(value ? QString::number(value->toInteger())
                                                                       : QStringLiteral("null")));
        // A null value leaves the stored number alone, and the result then reports false. In
        // members() the value therefore stays 2 after the second, refused write.
        if (value && object && index == 0)
            static_cast<Thing *>(object->data())->value = value->toInteger();
        return bool(value);
    }
    SharedPtr<Object> invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                             const Method *method) const override
    {
        // Comes before the log entry, so a call turned down here, such as one on a null object,
        // leaves nothing in calls and never reaches the casts below.
        if (!verifyMethodInvocation(self, method))
            return SharedPtr<Object>();
        calls.append(QStringLiteral("invoke %1").arg(index));
        if (index == 1) {
            // The release happens before the value is read on purpose of the scenario: self is a
            // handle passed by value, so it keeps the object alive even when the dictionary's last
            // hold goes away here. Reading through a raw pointer or a fresh lookup by id would not
            // have that protection.
            Hook::instance()->remoteObjectDestroyed(self->index());
            return Inspector::self()->createPrimitive(static_cast<Thing *>(self->data())->value);
        }
        // get() fills in a pointer to the argument's own data, which is then read as an int with
        // no check. That is sound only if the argument is an int or was converted to one before
        // the call, the rule that argumentClasses() tests.
        int *n = nullptr;
        args.at(0)->get(reinterpret_cast<void **>(&n));
        return Inspector::self()->createPrimitive(static_cast<Thing *>(self->data())->value + *n);
    }
    SharedPtr<Object> construct(int, const ObjectList &args, const Constructor *) const override
    {
        // The single constructor makes the index irrelevant, so it goes unnamed. The argument is
        // read by toInteger(), not through a raw pointer as in invoke().
        calls.append(QStringLiteral("construct"));
        return thing(args.at(0)->toInteger());
    }
    // The cast back to Thing is needed for the right delete. It matches the plain new in thing(),
    // so data made in another way must not be given to an object that deletes its data.
    void deleteObjectData(void *data, const ObjectAttribute &) const override { delete static_cast<Thing *>(data); }

    SharedPtr<Object> thing(int value) const
    {
        // Makes a new Thing and a new Object on each call. Two calls with the same number give two
        // distinct objects, and so two distinct ids once they are sent.
        SharedPtr<Object> object = wrap(new Thing{value}, ObjectAttribute::Pointer());
        // Ties the heap-allocated Thing to its Object, so that the caller has only the returned
        // handle to look after.
        object->setAutoDelete(true);
        return object;
    }

    // Static because the member functions that append to it are const and because tests read it
    // without an instance. The init() slot empties it before each test function and each data row.
    static QStringList calls;
    static int total;
};

QStringList ThingClass::calls;
int ThingClass::total = 7;

// A class that nothing converts to or from, and nothing reads as a Thing.
class StrangerClass : public Class
{
public:
    // Gives the class no constructors, methods, properties or enums, so its objects serve purely
    // as arguments of a wrong type.
    StrangerClass() : Class("IdTestStranger", Inspector::self()->globalNamespace(), true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
};

// Reports the same rectangle for any object: left 10, top 20, width 100, height 50. Its centre is
// 10 + 50 = 60 and 20 + 25 = 45, the point that globalBounds() expects to be pressed.
class ThingGeometry : public GeometryDelegate
{
public:
    ThingGeometry() : GeometryDelegate(QStringLiteral("IdTestThing")) {}
    Rect<> globalBounds(SharedPtr<Object>) override { return Rect<>(10, 20, 100, 50); }
    SharedPtr<Object> childAt(SharedPtr<Object>, int, int) override { return SharedPtr<Object>(); }
    SharedPtr<Object> focusProxy(SharedPtr<Object>) override { return SharedPtr<Object>(); }
};

// Nodes whose data is their number; node 1 has the children 2 and 3.
class NodeTree : public ObjectHierarchyDelegate
{
public:
    NodeTree() : ObjectHierarchyDelegate(QStringLiteral("IdTestThing")) {}
    // Only node 1 has children. A null object counts as number 0 and so has none.
    int numChildren(SharedPtr<Object> object) override { return number(object) == 1 ? 2 : 0; }
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override
    {
        // Child i of node 1 is node i + 2, so index 0 gives node 2 and index 1 gives node 3. Any
        // other index, or any other node, gives a null object instead of a failure.
        return number(object) == 1 && (i == 0 || i == 1) ? node(i + 2) : SharedPtr<Object>();
    }
    SharedPtr<Object> childByName(SharedPtr<Object>, const QString &) override { return SharedPtr<Object>(); }
    QString name(SharedPtr<Object> object) override { return QStringLiteral("node%1").arg(number(object)); }
    QString qualifiedName(SharedPtr<Object> object) override { return QStringLiteral("tree.") + name(object); }
    SharedPtr<Object> parent(SharedPtr<Object> object) override
    {
        // Nodes 2 and 3 lead back to node 1, while node 1 itself has no parent. The parent is a
        // newly made object, not the one the walk began with, so identity can't be used to compare
        // nodes; their names can.
        return number(object) > 1 ? node(1) : SharedPtr<Object>();
    }
    int wrapperType() override { return 0; }

    // Defined further down, because it needs thingClass(), which in turn constructs a NodeTree.
    static SharedPtr<Object> node(int n);

private:
    // Gives 0 for a null object or one without data. No node has that number, so the callers need
    // no null checks of their own.
    static int number(const SharedPtr<Object> &object)
    {
        return object && object->data() ? static_cast<Thing *>(object->data())->value : 0;
    }
};

ThingClass *thingClass()
{
    // The static local runs the lambda once, however many tests ask. The two delegates are tied to
    // the class only by the name "IdTestThing" that they pass to their bases, so that text must
    // stay equal to the name in ThingClass's constructor.
    static ThingClass *cls = [] {
        auto *made = new ThingClass;
        new ThingGeometry;
        new NodeTree;
        return made;
    }();
    return cls;
}

// Keeps the events that reach it: the event's name and the first argument.
class PingDelivery : public SendEventDelegate
{
public:
    // Writes one entry per delivered event, for example "IdTestPing 5". A missing or null first
    // argument is written as "-", so toInteger() is never called through a null handle.
    bool sendEvent(const Event *event, SharedPtr<Object>, const ObjectList &arguments) override
    {
        delivered.append(event->name() + QLatin1Char(' ')
                         + (arguments.empty() || !arguments.at(0) ? QStringLiteral("-")
                                                                  : QString::number(arguments.at(0)->toInteger())));
        return true;
    }
    // Not emptied by init(), so a test that compares it has to clear it first, as events() does.
    static QStringList delivered;
};

QStringList PingDelivery::delivered;

// A global event "IdTestPing(int n)", added before the global class's
// events are first read; its index.
int pingEvent()
{
    static const int index = [] {
        auto *global = const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()));
        // The count before the addition is the index the new event will have: with n events
        // present, they occupy 0 to n - 1 and the new one gets n. Reading the count after
        // addEvent() would be one too high.
        const int at = global->numEvents();
        global->addEvent(new Event(global, QStringLiteral("IdTestPing"),
                                   Signature(Argument(QStringLiteral("n"), intClass(), ObjectAttribute::Value(), nullptr)),
                                   false, at));
        new PingDelivery;
        return at;
    }();
    return index;
}

SharedPtr<Object> NodeTree::node(int n)
{
    // Reuses ThingClass objects as tree nodes, which is why the geometry and hierarchy delegates
    // both apply to them.
    return thingClass()->thing(n);
}

const Class *strangerClass()
{
    static const Class *cls = new StrangerClass;
    return cls;
}

SharedPtr<Object> strangerObject()
{
    // Static so that the address handed to the Object stays valid after this function returns. All
    // stranger objects share this one int, and nothing here gives its ownership away.
    static int data = 0;
    return SharedPtr<Object>(new Object(&data, strangerClass(), ObjectAttribute::Value()));
}

// The id part of an object's wire form.
int idOf(const QVariant &wire)
{
    // Takes the text before the first comma, so "12,3" gives 12. An invalid variant or text
    // without a leading number gives 0, which is never a valid id, and callers can therefore test
    // for success with "> 0".
    return wire.toString().section(QLatin1Char(','), 0, 0).toInt();
}

QVariant replyOf(const FunctionCallResult<ArgumentList> &answer)
{
    // Turns a failed call or an empty answer into a text of its own. Without it, a call that was
    // never answered would look the same as a reply holding an invalid QVariant, which many tests
    // expect as the proper answer for a missing object.
    return answer.isError() || answer.value().isEmpty() ? QVariant(QStringLiteral("<no reply>"))
                                                        : answer.value().first();
}

} // namespace

// QtTest runs the private slots in the order they are declared and repeats a test for each row of
// its matching _data function. Each test that needs a hook creates its own seam, so ids obtained
// in one test must not be used in another.
class tst_ObjectIds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: pingEvent() goes first so that its event is in place before anything else
    // can read the global class's events.
    void initTestCase() { pingEvent(); thingClass(); strangerClass(); }
    void init() { ThingClass::calls.clear(); }

    // Ids are given once, counted per send and released per message; the
    // wire form names the class.
    void idsAndReleases()
    {
        // The seam supplies the Hook under test and two ways in: send() for messages without an
        // answer, call() for those with one.
        HookTestSeam seam;
        Hook *hook = seam.hook();
        const SharedPtr<Object> thing = Inspector::self()->createPrimitive(3);
        const QVariant first = hook->objectToVariant(thing);
        const int id = idOf(first);
        QVERIFY(id > 0);
        // The wire form is the id, a comma and the class id, with nothing else around them.
        QCOMPARE(first.toString(), QString::number(id) + QLatin1Char(',') + QString::number(Inspector::Int));
        const SharedPtr<Object> other = thingClass()->thing(4);
        // A different object gets the next number in sequence, so no id was used up in between.
        QCOMPARE(idOf(hook->objectToVariant(other)), id + 1);
        // Sending the same object again gives back the same id but counts as a second send. The
        // runner now owes two releases for it.
        QCOMPARE(hook->objectToVariant(thing), first);

        // First of the two releases: the count goes from 2 to 1, so the object can still be read
        // as 3. The second one below brings it to 0, and the id stops resolving.
        seam.send("remoteObjectDestroyed", {id});
        QCOMPARE(replyOf(seam.call("objectToInteger", {id})), QVariant(3));
        seam.send("remoteObjectDestroyed", {id});
        QByteArray line;
        FunctionCallResult<ArgumentList> answer;
        line = TestSupport::captureStderr([&] { answer = seam.call("objectToInteger", {id}); });
        QCOMPARE(line, "Hook::objectToInteger: invalid object id" + QByteArray::number(id) + '\n');
        // The hook did answer, with an invalid QVariant. Had there been no answer, replyOf() would
        // have returned its "<no reply>" text and this comparison would fail.
        QCOMPARE(replyOf(answer), QVariant());
        // A release of an id that is gone is ignored.
        seam.send("remoteObjectDestroyed", {id});

        // A null handle is not entered in the dictionary and has no wire form. Likewise id 0
        // resolves to no object, which leaves 0 free to mean "none".
        QVERIFY(!hook->objectToVariant(SharedPtr<Object>()).isValid());
        QVERIFY(!hook->objectById(0));
    }

    // A reference shares its object's value; releasing the object first
    // leaves the reference readable.
    void referenceOutlivesObject()
    {
        HookTestSeam seam;
        const int number = idOf(replyOf(seam.call("createPrimitive", {"int", 5})));
        // The reference is an object in its own right with its own id, so each of the two must be
        // released separately.
        const int pointer = idOf(replyOf(seam.call("objectReference", {number})));
        QVERIFY(pointer > 0 && pointer != number);
        seam.send("remoteObjectDestroyed", {number});
        QVERIFY(!seam.hook()->objectById(number));
        // Dereferencing enters a third object. The pointer is released before the value is read,
        // so the 5 has to survive the loss of both the original number and the reference to it.
        const int value = idOf(replyOf(seam.call("objectDereference", {pointer})));
        seam.send("remoteObjectDestroyed", {pointer});
        QCOMPARE(replyOf(seam.call("objectToInteger", {value})), QVariant(5));
    }

    // The runner's last release arrives while a method of the object runs.
    void releaseDuringCall()
    {
        HookTestSeam seam;
        // The handle returned by thing() is a temporary that dies with this statement. From then
        // on the dictionary has the only hold, with a count of one, so the single release inside
        // the method is the last.
        const int id = idOf(seam.hook()->objectToVariant(thingClass()->thing(9)));
        // Method 1 is release(), which removes the id from the dictionary and then still reads the
        // value 9 through its own handle.
        const QVariant result = replyOf(seam.call("invoke", {id, 1}));
        QCOMPARE(ThingClass::calls, QStringList{"invoke 1"});
        QCOMPARE(replyOf(seam.call("objectToInteger", {idOf(result)})), QVariant(9));
        // Shows that the release really took effect during the call and was not merely postponed
        // or lost.
        QVERIFY(!seam.hook()->objectById(id));
    }

    // Arrays and maps the runner fills with one another (or with themselves)
    // are freed with the runner's last handle on them; a ring that something
    // still holds keeps its elements.
    void containerRings_data()
    {
        // A link is read by position: the first character is the holder and the text from the
        // third on is the element. Each name must therefore be a single letter.
        QTest::addColumn<QStringList>("links"); // "a>b": a holds b; "m" names a map
        QTest::addColumn<bool>("oneByOne"); // released id by id, not by clearing the dictionary
        QTest::addColumn<bool>("heldOutside");
        const QStringList self{"a>a"};
        // Each array is held by the one before it, so counting references alone would never bring
        // any of them to zero once the runner lets go.
        const QStringList four{"a>b", "b>c", "c>d", "d>a"};
        const QStringList mixed{"a>m", "m>a"};
        QTest::newRow("array holding itself, cleared") << self << false << false;
        QTest::newRow("four arrays, cleared") << four << false << false;
        QTest::newRow("four arrays, released") << four << true << false;
        QTest::newRow("array and map, released") << mixed << true << false;
        QTest::newRow("four arrays still held") << four << false << true;
        QTest::newRow("array and map still held") << mixed << true << true;
    }
    void containerRings()
    {
        QFETCH(QStringList, links);
        QFETCH(bool, oneByOne);
        QFETCH(bool, heldOutside);
        HookTestSeam seam;
        Hook *hook = seam.hook();
        QMap<QString, int> ids;
        // First pass: makes one container for each name on the left of a link. In a ring every
        // name appears there, but a name used only on the right would get no container and would
        // later resolve to id 0.
        for (const QString &link : links) {
            const QString name = link.left(1);
            const char *cls = name == QLatin1String("m") ? "Wexel_Map" : "Wexel_Array";
            if (!ids.contains(name)) {
                const Class *type = Inspector::self()->globalNamespace()->getClass(QLatin1String(cls));
                QVERIFY(type);
                // The arguments are the constructor index and the class id. The reply is the new
                // container's first send, so one release per id is enough later on.
                ids.insert(name, idOf(replyOf(seam.call("construct", {0, type->classId()}))));
                QVERIFY(ids.value(name) > 0);
            }
        }
        // Adds an element through the hook, as a runner would. Both classes take it as method 1,
        // but a map needs a key in front. The key is the same "k" each time, which works because
        // no row puts more than one element into a map.
        const auto push = [&](int container, int element) {
            const bool isMap = hook->objectById(container)->type()->className() == QLatin1String("Wexel_Map");
            const int key = idOf(hook->objectToVariant(Inspector::self()->createPrimitive("k")));
            return isMap ? replyOf(seam.call("invoke", {container, 1, key, element}))
                         : replyOf(seam.call("invoke", {container, 1, element}));
        };
        // Second pass, run only when all containers exist: "a>b" needs the id of b, which the
        // first pass creates after a.
        for (const QString &link : links)
            QVERIFY(push(ids.value(link.left(1)), ids.value(link.mid(2))).isValid());
        // A marker in array "a" tells whether the ring was freed.
        const SharedPtr<Object> marker = Inspector::self()->createPrimitive(7);
        // The marker now has the local handle and the dictionary's. Pushing it adds the one in
        // array "a", and the release below removes the dictionary's again.
        const int markerId = idOf(hook->objectToVariant(marker));
        QVERIFY(push(ids.value("a"), markerId).isValid());
        seam.send("remoteObjectDestroyed", {markerId});
        // Taken from the dictionary while the id still resolves. It is the one hold on the ring
        // from outside that must keep the whole ring intact.
        const SharedPtr<Object> outside = heldOutside ? hook->objectById(ids.value("a")) : SharedPtr<Object>();
        // The two holds are the local variable and array "a". If the array is freed the count must
        // fall to 1, which makes this number the sign of whether the ring still exists.
        QCOMPARE(marker->refCount(), 2);

        // QMap iterates in key order, so the containers are released as a, b, c, d or as a, m.
        // Until the last release the runner still has a handle into the ring.
        if (oneByOne) {
            for (int id : std::as_const(ids))
                seam.send("remoteObjectDestroyed", {id});
        } else {
            hook->clearObjectDict();
        }
        QCOMPARE(marker->refCount(), heldOutside ? 2 : 1);
        if (heldOutside) {
            // The marker was pushed last, so it must still be at the end of array "a". This checks
            // that the contents survived, not just the container.
            QVERIFY(ArrayClass::unwrapObject(outside).back() == marker);
            // The test's own hold keeps a ring of its making: undone by hand.
            std::vector<SharedPtr<Object>> ring{outside};
            // Collects every container that can be reached from the one held outside. The loop
            // uses an index because push_back() inside it can move the vector's storage and would
            // invalidate iterators.
            for (size_t i = 0; i < ring.size(); ++i) {
                // A copy, so that adding the map's values to it leaves the real array untouched.
                // An array and a map can then be searched by the same loop below.
                ArrayClass::Container elements = ArrayClass::unwrapObject(ring[i]);
                for (const SharedPtr<Object> &value : MapClass::unwrapObject(ring[i]))
                    elements.push_back(value);
                for (const SharedPtr<Object> &e : elements) {
                    // Keeps only containers, so the marker is passed over, and only those not yet
                    // found. Starting from a, the walk adds b, c and d, then meets a again and
                    // stops; without the find() it would go round forever.
                    if ((ArrayClass::unwrapInternal(e) || MapClass::unwrapInternal(e))
                            && std::find(ring.begin(), ring.end(), e) == ring.end())
                        ring.push_back(e);
                }
            }
            // Emptied only after the whole ring is known, since clearing a container earlier would
            // cut the path to the rest. The vector's handles keep each container alive while its
            // neighbours drop theirs.
            for (const SharedPtr<Object> &container : ring) {
                if (ArrayClass::Container *array = ArrayClass::unwrapInternal(container))
                    array->clear();
                else if (MapClass::Container *map = MapClass::unwrapInternal(container))
                    map->clear();
            }
            // Only the local handle is left, so array "a" has let go of its element.
            QCOMPARE(marker->refCount(), 1);
        }
    }

    void absentIds_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<ArgumentList>("arguments");
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QByteArray>("line");
        const QVariant none;
        // An id far above any the fresh hook in these rows has given out, so it resolves to
        // nothing.
        const int absent = 999999;
        const QByteArray a = QByteArray::number(absent);
        QTest::newRow("numObjects") << "numObjects" << ArgumentList{absent} << none
                                    << "Hook::numObjects: invalid object id " + a;
        // The number of top-level objects is one past the last valid index, the smallest index
        // that must be refused. Id 0 here stands for the top level, not for a missing parent.
        QTest::newRow("index out of range") << "objectByIndex" << ArgumentList{0, Inspector::self()->numObjects()}
                                            << none << QByteArray("Hook::objectByIndex: index out of range!");
        QTest::newRow("absent parent") << "objectByIndex" << ArgumentList{absent, 0} << none
                                       << "Hook::objectByIndex: invalid parent object id " + a;
        QTest::newRow("objectName") << "objectName" << ArgumentList{absent} << none
                                    << "Hook::objectName: invalid object id " + a;
        QTest::newRow("parent") << "parent" << ArgumentList{absent} << none
                                << "Hook::parent: invalid object id " + a;
        QTest::newRow("toInteger") << "objectToInteger" << ArgumentList{absent} << none
                                   << "Hook::objectToInteger: invalid object id" + a;
        QTest::newRow("toInt64") << "objectToInt64" << ArgumentList{absent} << none
                                 << "Hook::objectToInt64: invalid object id" + a;
        QTest::newRow("toString") << "objectToString" << ArgumentList{absent} << none
                                  << "Hook::objectToString: invalid object id" + a;
        QTest::newRow("toDouble") << "objectToDouble" << ArgumentList{absent} << none
                                  << "Hook::objectToDouble: invalid object id" + a;
        QTest::newRow("toBoolean") << "objectToBoolean" << ArgumentList{absent} << none
                                   << "Hook::objectToBoolean: invalid object id" + a;
        QTest::newRow("fromString") << "objectFromString" << ArgumentList{absent, "x"} << none
                                    << "Hook::objectFromString: invalid object id" + a;
        // Functions that answer yes or no report a missing object as false instead of sending an
        // invalid value, so the expected reply differs from the rows above.
        QTest::newRow("compare 1st") << "objectCompare" << ArgumentList{absent, absent} << QVariant(false)
                                     << "Hook::objectCompare: invalid 1st object id " + a;
        QTest::newRow("isNull") << "objectIsNull" << ArgumentList{absent} << QVariant(false)
                                << "Hook::objectIsNull: invalid object id" + a;
        // A cast replies with a class id, and -1 is its answer for failure.
        QTest::newRow("cast") << "objectCastTo" << ArgumentList{absent, 1} << QVariant(-1)
                              << "Hook::objectCast: invalid object id " + a;
        QTest::newRow("reference") << "objectReference" << ArgumentList{absent} << none
                                   << "Hook::objectReference: invalid object id " + a;
        QTest::newRow("dereference") << "objectDereference" << ArgumentList{absent} << none
                                     << "Hook::objectDereference: invalid object id " + a;
        QTest::newRow("getProperty") << "getProperty" << ArgumentList{absent, 0} << none
                                     << "Hook::getProperty: invalid object id" + a;
        // A negative id names a class, so -5000 is looked up as class 5000, and the message shows
        // the positive number.
        QTest::newRow("no class 5000") << "getProperty" << ArgumentList{-5000, 0} << none
                                       << QByteArray("Hook::getProperty: invalid class id5000");
        QTest::newRow("invoke") << "invoke" << ArgumentList{absent, 0} << none
                                << "Hook::invoke: invalid object id" + a;
        QTest::newRow("construct class") << "construct" << ArgumentList{0, absent} << none
                                         << "Hook::construct: invalid class id " + a;
        // Type names are matched by case: "int" is accepted elsewhere in these tests, while "Int"
        // is not a primitive type.
        QTest::newRow("unknown primitive") << "createPrimitive" << ArgumentList{"Int", 1} << none
                                           << QByteArray("Hook::handleCall: F_CreatePrimitive: Intis not a primitive type");
        QTest::newRow("unknown null class") << "createNull" << ArgumentList{"NoSuchClass"} << none
                                            << QByteArray("Hook::createNull: there is no class NoSuchClass");
        // The first argument is an event index, not an object id, so the event is what is found
        // invalid.
        QTest::newRow("invalid event") << "sendEvent" << ArgumentList{absent, 0} << none
                                       << QByteArray("Hook::sendEvent: invalid event");
        QTest::newRow("canConvertTo") << "canConvertTo" << ArgumentList{absent, 1, false, false} << QVariant(false)
                                      << "Hook::canConvertTo: invalid fromClassId " + a;
        QTest::newRow("convertTo") << "convertTo" << ArgumentList{absent, 1, 1, false} << none
                                   << "Hook::convertTo: invalid fromClassId " + a;
        QTest::newRow("handler on absent object") << "installEventHandler1" << ArgumentList{absent, "e", "h"}
                                                  << QVariant(false)
                                                  << QByteArray("Hook::handleCall: F_InstallEventHandler1: Invalid object");
        QTest::newRow("autInfo StartTime") << "autInfo" << ArgumentList{"StartTime"} << none
                                           << QByteArray("Hook::autInfo: Unknown autInfo type StartTime");
        QTest::newRow("autInfo without key") << "autInfo" << ArgumentList{} << none
                                             << QByteArray("Hook::autInfo: Unknown autInfo type ");
        // An expected line that is empty means that nothing may be written to stderr. The reply is
        // an empty string, which is a valid value and not the same as none.
        QTest::newRow("variable without name") << "autInfo" << ArgumentList{"environmentVariable"}
                                               << QVariant(QStringLiteral("")) << QByteArray();
    }
    void absentIds()
    {
        QFETCH(QString, function);
        QFETCH(ArgumentList, arguments);
        QFETCH(QVariant, reply);
        QFETCH(QByteArray, line);
        HookTestSeam seam;
        const int before = int(seam.hook()->objectToVariant(Inspector::self()->createPrimitive(1)).isValid());
        FunctionCallResult<ArgumentList> answer;
        const QByteArray written = TestSupport::captureStderr([&] {
            // sendEvent is a message without an answer, so it goes through send() and its reply is
            // not compared below. Its only visible result is the line on stderr.
            if (function == QLatin1String("sendEvent"))
                seam.send(function, arguments);
            else
                answer = seam.call(function, arguments);
        });
        // Compares the entire captured output, so an additional message fails the row just as a
        // missing one does.
        QCOMPARE(written, line.isEmpty() ? QByteArray() : line + '\n');
        if (function != QLatin1String("sendEvent"))
            QCOMPARE(replyOf(answer), reply);
        Q_UNUSED(before)
    }

    // Events reach their handlers only with arguments of their parameters' classes.
    void events()
    {
        HookTestSeam seam;
        Hook *hook = seam.hook();
        // The list is static and lasts across tests, so it is emptied here for the exact
        // comparisons that follow.
        PingDelivery::delivered.clear();
        const int receiver = idOf(hook->objectToVariant(thingClass()->thing(1)));
        const int five = idOf(hook->objectToVariant(Inspector::self()->createPrimitive(5)));
        const int stranger = idOf(hook->objectToVariant(strangerObject()));
        // The arguments are the event index, the receiver's id and then one id for each parameter
        // of the event.
        seam.send("sendEvent", {pingEvent(), receiver, five});
        QCOMPARE(PingDelivery::delivered, QStringList{"IdTestPing 5"});
        // The receiver and event are valid here, so the stranger's class alone is what stops the
        // delivery.
        QByteArray line = TestSupport::captureStderr([&] { seam.send("sendEvent", {pingEvent(), receiver, stranger}); });
        QCOMPARE(line, QByteArray("Hook::sendEvent: argument 1 of Wexel::Global::IdTestPing: class IdTestStranger "
                                  "neither is nor converts to int\n"));
        line = TestSupport::captureStderr([&] { seam.send("sendEvent", {pingEvent(), 565656, five}); });
        QCOMPARE(line, QByteArray("Hook::sendEvent: invalid receiver\n"));
        // Still the single entry from the first send: neither the wrong argument nor the unknown
        // receiver got as far as the delegate.
        QCOMPARE(PingDelivery::delivered, QStringList{"IdTestPing 5"});
    }

    // The tree by id: children, names and the parent, each sent as a new id.
    void tree()
    {
        HookTestSeam seam;
        const int root = idOf(seam.hook()->objectToVariant(NodeTree::node(1)));
        QCOMPARE(replyOf(seam.call("numObjects", {root})), QVariant(2));
        // Index 1 under node 1 is node 1 + 2 = 3, which is why the names below end in "node3".
        const int second = idOf(replyOf(seam.call("objectByIndex", {root, 1})));
        QCOMPARE(replyOf(seam.call("objectName", {second})), QVariant(QStringLiteral("node3")));
        QCOMPARE(replyOf(seam.call("qualifiedObjectName", {second})), QVariant(QStringLiteral("tree.node3")));
        QCOMPARE(replyOf(seam.call("objects", {root})).toStringList().size(), 2);
        const int up = idOf(replyOf(seam.call("parent", {second})));
        // The parent is node 1 again, but made anew by NodeTree::parent(), so it gets an id of its
        // own. Both ids have to be released separately by a runner.
        QVERIFY(up > 0 && up != root);
        QCOMPARE(replyOf(seam.call("objectName", {up})), QVariant(QStringLiteral("node1")));
        // The delegate returns a null object for child 5, and the runner sees that as an invalid
        // value.
        QCOMPARE(replyOf(seam.call("objectByIndex", {root, 5})), QVariant());
        // Id 0 asks for the top level, so the answer is the Inspector's own count and does not
        // involve the tree.
        QCOMPARE(replyOf(seam.call("numObjects", {0})), QVariant(Inspector::self()->numObjects()));
    }

    void conversions()
    {
        HookTestSeam seam;
        Hook *hook = seam.hook();
        bool ok = true;
        // Called directly, because the ok flag and the fallback of -1.0 are not both visible in a
        // reply. The flag starts as true, so finding it false shows that the call changed it.
        QCOMPARE(hook->objectToDouble(424242, &ok), -1.0);
        QVERIFY(!ok);
        QVERIFY(hook->objectToString(424242, &ok).isNull());
        QVERIFY(!ok);

        // 321 is 256 + 65, and a char keeps the low eight bits, so the object reads back as 65.
        const QVariant letter = replyOf(seam.call("createPrimitive", {"char", 321}));
        QCOMPARE(replyOf(seam.call("objectToInteger", {idOf(letter)})), QVariant(65));
        // The text holds a character outside ASCII, so it survives only if it is encoded and
        // decoded the same way in both directions.
        const QVariant text = replyOf(seam.call("createPrimitive", {"char*", QStringLiteral("héllo")}));
        QCOMPARE(replyOf(seam.call("objectToString", {idOf(text)})), QVariant(QStringLiteral("héllo")));
        // Compared again at the end, to show that casts to known and unknown class ids add no
        // class.
        const int before = hook->numClasses();
        const int entries = idOf(replyOf(seam.call("createPrimitive", {"int", 1})));
        // A cast answers a class id and enters no object.
        const int thing = idOf(hook->objectToVariant(thingClass()->thing(1)));
        QCOMPARE(replyOf(seam.call("objectCastTo", {thing, thingClass()->classId()})),
                 QVariant(thingClass()->classId()));
        // The id right after the thing's own goes to this new int, so the cast in between took no
        // id.
        QCOMPARE(idOf(replyOf(seam.call("createPrimitive", {"int", 1}))), thing + 1);
        // An int is never read as a long.
        const QByteArray retype = TestSupport::captureStderr([&] {
            QCOMPARE(replyOf(seam.call("objectCastTo", {entries, Inspector::Long})), QVariant(-1));
        });
        QCOMPARE(retype, "Hook::objectCast: cannot retype the int with id " + QByteArray::number(entries)
                             + " as long\n");
        // After the refused cast the same id still reads as the int 1: the object was left as it
        // was.
        QCOMPARE(replyOf(seam.call("objectToInteger", {entries})), QVariant(1));
        // A class id that does not exist gives the same -1 as a refused cast.
        QCOMPARE(replyOf(seam.call("objectCastTo", {entries, 100000})), QVariant(-1));
        const QByteArray line = TestSupport::captureStderr([&] {
            QCOMPARE(replyOf(seam.call("objectCompare", {entries, 424242})), QVariant(false));
        });
        QCOMPARE(line, QByteArray("Hook::objectCompare: invalid 2nd object id 424242\n"));
        QCOMPARE(replyOf(seam.call("objectCompare", {entries, entries})), QVariant(true));
        QCOMPARE(hook->numClasses(), before);
    }

    void members()
    {
        HookTestSeam seam;
        Hook *hook = seam.hook();
        const int id = idOf(hook->objectToVariant(thingClass()->thing(5)));
        const int two = idOf(replyOf(seam.call("createPrimitive", {"int", 2})));
        const int cls = thingClass()->classId();

        // The property comes back as a new int object, so it takes two calls to get at the number:
        // one for the object's id and one for its value.
        QCOMPARE(replyOf(seam.call("objectToInteger", {idOf(replyOf(seam.call("getProperty", {id, 0})))})),
                 QVariant(5));
        // A negative id reads the class's static property without an object.
        QCOMPARE(replyOf(seam.call("objectToInteger", {idOf(replyOf(seam.call("getProperty", {-cls, 1})))})),
                 QVariant(7));
        // Stores 2 in place of 5. The arguments are the object id, the property index and the id
        // of the value, not the value itself.
        QCOMPARE(replyOf(seam.call("setProperty", {id, 0, two})), QVariant(true));
        // An absent value still reaches the property, as a null value.
        QCOMPARE(replyOf(seam.call("setProperty", {id, 0, 888888})), QVariant(false));
        // The stored 2 plus the argument 2 gives 4. The refused write just before must have
        // changed nothing for this to hold.
        const QVariant sum = replyOf(seam.call("invoke", {id, 0, two}));
        QCOMPARE(replyOf(seam.call("objectToInteger", {idOf(sum)})), QVariant(4));
        const QVariant made = replyOf(seam.call("construct", {0, cls, two}));
        QVERIFY(idOf(made) > 0);
        // The order is that of the calls above, and "get 1 null" shows that the static read
        // arrived without an object.
        QCOMPARE(ThingClass::calls, (QStringList{"get 0 object", "get 1 null", "set 0 2", "set 0 null", "invoke 0",
                                                 "construct"}));

        QByteArray line;
        // The class has methods 0 and 1, so 7 is out of range. The same applies to property 9 of
        // two and to constructor 3 of one.
        line = TestSupport::captureStderr([&] { QCOMPARE(replyOf(seam.call("invoke", {id, 7})), QVariant()); });
        QCOMPARE(line, "Hook::invoke: invalid method id 7 for class IdTestThing\n");
        line = TestSupport::captureStderr([&] { QCOMPARE(replyOf(seam.call("getProperty", {id, 9})), QVariant()); });
        QCOMPARE(line, "Hook::getProperty: invalid property id 9 for class IdTestThing\n");
        line = TestSupport::captureStderr([&] { QCOMPARE(replyOf(seam.call("construct", {3, cls})), QVariant()); });
        QCOMPARE(line, "Hook::construct: invalid constructor id 3\n");
    }

    void nullObject()
    {
        HookTestSeam seam;
        // This is an object of a known class that has no data. Unlike a null handle, it is entered
        // in the dictionary and has a usable id.
        const int id = idOf(replyOf(seam.call("createNull", {"IdTestThing"})));
        QVERIFY(id > 0);
        QByteArray line = TestSupport::captureStderr([&] {
            // The hook has to stop this itself: ThingClass::getProperty() reads the object's data
            // for index 0 without a check.
            QCOMPARE(replyOf(seam.call("getProperty", {id, 0})), QVariant());
        });
        QCOMPARE(line, "Hook::getProperty: Cannot get property on NULL object with id " + QByteArray::number(id) + '\n');
        line = TestSupport::captureStderr([&] {
            QCOMPARE(replyOf(seam.call("setProperty", {id, 0, id})), QVariant(false));
        });
        QCOMPARE(line, "Hook::setProperty: Cannot set property on NULL object with id " + QByteArray::number(id) + '\n');
        // The method itself turns the null object down.
        line = TestSupport::captureStderr([&] { QCOMPARE(replyOf(seam.call("invoke", {id, 1})), QVariant()); });
        // Nothing goes to stderr, because the call does reach ThingClass::invoke(), where
        // verifyMethodInvocation() refuses it. The reason is found in the last error alone, and
        // release() is never run.
        QCOMPARE(line, QByteArray());
        QCOMPARE(replyOf(seam.call("getLastError")),
                 QVariant(QStringLiteral("Cannot invoke member function release() on null object reference")));
    }

    // An object of another class never reaches a member as its parameter's
    // type; one that converts arrives converted.
    void argumentClasses_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("error");
        QTest::newRow("invoke") << "invoke"
                                << "Hook::invoke: argument 1 of IdTestThing::add: class IdTestStranger neither is nor "
                                   "converts to int";
        QTest::newRow("construct") << "construct"
                                   << "Hook::construct: argument 1 of IdTestThing::IdTestThing: class IdTestStranger "
                                      "neither is nor converts to int";
        QTest::newRow("setProperty") << "setProperty"
                                     << "Hook::setProperty: value of IdTestThing::value: class IdTestStranger neither "
                                        "is nor converts to int";
    }
    void argumentClasses()
    {
        QFETCH(QString, function);
        QFETCH(QString, error);
        HookTestSeam seam;
        Hook *hook = seam.hook();
        const int id = idOf(hook->objectToVariant(thingClass()->thing(5)));
        const int stranger = idOf(hook->objectToVariant(strangerObject()));
        const int cls = thingClass()->classId();
        // Invoking and setting share one layout: object id, member index 0, argument id.
        // Constructing has the constructor index first and the class id second.
        const ArgumentList arguments = function == QLatin1String("invoke")      ? ArgumentList{id, 0, stranger}
                                       : function == QLatin1String("construct") ? ArgumentList{0, cls, stranger}
                                                                                : ArgumentList{id, 0, stranger};
        FunctionCallResult<ArgumentList> answer;
        const QByteArray line = TestSupport::captureStderr([&] { answer = seam.call(function, arguments); });
        QCOMPARE(line, error.toLocal8Bit() + '\n');
        // An empty log means the object was stopped before the class saw it. This matters because
        // add() reads its argument's data as an int whatever its class is.
        QCOMPARE(ThingClass::calls, QStringList());
        QCOMPARE(replyOf(seam.call("getLastError")), QVariant(error));
        // Accepts any reply except true, so one check serves both the functions that answer with
        // an object and setProperty, which answers yes or no.
        QVERIFY(replyOf(answer) != QVariant(true));
        // A double converts to the int parameter.
        const int half = idOf(replyOf(seam.call("createPrimitive", {"double", 2.0})));
        // 5 plus the converted 2 gives 7. The argument must arrive as a real int, because add()
        // reads it through an int pointer and would otherwise see part of a double.
        const QVariant sum = replyOf(seam.call("invoke", {id, 0, half}));
        QCOMPARE(replyOf(seam.call("objectToInteger", {idOf(sum)})), QVariant(7));
    }

    void eventsAndConversions()
    {
        HookTestSeam seam;
        QSignalSpy registered(seam.hook(), &Hook::eventHandlerRegistered);
        // The class name need not exist for a handler to be installed on it, and the reply is true
        // all the same.
        QCOMPARE(replyOf(seam.call("installEventHandler2", {"NoSuchClass", "Clicked", "onClick"})), QVariant(true));
        QCOMPARE(replyOf(seam.call("installEventHandler3", {"Started", "onStart"})), QVariant(true));
        QCOMPARE(replyOf(seam.call("uninstallEventHandler2", {"NoSuchClass", "Clicked", "onClick"})), QVariant(true));
        const int thing = idOf(seam.hook()->objectToVariant(thingClass()->thing(1)));
        QCOMPARE(replyOf(seam.call("installEventHandler1", {thing, "Moved", "onMove"})), QVariant(true));
        QCOMPARE(replyOf(seam.call("uninstallEventHandler1", {thing, "Moved", "onMove"})), QVariant(true));
        // Three handlers were installed, by class name, for all objects and for one object. The
        // two removals do not raise the signal.
        QCOMPARE(registered.size(), 3);
        QCOMPARE(registered.at(0).at(0).toString(), QStringLiteral("Clicked"));
        QCOMPARE(registered.at(2).at(0).toString(), QStringLiteral("Moved"));
        // A missing "to" class goes to the class, which says no.
        QCOMPARE(replyOf(seam.call("canConvertTo", {Inspector::Int, 100000, false, false})), QVariant(false));
        QCOMPARE(replyOf(seam.call("canConvertTo", {Inspector::Int, Inspector::Double, false, false})),
                 QVariant(true));
        // StrangerClass has no hierarchy delegate, so the id resolves but its parent can't be
        // asked for. That is a different failure from an unknown id and has its own message.
        const int stranger = idOf(seam.hook()->objectToVariant(strangerObject()));
        const QByteArray line = TestSupport::captureStderr([&] {
            QCOMPARE(replyOf(seam.call("parent", {stranger})), QVariant());
        });
        QCOMPARE(line, "Hook::parent: object with id " + QByteArray::number(stranger)
                           + " and type IdTestStrangerhas no HierarchyDelegate\n");

        const int number = idOf(replyOf(seam.call("createPrimitive", {"int", 3})));
        // The arguments are the source class, the object id, the target class and a flag. The
        // source class is given by the caller, so the hook has to compare it with the object's
        // real class.
        const QVariant converted = replyOf(seam.call("convertTo", {Inspector::Int, number, Inspector::Double, false}));
        QCOMPARE(replyOf(seam.call("objectToDouble", {idOf(converted)})), QVariant(3.0));
        // The "from" class would read the int's data as its own.
        const QByteArray refused = TestSupport::captureStderr([&] {
            QCOMPARE(replyOf(seam.call("convertTo", {Inspector::Double, number, Inspector::Int, false})), QVariant());
        });
        QCOMPARE(refused, "Hook::convertTo: object with id " + QByteArray::number(number)
                              + " is of class int, not double\n");
        // The same rule holds when converting to an interface named by text: a wrong source class
        // is refused before any conversion.
        const QByteArray refusedView = TestSupport::captureStderr([&] {
            QCOMPARE(replyOf(seam.call("convertToInterface", {Inspector::Double, number, "Table"})), QVariant());
        });
        QCOMPARE(refusedView, "Hook::convertToInterface: object with id " + QByteArray::number(number)
                                  + " is of class int, not double\n");
    }

    void keyPress_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("special") << "<Return>" << QVariant(true) << "" << QStringList{"keyboardPressRelease Return 1"};
        // A lone "<" is a single character and is passed on as it is. Only longer text in angular
        // brackets is read as the name of a special key, as with "<Return>".
        QTest::newRow("angle") << "<" << QVariant(true) << "" << QStringList{"keyboardPressRelease < 1"};
        QTest::newRow("letter") << "a" << QVariant(true) << "" << QStringList{"keyboardPressRelease a 1"};
        // Refused text must cause no native call at all, so the expected list is empty here and in
        // the next row.
        QTest::newRow("two letters") << "ab" << QVariant(false)
                                     << "Single character or special key between angular brackets expected"
                                     << QStringList();
        QTest::newRow("empty") << "" << QVariant(false) << "Empty key press requested" << QStringList();
    }
    void keyPress()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, reply);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        // Declared before the seam, which is given its address. Locals are destroyed in reverse
        // order, so the plugin outlives the seam.
        RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        QCOMPARE(replyOf(seam.call("keyPress", {key, true})), reply);
        // On success the expected error is empty, so a leftover message fails the row even if the
        // key was pressed.
        QCOMPARE(replyOf(seam.call("getLastError")), QVariant(error));
        QCOMPARE(plugin.native()->calls(), calls);
    }

    void mousePress_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<ArgumentList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        // flags, x, y, button, modifiers, press-not-move, pressed
        QTest::newRow("rectangle centre") << "rectangle" << ArgumentList{1, 0, 0, 0, 0, true, true} << ""
                                          << QStringList{"pointerPress 16 1 60 45 0 1"};
        // The position counts from the rectangle's corner: 10 + 5 = 15 and 20 + 5 = 25. The row
        // above has no position and presses the centre at 60, 45.
        QTest::newRow("rectangle and position") << "rectangle" << ArgumentList{9, 5, 5, 0, 0, true, true} << ""
                                                << QStringList{"pointerPress 16 1 15 25 0 1"};
        // The point itself is pressed, at 3, 4. The modifiers 0x180 reach the native call as 3,
        // the same mapping that modifiers_data() lists.
        QTest::newRow("point, button, modifiers") << "point" << ArgumentList{7, 0, 0, 32, 0x180, true, false} << ""
                                                  << QStringList{"pointerPress 32 0 3 4 3 1"};
        QTest::newRow("point move") << "point" << ArgumentList{1, 0, 0, 0, 0, false, false} << ""
                                    << QStringList{"pointerMove 3 4"};
        // With no target object the coordinates are taken as they stand, and a false
        // press-not-move argument makes this a move.
        QTest::newRow("screen position") << "none" << ArgumentList{8, 30, 40, 0, 0, false, false} << ""
                                         << QStringList{"pointerMove 30 40"};
        QTest::newRow("invalid rectangle") << "bad rectangle" << ArgumentList{1, 0, 0, 0, 0, true, true}
                                           << "Invalid screen rectangle" << QStringList();
        // The object is valid but is neither a rectangle nor a point, so its position would have
        // to come from a wrapper, and none claims it.
        QTest::newRow("no wrapper") << "thing" << ArgumentList{1, 0, 0, 0, 0, true, true}
                                    << "No wrapper claimed the object ownership" << QStringList();
        QTest::newRow("no such button") << "none" << ArgumentList{12, 1, 1, -1, 0, true, true} << "Invalid button -1"
                                        << QStringList();
        QTest::newRow("two buttons") << "point" << ArgumentList{5, 0, 0, 3, 0, true, true} << "Invalid button 3"
                                     << QStringList();
        QTest::newRow("no overload") << "none" << ArgumentList{0, 0, 0, 0, 0, false, false} << "Overload not found"
                                     << QStringList();
        // 1024 is 0x400, which modifiers_data() also expects to be refused. The press must not
        // happen without the modifier, hence no native call.
        QTest::newRow("win key") << "none" << ArgumentList{10, 1, 1, 0, 1024, true, true}
                                 << "Invalid keyboard modifier(s) 1024" << QStringList();
    }
    void mousePress()
    {
        QFETCH(QString, target);
        QFETCH(ArgumentList, arguments);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        SharedPtr<Object> object;
        if (target == QLatin1String("rectangle"))
            object = wrapScreenRectangle(ScreenRectangle(10, 20, 100, 50));
        else if (target == QLatin1String("bad rectangle"))
            object = wrapScreenRectangle(ScreenRectangle());
        else if (target == QLatin1String("point"))
            object = wrapScreenPoint(ScreenPoint(3, 4));
        else if (target == QLatin1String("thing"))
            object = thingClass()->thing(1);
        // Id 0 stands for "no target", the case in which object was left null above.
        const int id = object ? idOf(seam.hook()->objectToVariant(object)) : 0;
        // The expected reply follows from the error column: true exactly when no error is
        // expected. The id goes in front because the rows can't know it in advance.
        QCOMPARE(replyOf(seam.call("mousePress", ArgumentList{id} + arguments)), QVariant(error.isEmpty()));
        QCOMPARE(replyOf(seam.call("getLastError")), QVariant(error));
        QCOMPARE(plugin.native()->calls(), calls);
    }

    void globalBounds()
    {
        RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        const int id = idOf(seam.hook()->objectToVariant(thingClass()->thing(1)));
        const QVariant bounds = replyOf(seam.call("objectGlobalBounds", {id}));
        // Reads the part after the comma, the class id, to confirm that the bounds arrive as a
        // screen rectangle object.
        QCOMPARE(bounds.toString().section(QLatin1Char(','), 1).toInt(), objectModelScreenRectangleClass()->classId());
        // Feeds the returned rectangle back as a press target, which proves its numbers through
        // their effect: the centre of 10, 20, 100, 50 is 60, 45.
        QCOMPARE(replyOf(seam.call("mousePress", {idOf(bounds), 1, 0, 0, 0, 0, true, true})), QVariant(true));
        QCOMPARE(plugin.native()->calls(), QStringList{"pointerPress 16 1 60 45 0 1"});

        // An int exists but has no geometry delegate, whereas 777777 below is no object at all.
        // Both reply with none, so only the last error tells the two cases apart.
        const int number = idOf(replyOf(seam.call("createPrimitive", {"int", 1})));
        QCOMPARE(replyOf(seam.call("objectGlobalBounds", {number})), QVariant());
        QCOMPARE(replyOf(seam.call("getLastError")), QVariant(QStringLiteral("Cannot fetch geometry for object of type int.")));
        QCOMPARE(replyOf(seam.call("objectGlobalBounds", {777777})), QVariant());
        QCOMPARE(replyOf(seam.call("getLastError")), QVariant(QStringLiteral("Cannot fetch geometry for invalid object.")));
    }

    void modifiers_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("native");
        QTest::addColumn<QString>("error");
        QTest::newRow("none") << 0 << 0 << "";
        // Each bit is translated on its own: 0x180 is 0x100 and 0x80 together, and the result 3
        // has two bits set as well.
        QTest::newRow("control and shift") << 0x180 << 3 << "";
        QTest::newRow("alt and command") << 0xA00 << 0x14 << "";
        QTest::newRow("win") << 0x400 << 0 << "Invalid keyboard modifier(s) 1024";
        // 0x1100 is 0x1000 plus 0x100, and the message names just the part that is not known,
        // 4096. The known bit is not passed on either: the native value is 0, so a failure never
        // yields a partial result.
        QTest::newRow("shift and unknown") << 0x1100 << 0 << "Invalid keyboard modifier(s) 4096";
    }
    void modifiers()
    {
        QFETCH(int, modifiers);
        QFETCH(int, native);
        QFETCH(QString, error);
        // A plain function call that needs neither a hook nor a platform plugin. The result
        // carries both the value and the message, and both are compared in each row.
        const FunctionCallResult<int> result = wexelModifiersToNative(modifiers);
        QCOMPARE(result.errorMessage(), error);
        QCOMPARE(result.value(), native);
    }
};

// Runs the tests with a QCoreApplication and so without a GUI. The moc file is included after it
// because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(tst_ObjectIds)
#include "tst_objectids.moc"
