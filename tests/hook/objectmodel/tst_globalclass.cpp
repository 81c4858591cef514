#include "arrayclass.h"
#include "globalclass.h"
#include "inspector.h"
#include "mapclass.h"
#include "primitive.h"

#include <QProcess>
#include <QtTest/QtTest>

using namespace Wexel;

namespace {
const Class *primitive(int id)
{
    return Inspector::self()->type(id);
}

GlobalClass *global()
{
    return const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()));
}

int rawCalls = 0;
int rawArgumentCount = -1;
SharedPtr<Object> raw(void **, const Class *) { ++rawCalls; return Inspector::self()->createPrimitive(1); }
SharedPtr<Object> rawOther(void **, const Class *) { return Inspector::self()->createPrimitive(2); }
SharedPtr<Object> listed(const ObjectList &args, const Class *)
{
    rawArgumentCount = args.size();
    return Inspector::self()->createPrimitive(3);
}

Signature ints(int n, unsigned flags = 0, const char *stem = "a")
{
    Signature s;
    for (int i = 0; i < n; ++i)
        s.append(Argument(QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i), primitive(Inspector::Int), flags, 0));
    return s;
}

// Global methods are made and added one after the other: the id is the count.
GlobalMethod *add(const QString &name, const Signature &sig, GlobalMethod::RawFunction f = raw)
{
    GlobalMethod *m = new GlobalMethod(f, Argument(primitive(Inspector::Int), 0, 0), name, sig, true);
    global()->addMethod(m);
    return m;
}

SharedPtr<Object> call(const Class *cls, const char *name, SharedPtr<Object> self, const ObjectList &args)
{
    return cls->methods(QLatin1String(name)).front()->invoke(self, args);
}

SharedPtr<Object> get(SharedPtr<Object> object, const char *name)
{
    return object->type()->property(QLatin1String(name))->get(object);
}
}

class tst_GlobalClass : public QObject
{
    Q_OBJECT

private slots:
    void init() { Inspector::self()->lastError(); }
    void theGlobalClass();
    void injectMethod_data();
    void injectMethod();
    void lateMembers();
    void indexesOutOfRange();
    void wrapIsFatal();
    void map();
    void array();
    void wrapObjectCopies();
    void stringLists();
    void remoteForms();
};

void tst_GlobalClass::theGlobalClass()
{
    const Class *g = Inspector::self()->type(9);
    QVERIFY(g);
    QCOMPARE(g, Inspector::self()->globalClass());
    QCOMPARE(g->className(), QStringLiteral("Wexel::Global"));
    QVERIFY(!g->super());
    QCOMPARE(g->numConstructors(), 0);
    QVERIFY(!static_cast<const Class *>(g)->construct(ObjectList()));
}

void tst_GlobalClass::injectMethod_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<int>("existingArgs");
    QTest::addColumn<unsigned>("existingFlags");
    QTest::addColumn<QString>("injected");
    QTest::addColumn<int>("injectedArgs");
    QTest::addColumn<unsigned>("injectedFlags");
    QTest::addColumn<bool>("replaces");

    QTest::newRow("same name, same types, other names") << "inj1" << 2 << 0u << "inj1" << 2 << 0u << true;
    QTest::newRow("no arguments") << "inj2" << 0 << 0u << "inj2" << 0 << 0u << true;
    QTest::newRow("other count") << "inj3" << 1 << 0u << "inj3" << 2 << 0u << false;
    QTest::newRow("other attribute") << "inj4" << 1 << 0u << "inj4" << 1 << unsigned(ObjectAttribute::PointerFlag)
                                     << false;
    QTest::newRow("other name") << "inj5" << 1 << 0u << "Inj5" << 1 << 0u << false;
}

void tst_GlobalClass::injectMethod()
{
    QFETCH(QString, existing);
    QFETCH(int, existingArgs);
    QFETCH(unsigned, existingFlags);
    QFETCH(QString, injected);
    QFETCH(int, injectedArgs);
    QFETCH(unsigned, injectedFlags);
    QFETCH(bool, replaces);

    GlobalMethod *old = add(existing, ints(existingArgs, existingFlags));
    const int count = global()->numMethods();
    GlobalMethod *m = new GlobalMethod(rawOther, Argument(primitive(Inspector::Double), 0, 0), injected,
                                       ints(injectedArgs, injectedFlags, "other"), true);
    GlobalMethod *replaced = global()->injectMethod(m);
    if (replaces) {
        QCOMPARE(replaced, old);
        QCOMPARE(m->id(), old->id());
        QCOMPARE(global()->globalMethod(old->id()), m);
        QCOMPARE(global()->numMethods(), count);
        // A call by index runs the new target.
        ObjectList args;
        for (int i = 0; i < injectedArgs; ++i)
            args.push_back(Inspector::self()->createPrimitive(i));
        QCOMPARE(global()->invoke(old->id(), SharedPtr<Object>(), args, m)->toInteger(), 2);
    } else {
        QVERIFY(!replaced);
        QCOMPARE(global()->numMethods(), count + 1);
        QCOMPARE(global()->globalMethod(count), m);
    }
}

void tst_GlobalClass::lateMembers()
{
    add(QStringLiteral("early"), Signature());
    QVERIFY(!global()->methods(QStringLiteral("early")).empty()); // builds the table
    add(QStringLiteral("late"), Signature());
    const MethodList late = global()->methods(QStringLiteral("late"));
    QCOMPARE(int(late.size()), 1);
    rawCalls = 0;
    QVERIFY(late.front()->invoke(SharedPtr<Object>(), ObjectList()));
    QCOMPARE(rawCalls, 1);

    GlobalMethod *l = new GlobalMethod(listed, Argument(primitive(Inspector::Int), 0, 0), QStringLiteral("listed"),
                                       Signature());
    global()->addMethod(l);
    QVERIFY(l->isStatic());
    QCOMPARE(l->invoke(SharedPtr<Object>(), ObjectList())->toInteger(), 3);
    QCOMPARE(rawArgumentCount, 0);

    // A property added after the table was built is not seen.
    global()->addProperty(new GlobalProperty(nullptr, nullptr, Argument(primitive(Inspector::Int), 0, 0),
                                             QStringLiteral("p0"), Property::Readable | Property::Static));
    QVERIFY(global()->property(QStringLiteral("p0")));
    global()->addProperty(new GlobalProperty(nullptr, nullptr, Argument(primitive(Inspector::Int), 0, 0),
                                             QStringLiteral("p1"), Property::Readable | Property::Static));
    QVERIFY(!global()->property(QStringLiteral("p1")));
}

void tst_GlobalClass::indexesOutOfRange()
{
    const int n = global()->numMethods();
    for (int i : {-1, n}) {
        QVERIFY(!global()->invoke(i, SharedPtr<Object>(), ObjectList(), nullptr));
        QVERIFY(!global()->invoke(i, nullptr, nullptr, nullptr));
        QVERIFY(!global()->getProperty(i, nullptr, nullptr));
        QVERIFY(!global()->setProperty(i, nullptr, nullptr));
    }
    // A method with only a list function has nothing for raw pointers.
    const GlobalMethod *l = static_cast<const GlobalMethod *>(global()->methods(QStringLiteral("listed")).front());
    QVERIFY(!global()->invoke(l->id(), nullptr, nullptr, nullptr));
}

void tst_GlobalClass::wrapIsFatal()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--wrap-global"});
    QVERIFY(child.waitForFinished(30000));
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    QVERIFY(child.readAllStandardError().contains("GlobalClass::wrap called"));
}

void tst_GlobalClass::map()
{
    const Class *cls = MapClass::registeredClass();
    QVERIFY(cls);
    QCOMPARE(cls->className(), QStringLiteral("Wexel_Map"));
    SharedPtr<Object> map = cls->constructor(0)->construct(ObjectList());
    QVERIFY(map);
    QCOMPARE(get(map, "length")->toInt64(), 0LL);
    QCOMPARE(get(get(map, "keys"), "length")->toInt64(), 0LL);

    SharedPtr<Object> x = Inspector::self()->createPrimitive(1);
    auto key = [](const char *k) { return Inspector::self()->createPrimitive(k); };
    SharedPtr<Object> inserted = call(cls, "insert", map, ObjectList{key("b"), x});
    QCOMPARE(inserted.data(), Inspector::self()->voidObject().data());
    call(cls, "insert", map, ObjectList{key("a"), Inspector::self()->createPrimitive(2)});
    call(cls, "insert", map, ObjectList{key("b"), Inspector::self()->createPrimitive(3)});
    QCOMPARE(get(map, "length")->toInt64(), 2LL);
    QStringList keys;
    unwrap(get(map, "keys"), &keys);
    QCOMPARE(keys, QStringList({"a", "b"}));
    QCOMPARE(call(cls, "at", map, ObjectList{key("b")}).data(), x.data());
    QVERIFY(!call(cls, "at", map, ObjectList{key("B")}));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Map key not found"));

    // Through the converting overload choice an int value goes in as is.
    bool ok = false;
    cls->methods(QStringLiteral("insert")).invoke(map, ObjectList{key("c"), x}, &ok);
    QVERIFY(ok);
    QCOMPARE(MapClass::unwrapObject(map).value(QStringLiteral("c")).data(), x.data());
}

void tst_GlobalClass::array()
{
    const Class *cls = ArrayClass::registeredClass();
    QVERIFY(cls);
    SharedPtr<Object> array = cls->constructor(0)->construct(ObjectList());
    SharedPtr<Object> x = Inspector::self()->createPrimitive(10);
    SharedPtr<Object> y = Inspector::self()->createPrimitive(11);
    QCOMPARE(call(cls, "push", array, ObjectList{x}).data(), Inspector::self()->voidObject().data());
    call(cls, "push", array, ObjectList{y});
    QCOMPARE(get(array, "length")->toInt64(), 2LL);
    auto at = [&](long long i) { return call(cls, "at", array, ObjectList{Inspector::self()->createPrimitive(i)}); };
    QCOMPARE(at(1).data(), y.data());
    QVERIFY(!at(2));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Out of bounds access: index: 2, size: 2"));
    QVERIFY(!at(-1));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Negative index not supported"));
}

void tst_GlobalClass::wrapObjectCopies()
{
    ArrayClass::Container native{Inspector::self()->createPrimitive(1)};
    SharedPtr<Object> array = ArrayClass::wrapObject(native);
    native.push_back(Inspector::self()->createPrimitive(2));
    QCOMPARE(ArrayClass::unwrapObject(array).size(), size_t(1));
    QVERIFY(array->isAutoDelete());
    QVERIFY(array->objectAttribute().isPointer());

    // Null and foreign objects unwrap to nothing.
    QVERIFY(ArrayClass::unwrapObject(SharedPtr<Object>()).empty());
    QVERIFY(!ArrayClass::unwrapInternal(Inspector::self()->createPrimitive(1)));
    QVERIFY(MapClass::unwrapObject(array).isEmpty());
    QVERIFY(!MapClass::unwrapInternal(MapClass::registeredClass()->createNull()));
}

void tst_GlobalClass::stringLists()
{
    QStringList out{"stale"};
    unwrap(wrap(QList<QString>()), &out);
    QVERIFY(out.isEmpty());
    unwrap(wrap(QList<QString>{"x", "", "z"}), &out);
    QCOMPARE(out, QStringList({"x", "", "z"}));
}

void tst_GlobalClass::remoteForms()
{
    MapClass::Container map;
    map.insert(QStringLiteral("k2"), Inspector::self()->createPrimitive(2));
    map.insert(QStringLiteral("k1"), Inspector::self()->createPrimitive(1));
    const MapClass::Container back = MapClass::unwrapRemoteObject(MapClass::createRemoteObject(map));
    QCOMPARE(back.keys(), map.keys());
    QCOMPARE(back.value(QStringLiteral("k1"))->toInteger(), 1);

    const ArrayClass::Container elements{Inspector::self()->createPrimitive(7), Inspector::self()->createPrimitive(8)};
    const ArrayClass::Container again = ArrayClass::unwrapRemoteObject(ArrayClass::createRemoteObject(elements));
    QCOMPARE(again.size(), size_t(2));
    QCOMPARE(again.at(1).data(), elements.at(1).data());
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--wrap-global") == 0) {
        int v = 0;
        Inspector::self()->globalClass()->wrap(&v, ObjectAttribute::Value());
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_GlobalClass test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_globalclass.moc"
