#include "testclasses.h"
#include "userdata.h"

#include <QtTest/QtTest>

using namespace Wexel;
using namespace TestModel;

namespace {
int rowNumber = 0;
QByteArray unique(const char *stem)
{
    return QByteArray(stem) + QByteArray::number(++rowNumber);
}

// Records which conversion hooks were asked, in order.
QStringList conversionLog;

class ProbeCast : public CastDelegate
{
public:
    ProbeCast(const QString &className, bool to, bool from, const Class *result)
        : CastDelegate(className), m_to(to), m_from(from), m_result(result) {}
    bool canCastTo(const Class *) override { conversionLog << "castDelegate.canCastTo"; return m_to; }
    bool canCastFrom(const Class *) override { conversionLog << "castDelegate.canCastFrom"; return m_from; }
    SharedPtr<Object> castTo(SharedPtr<Object> o, const Class *) override
    {
        return m_result->wrap(o->data(), ObjectAttribute::Value());
    }
    SharedPtr<Object> castFrom(SharedPtr<Object> o, const Class *) override
    {
        return m_result->wrap(o->data(), ObjectAttribute::Value());
    }

private:
    bool m_to;
    bool m_from;
    const Class *m_result;
};

class ProbeSource : public TestClass
{
public:
    ProbeSource(const QByteArray &name, const Class *super, bool castTo, bool internal)
        : TestClass(name, super), m_castTo(castTo), m_internal(internal) {}
    bool canCastTo(const Class *, bool) const override { conversionLog << "canCastTo"; return m_castTo; }
    bool canConvertToInternal(const Class *, bool, bool) const override
    {
        conversionLog << "canConvertToInternal";
        return m_internal;
    }

private:
    bool m_castTo;
    bool m_internal;
};

// A target with one converting constructor taking the given class.
class ProbeTarget : public TestClass
{
public:
    ProbeTarget(const QByteArray &name, const Class *from, bool fromPointer)
        : TestClass(name), m_from(from), m_fromPointer(fromPointer)
    {
        setNumConstructors(from ? 1 : 0);
    }
    Constructor *createConstructor(int index) const override
    {
        return new Constructor(this, Signature(Argument(m_from, m_fromPointer ? 2u : 0u, 0)), index);
    }
    SharedPtr<Object> construct(int, void **args) const override
    {
        return wrap(args[0], ObjectAttribute::Value());
    }

private:
    const Class *m_from;
    bool m_fromPointer;
};

// Methods that count how many were made and how many live.
struct CountedMethod : Method
{
    CountedMethod(const Class *owner, const QString &name, int index)
        : Method(owner, Argument(), name, Signature(), false, index)
    {
        ++made;
        ++live;
    }
    ~CountedMethod() override { --live; }
    static int made;
    static int live;
};
int CountedMethod::made = 0;
int CountedMethod::live = 0;

// A class that makes each method anew and knows their names without them,
// as the bound Qt classes do.
class MakesAnew : public TestClass
{
public:
    MakesAnew(const QByteArray &name, const QStringList &methods) : TestClass(name, nullptr, methods), m_names(methods)
    {
    }
    Method *createMethod(int index) const override { return new CountedMethod(this, m_names.value(index), index); }
    bool hasMethodName(int index, const QString &name) const override { return m_names.value(index) == name; }
    bool makesMembersAnew() const override { return true; }

private:
    QStringList m_names;
};

class NamedInterface : public Interface
{
public:
    NamedInterface(const char *name) : Interface(name, false), m_name(name) {}
    std::string intfName() const override { return m_name; }

private:
    std::string m_name;
};

struct Tag : UserData
{
    explicit Tag(int v) : value(v) {}
    UserData *copy() const override { return new Tag(value); }
    int value;
};
}

class tst_Class : public QObject
{
    Q_OBJECT

private slots:
    void inheritedMembersComeFirst()
    {
        TestClass a("IdxA", nullptr, {"m", "n"});
        TestClass b("IdxB", &a, {"m", "x"});
        QCOMPARE(b.numMethods(), 4);
        QCOMPARE(b.method(1)->owner(), &a);
        QCOMPARE(b.method(1)->name(), QString("n"));
        QCOMPARE(b.method(2)->owner(), &b);
        QCOMPARE(b.method(2)->id(), a.numMethods());
        QCOMPARE(b.method(3)->name(), QString("x"));
        QVERIFY(!b.method(4));
        QVERIFY(!b.method(-1));

        // The overload set lists the subclass's methods first.
        const MethodList overloads = b.methods("m");
        QCOMPARE(int(overloads.size()), 2);
        QCOMPARE(overloads.front()->owner(), &b);
        QCOMPARE(overloads.back()->owner(), &a);
        QCOMPARE(b.inheritanceDepth(&a), 1);
        QCOMPARE(a.inheritanceDepth(&b), -1);
        QVERIFY(b.isSubClassOf(&b));
    }

    void eventCounts_data()
    {
        QTest::addColumn<int>("superEvents");
        QTest::addColumn<int>("ownEvents");
        QTest::addColumn<int>("expected");
        QTest::newRow("own unset, super set") << 2 << -1 << 0;
        QTest::newRow("own set, super unset") << -1 << 1 << 1;
        QTest::newRow("both set") << 2 << 1 << 3;
    }
    void eventCounts()
    {
        QFETCH(int, superEvents);
        QFETCH(int, ownEvents);
        QFETCH(int, expected);
        TestClass a(unique("EvA"), nullptr, {}, superEvents);
        TestClass b(unique("EvB"), &a, {}, ownEvents);
        QCOMPARE(b.numEvents(), expected);
        if (ownEvents > 0) {
            // The first own event follows the inherited ones.
            const Event *own = b.event(expected - 1);
            QVERIFY(own);
            QCOMPARE(own->eventClass(), &b);
            QCOMPARE(own->index(), expected - 1);
        }
    }

    void canConvertToAsksInOrder_data()
    {
        QTest::addColumn<int>("yesAt");
        QTest::addColumn<QStringList>("asked");
        const QStringList all{"castDelegate.canCastTo", "castDelegate.canCastFrom", "canCastTo",
                              "canConvertToInternal"};
        QTest::newRow("own cast delegate") << 2 << all.mid(0, 1);
        QTest::newRow("target's cast delegate") << 3 << all.mid(0, 2);
        QTest::newRow("canCastTo") << 4 << all.mid(0, 3);
        QTest::newRow("internal") << 5 << all;
        QTest::newRow("converting constructor") << 6 << all;
        QTest::newRow("ancestor") << 7 << all;
        QTest::newRow("nothing") << 0 << all;
    }
    void canConvertToAsksInOrder()
    {
        QFETCH(int, yesAt);
        QFETCH(QStringList, asked);
        TestClass root(unique("ConvRoot"));
        ProbeSource source(unique("ConvSource"), yesAt == 7 ? &root : nullptr, yesAt == 4, yesAt == 5);
        ProbeTarget target(unique("ConvTarget"), yesAt == 6 ? &source : nullptr, false);
        const Class *goal = yesAt == 7 ? static_cast<const Class *>(&root) : &target;
        new ProbeCast(source.className(), yesAt == 2, false, goal);
        new ProbeCast(goal->className(), false, yesAt == 3, goal);

        conversionLog.clear();
        void *converter = reinterpret_cast<void *>(quintptr(1));
        QCOMPARE(source.canConvertTo(goal, false, false, &converter), yesAt != 0);
        QCOMPARE(conversionLog, asked);
        QCOMPARE(converter != nullptr, yesAt == 6);
        if (yesAt == 6) {
            // The constructor only converts what it takes: the pointer flag
            // must match and a pointer result cannot come from it.
            QVERIFY(!source.canConvertTo(goal, true, false));
            QVERIFY(!source.canConvertTo(goal, false, true));
        }

        int value = 3;
        SharedPtr<Object> object = source.wrap(&value, ObjectAttribute::Value());
        SharedPtr<Object> converted = source.convertTo(object, goal, false);
        if (yesAt == 0 || yesAt == 4 || yesAt == 5) {
            // canCastTo or the internal conversion said yes, but these test
            // classes convert nothing.
            QVERIFY(!converted);
        } else if (yesAt == 7) {
            QCOMPARE(converted.data(), object.data());
        } else {
            QVERIFY(converted);
            QCOMPARE(converted->type(), goal);
            QCOMPARE(converted->data(), static_cast<void *>(&value));
        }
    }

    void noConversionToItself()
    {
        TestClass plain("SelfPlain");
        QVERIFY(!plain.canConvertTo(&plain, false, false));
        QVERIFY(!plain.canConvertToTolerant(&plain, false, false));
    }

    void emptyHandlesGiveNothing()
    {
        TestClass plain("EmptyPlain");
        void *out = nullptr;
        QVERIFY(!plain.convert(SharedPtr<Object>(), &out));
        QVERIFY(!plain.convertTo(SharedPtr<Object>(), &plain, false));
        QVERIFY(!plain.convertToTolerant(SharedPtr<Object>(), &plain, false));
        int v = 0;
        SharedPtr<Object> object = plain.wrap(&v, ObjectAttribute::Value());
        QVERIFY(!plain.compare(SharedPtr<Object>(), object));
        QVERIFY(!plain.compare(object, SharedPtr<Object>()));
        QVERIFY(plain.convert(object, &out));
        QCOMPARE(out, static_cast<void *>(&v));
    }

    void failedReferenceSetsTheError()
    {
        TestClass plain("RefPlain");
        TestClass other("RefOther");
        SharedPtr<Object> nullPointer = plain.wrap(nullptr, ObjectAttribute::Pointer());
        Inspector::self()->lastError();
        QVERIFY(!plain.convertToTolerant(nullPointer, &other, false));
        QCOMPARE(Inspector::self()->lastError(), QString("Referencing or dereferencing of object failed."));
    }

    void sameObjectsAndCompare()
    {
        const Class *chars = Inspector::self()->type(Inspector::Char);
        char first[] = "same";
        char second[] = "same";
        char other[] = "else";
        SharedPtr<Object> a = chars->wrap(first, ObjectAttribute::Pointer());
        QVERIFY(chars->sameObjects(a, chars->wrap(second, ObjectAttribute::Pointer())));
        QVERIFY(!chars->sameObjects(a, chars->wrap(other, ObjectAttribute::Pointer())));
        QVERIFY(!chars->sameObjects(a, chars->wrap(nullptr, ObjectAttribute::Pointer())));

        TestClass plain("CmpPlain");
        int x = 1, y = 1;
        SharedPtr<Object> px = plain.wrap(&x, ObjectAttribute::Value());
        QVERIFY(!plain.compare(px, plain.wrap(&y, ObjectAttribute::Value())));
        QVERIFY(plain.compare(px, plain.wrap(&x, ObjectAttribute::Value())));
        QVERIFY(px->sameAs(plain.wrap(&x, ObjectAttribute::Pointer())));
    }

    void realType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("const reference") << "const QString &" << "const QString&";
        QTest::newRow("template of pointer") << "QList<const QString *>" << "QList<const QString*>";
        QTest::newRow("two arguments") << "QMap<QString, int>" << "QMap<QString, int>";
        QTest::newRow("pointer keeps its space") << "QString *" << "QString *";
        QTest::newRow("nested pair kept whole") << "QList<QPair<int,int> >" << "QList<QPair<int,int>>";
        QTest::newRow("pair beside a value") << "QMap<QPair<int, int>,QString>" << "QMap<QPair<int, int>,QString>";
        QTest::newRow("qualified name") << "Qt::AlignmentFlag" << "Qt::AlignmentFlag";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only a star") << "*" << "*";
    }
    void realType()
    {
        QFETCH(QString, type);
        QFETCH(QString, expected);
        TestClass plain("RealTypePlain");
        QCOMPARE(plain.realType(type), expected);
    }

    void qualifiedNames()
    {
        Namespace *a = new Namespace(Inspector::self()->globalNamespace(), "QualA");
        Namespace *b = new Namespace(a, "QualB");
        TestClass top("QualTop");
        TestClass inA("QualInA", nullptr, {}, -1, a);
        TestClass inB("QualInB", nullptr, {}, -1, b);
        QCOMPARE(top.fullyQualifiedClassName(), QString("QualTop"));
        QCOMPARE(inA.fullyQualifiedClassName(), QString("QualA::QualInA"));
        QCOMPARE(inB.fullyQualifiedClassName(), QString("QualA::QualB::QualInB"));
        QCOMPARE(b->fullyQualifiedName(), QString("QualA::QualB"));
    }

    void interfaces()
    {
        TestClass base("IfBase");
        TestClass derived("IfDerived", &base);
        NamedInterface table("Table");
        base.addInterface(&table);
        QCOMPARE(derived.interfaceClass("Table"), &table);
        QVERIFY(!derived.interfaceClass("Cell"));

        int v = 4;
        SharedPtr<Object> object = derived.wrap(&v, ObjectAttribute::Value());
        object->setUserData(new Tag(9));
        SharedPtr<Object> view = derived.convertToInterface(object, "Table");
        QVERIFY(view);
        QCOMPARE(view->type(), &table);
        QCOMPARE(view->data(), object->data());
        QVERIFY(view->userData() && view->userData() != object->userData());
        QCOMPARE(static_cast<Tag *>(view->userData())->value, 9);
        QCOMPARE(table.convertToInterface(view, "Table").data(), view.data());
        QVERIFY(!table.convertToInterface(view, "Cell"));
        TestClass stranger("IfStranger");
        QVERIFY(!derived.convertToInterface(stranger.wrap(&v, ObjectAttribute::Value()), "Table"));
    }

    void duplicateInterfaceStops()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--duplicate-interface"});
        QVERIFY(child.waitForFinished(30000));
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY2(child.readAllStandardError().contains("Cannot add duplicate Interface Table to Class Dup"),
                 "the fatal text");
    }

    void signaturesSkipFillers()
    {
        const Class *number = Inspector::self()->type(Inspector::Int);
        QVERIFY(!Argument().type());
        QCOMPARE(Argument(nullptr, 0, 0).type(), Inspector::self()->type(Inspector::Undefined));
        const Argument a("a", number, 0, 0);
        const Argument b(number, ObjectAttribute::Pointer());
        const Signature signature(a, Argument(), b, Argument(), a);
        QCOMPARE(signature.size(), 3);
        QCOMPARE(signature.first().name(), QString("a"));
        QVERIFY(std::next(signature.begin())->attribute().isPointer());
        QCOMPARE(Signature(a, Argument()).size(), 2);
    }

    // The class table goes to the runner without keeping every member of
    // every class: a member is made when it is asked for, by number or by
    // name, and then kept.
    void membersAreMadeWhenAskedFor()
    {
        MakesAnew cls("MadeWhenAsked", {"a", "b", "c", "b"});
        CountedMethod::made = CountedMethod::live = 0;
        QByteArray record;
        {
            QDataStream stream(&record, QIODevice::WriteOnly);
            cls.writeObject(stream);
        }
        QCOMPARE(CountedMethod::made, 4);
        QCOMPARE(CountedMethod::live, 0);
        const MethodList named = cls.methods("b");
        QCOMPARE(int(named.size()), 2);
        QCOMPARE(CountedMethod::live, 2);
        const Method *first = cls.method(0);
        QCOMPARE(first->name(), QString("a"));
        QCOMPARE(cls.method(0), first);
        QCOMPARE(CountedMethod::live, 3);
        // A kept member is written as it is; the record stays the same.
        QByteArray again;
        {
            QDataStream stream(&again, QIODevice::WriteOnly);
            cls.writeObject(stream);
        }
        QCOMPARE(again, record);
        QCOMPARE(CountedMethod::live, 3);
    }

    void lateAddedMethodsJoinTheOwnOnes()
    {
        TestClass plain("LatePlain", nullptr, {"a"});
        QCOMPARE(plain.method(0)->name(), QString("a"));
        const int position = plain.lateAddMethod(new Method(&plain, Argument(), "late", Signature(), true, 1));
        QCOMPARE(position, 1);
        QCOMPARE(plain.numMethods(), 2);
        QCOMPARE(plain.method(1)->name(), QString("late"));
    }
};

static void duplicateInterface()
{
    TestClass dup("Dup");
    NamedInterface first("Table");
    NamedInterface second("Table");
    dup.addInterface(&first);
    dup.addInterface(&second);
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--duplicate-interface") == 0) {
        duplicateInterface();
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_Class test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_class.moc"
