#include "constructor.h"
#include "enum.h"
#include "genericstaticpropertydelegate.h"
#include "inspector.h"
#include "method.h"
#include "methodlist.h"
#include "primitive.h"
#include "property.h"
#include "propertydeclaration.h"
#include "staticmethoddelegate.h"

#include <QProcess>
#include <QtTest/QtTest>

using namespace Wexel;

namespace {
const Class *primitive(int id)
{
    return Inspector::self()->type(id);
}

// Every native call lands in this log: "f#index(int arguments)".
QStringList calls;

struct MethodSpec
{
    QString name;
    QList<const Class *> parameters;
    bool isStatic = false;
};

// A class with the given own methods; its native call logs and answers the
// method's index.
class CallClass : public Class
{
public:
    CallClass(const char *name, const Class *super, const QList<MethodSpec> &methods)
        : Class(name, true), m_super(super), m_methods(methods)
    {
        setNumConstructors(0);
        setNumMethods(int(methods.size()));
        setNumProperties(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(m_super); }
    Method *createMethod(int index) const override
    {
        const MethodSpec &spec = m_methods.at(index - superClassOffset(MethodOffset));
        Signature signature;
        for (const Class *p : spec.parameters)
            signature.append(Argument(p, 0, 0));
        return new Method(this, Argument(primitive(Inspector::Int), 0, 0), spec.name, signature, spec.isStatic,
                          index);
    }
    SharedPtr<Object> invoke(int index, void *, void **args, const Class *) const override
    {
        const Method *m = method(index);
        QStringList values;
        int k = 0;
        for (const Argument &a : m->signature()) {
            if (a.type() == primitive(Inspector::Int))
                values << QString::number(*static_cast<int *>(args[k]));
            ++k;
        }
        calls << QStringLiteral("%1#%2(%3)").arg(m->name()).arg(index).arg(values.join(QLatin1Char(',')));
        return Inspector::self()->createPrimitive(index);
    }

private:
    const Class *m_super;
    QList<MethodSpec> m_methods;
};

SharedPtr<Object> integer(int v) { return Inspector::self()->createPrimitive(v); }
SharedPtr<Object> real(double v) { return Inspector::self()->createPrimitive(v); }
SharedPtr<Object> text(const char *v) { return Inspector::self()->createPrimitive(v); }

SharedPtr<Object> shortValue(qint16 v)
{
    SharedPtr<Object> object = primitive(Inspector::Short)->wrap(new qint16(v), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

// The native value of the end-to-end class.
struct Window
{
    QString title;
};

// "QString" values own a QString; a char string converts to one.
class StringClass : public Class
{
public:
    StringClass() : Class("QString", true)
    {
        setNumConstructors(1);
        setNumMethods(0);
        setNumProperties(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    Constructor *createConstructor(int index) const override
    {
        return new Constructor(this, Signature(Argument(QStringLiteral("s"), primitive(Inspector::Char),
                                                        ObjectAttribute::PointerFlag, 0)), index);
    }
    SharedPtr<Object> construct(int, void **args) const override
    {
        return make(QString::fromUtf8(static_cast<const char *>(args[0])));
    }
    void deleteObjectData(void *data, const ObjectAttribute &) const override { delete static_cast<QString *>(data); }
    SharedPtr<Object> make(const QString &s) const
    {
        SharedPtr<Object> object = wrap(new QString(s), ObjectAttribute::Value());
        object->setAutoDelete(true);
        return object;
    }
};

const StringClass *stringClass()
{
    static const StringClass *c = new StringClass;
    return c;
}

class WindowClass : public Class
{
public:
    WindowClass() : Class("CallWindow", true)
    {
        setNumConstructors(1);
        setNumMethods(0);
        setNumProperties(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    Constructor *createConstructor(int index) const override { return new Constructor(this, Signature(), index); }
    SharedPtr<Object> construct(int, void **) const override
    {
        SharedPtr<Object> object = wrap(new Window, ObjectAttribute::Value());
        object->setAutoDelete(true);
        return object;
    }
    void deleteObjectData(void *data, const ObjectAttribute &) const override { delete static_cast<Window *>(data); }
};

// The window's title methods come from a delegate, as the toolkit adapter's do.
class WindowMethods : public StaticMethodDelegate
{
public:
    WindowMethods() : StaticMethodDelegate(QStringLiteral("CallWindow")) {}
    int numMethods() override { return 2; }
    Method *createMethod(const Class *owner, int own, int index) override
    {
        if (own == 0)
            return new Method(owner, Argument(stringClass(), 0, 0), QStringLiteral("windowTitle"), Signature(),
                              false, index);
        return new Method(owner, Argument(primitive(Inspector::Void), 0, 0), QStringLiteral("setWindowTitle"),
                          Signature(Argument(QStringLiteral("title"), stringClass(), 0, 0)), false, index);
    }
    SharedPtr<Object> invoke(const Class *, int index, void *data, void **args, const Class *) override
    {
        Window *w = static_cast<Window *>(data);
        if (!w)
            return SharedPtr<Object>();
        if (index == 0)
            return stringClass()->make(w->title);
        w->title = *static_cast<QString *>(args[0]);
        return Inspector::self()->voidObject();
    }
};

// Says it converts to int, then yields nothing.
class EmptyConversion : public Class
{
public:
    EmptyConversion() : Class("CallEmptyConversion", true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    bool canConvertToInternal(const Class *target, bool, bool) const override
    {
        return target == primitive(Inspector::Int);
    }
};

const Enum::Item maskItems[] = {{"None", 0}, {"A", 1}, {"B", 2}, {"C", 4}, {nullptr, 0}};
const Enum::Item overlapItems[] = {{"A", 1}, {"B", 2}, {"AB", 3}, {nullptr, 0}};
const Enum::Item twinItems[] = {{"A", 1}, {"B", 1}, {nullptr, 0}};
const Enum::Item emptyItems[] = {{nullptr, 0}};
}

class tst_Call : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { calls.clear(); Inspector::self()->lastError(); }
    void invocationChecks_data();
    void invocationChecks();
    void argumentCount();
    void emptyArgumentIsRefused();
    void overloads_data();
    void overloads();
    void noOverloads();
    void emptyConversionShortensTheList();
    void constructors();
    void texts_data();
    void texts();
    void propertyAccess_data();
    void propertyAccess();
    void nameBoundDeclarations();
    void compareArgs_data();
    void compareArgs();
    void endToEnd();
    void enums_data();
    void enums();
    void enumLookups();
    void standardErrorLines_data();
    void standardErrorLines();

private:
    CallClass *m_base = nullptr;
    CallClass *m_sub = nullptr;
    CallClass *m_c = nullptr;
};

void tst_Call::initTestCase()
{
    const Class *i = primitive(Inspector::Int);
    const Class *d = primitive(Inspector::Double);
    const Class *s = primitive(Inspector::Short);
    m_base = new CallClass("CallBase", nullptr,
                           {{"f", {i}}, {"f", {d}}, {"g", {s}}, {"s", {}, true}, {"m", {}}, {"h", {i, i}}});
    m_sub = new CallClass("CallSub", m_base, {{"g", {d}}, {"text", {i}}, {"text", {}}});
    // Index 7 of "C" takes two arguments.
    m_c = new CallClass("C", nullptr, {{"a", {}}, {"a", {}}, {"a", {}}, {"a", {}}, {"a", {}}, {"a", {}}, {"a", {}},
                                       {"two", {i, i}}});
}

void tst_Call::invocationChecks_data()
{
    QTest::addColumn<QString>("self");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("error");

    QTest::newRow("static without object") << "empty" << "s" << "";
    QTest::newRow("member without object") << "empty" << "m"
                                           << "Cannot invoke non-static function m() without a object reference";
    QTest::newRow("member on null") << "null" << "m" << "Cannot invoke member function m() on null object reference";
    QTest::newRow("static on null") << "null" << "s" << "";
    QTest::newRow("member on invalidated") << "invalidated" << "m"
                                           << "Cannot invoke member function m() on null object reference";
    QTest::newRow("static on invalidated") << "invalidated" << "s"
                                           << "Cannot invoke member function s() on invalidated object reference";
    QTest::newRow("member on object") << "live" << "m" << "";
}

void tst_Call::invocationChecks()
{
    QFETCH(QString, self);
    QFETCH(QString, method);
    QFETCH(QString, error);

    SharedPtr<Object> object;
    static int native = 0;
    if (self == QLatin1String("null"))
        object = m_base->createNull();
    else if (self != QLatin1String("empty"))
        object = m_base->wrap(&native, ObjectAttribute::Value());
    if (self == QLatin1String("invalidated"))
        object->invalidate();
    const Method *m = m_base->methods(method).front();
    SharedPtr<Object> result = m->invoke(object, ObjectList());
    QCOMPARE(Inspector::self()->lastError(), error);
    QCOMPARE(bool(result), error.isEmpty());
    QCOMPARE(calls.size(), error.isEmpty() ? 1 : 0);
}

void tst_Call::argumentCount()
{
    static int native = 0;
    const Method *two = m_c->method(7);
    QCOMPARE(two->name(), QStringLiteral("two"));
    QVERIFY(!two->invoke(m_c->wrap(&native, ObjectAttribute::Value()), ObjectList{integer(1)}));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Class::invoke C::7: 2 arguments expected, 1 given"));
    QVERIFY(calls.isEmpty());
}

// An empty handle among the arguments has no data to pass: no call, and the
// error says where it was.
void tst_Call::emptyArgumentIsRefused()
{
    static int native = 0;
    const Method *h = m_base->methods(QStringLiteral("h")).front();
    QVERIFY(!h->invoke(m_base->wrap(&native, ObjectAttribute::Value()), ObjectList{integer(1), SharedPtr<Object>()}));
    const QString error = Inspector::self()->lastError();
    QVERIFY2(error.contains(QLatin1String("CallBase")) && error.contains(QLatin1String("::5"))
                 && error.contains(QLatin1String("argument 1")), qPrintable(error));
    QVERIFY(calls.isEmpty());
}

void tst_Call::overloads_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("called");

    // short converts to both int and double: list order decides.
    QTest::newRow("first of f(int), f(double)") << "base" << "f" << "short" << false << "f#0(7)";
    QTest::newRow("double converts for the first, f(int)") << "base" << "f" << "double" << false << "f#0(7)";
    QTest::newRow("count must match") << "base" << "h" << "double" << false << "";
    QTest::newRow("subclass g(double) before base g(short)") << "sub" << "g" << "short" << false << "g#6()";
    QTest::newRow("strict takes the exact class") << "base" << "f" << "int" << true << "f#0(7)";
    QTest::newRow("strict refuses converting") << "base" << "f" << "short" << true << "";
    QTest::newRow("strict walks the overloads") << "sub" << "g" << "short" << true << "g#2()";
    QTest::newRow("int text to int parameter") << "base" << "f" << "text" << false << "f#0(7)";
}

void tst_Call::overloads()
{
    QFETCH(QString, cls);
    QFETCH(QString, name);
    QFETCH(QString, argument);
    QFETCH(bool, strict);
    QFETCH(QString, called);

    static int native = 0;
    const CallClass *c = cls == QLatin1String("sub") ? m_sub : m_base;
    SharedPtr<Object> self = c->wrap(&native, ObjectAttribute::Value());
    SharedPtr<Object> arg = argument == QLatin1String("short") ? shortValue(7)
        : argument == QLatin1String("int")                      ? integer(7)
        : argument == QLatin1String("double")                   ? real(7.5)
                                                                : primitive(Inspector::Char)->wrap(new char(7), ObjectAttribute::Value());
    if (argument == QLatin1String("text"))
        arg->setAutoDelete(true);
    const MethodList list = c->methods(name);
    bool found = false;
    if (strict) {
        SharedPtr<Object> result;
        found = list.invoke(self, ObjectList{arg}, &result);
        QCOMPARE(bool(result), found);
    } else {
        list.invoke(self, ObjectList{arg}, &found);
    }
    QCOMPARE(found, !called.isEmpty());
    QCOMPARE(calls.join(QLatin1Char(' ')), called);
    if (!found)
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Found no matching overload"));
}

void tst_Call::noOverloads()
{
    const MethodList none = m_base->methods(QStringLiteral("absent"));
    QVERIFY(none.empty());
    bool ok = true;
    QVERIFY(!none.invoke(SharedPtr<Object>(), ObjectList(), &ok));
    QVERIFY(ok); // left as it was
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Function not available"));
    QVERIFY(!none.invoke(SharedPtr<Object>(), ObjectList(), static_cast<SharedPtr<Object> *>(nullptr)));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Function not available"));
}

// A conversion that yields nothing leaves the value out; the count check of
// the chosen method then reports it.
void tst_Call::emptyConversionShortensTheList()
{
    static int native = 0;
    static EmptyConversion *source = new EmptyConversion;
    bool ok = false;
    QVERIFY(!m_base->methods(QStringLiteral("f")).invoke(m_base->wrap(&native, ObjectAttribute::Value()),
                                                         ObjectList{source->wrap(&native, ObjectAttribute::Value())},
                                                         &ok));
    QVERIFY(ok);
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Class::invoke CallBase::0: 1 arguments expected, 0 given"));
    QVERIFY(calls.isEmpty());
}

void tst_Call::constructors()
{
    // The int class's constructor 1 takes an int by value; a double converts.
    SharedPtr<Object> made = primitive(Inspector::Int)->construct(ObjectList{real(2.9)});
    QVERIFY(made);
    QCOMPARE(made->toInteger(), 2);
    // Nothing converts a void object: no constructor fits.
    QVERIFY(!primitive(Inspector::Int)->construct(ObjectList{Inspector::self()->voidObject()}));
    // A count that does not match the constructor gives nothing.
    const Constructor *one = primitive(Inspector::Int)->constructor(1);
    QVERIFY(!one->construct(ObjectList{integer(1), integer(2)}));
    QVERIFY(!one->construct(ObjectList{SharedPtr<Object>()}));
}

void tst_Call::texts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    const Class *i = primitive(Inspector::Int);
    const Class *qstring = stringClass();
    static CallClass *widget = new CallClass("QWidget", nullptr, {});
    static CallClass *qt = new CallClass("Qt", nullptr, {});
    static CallClass *point = new CallClass("QPoint", nullptr, {});
    static const Enum::Item alignItems[] = {{"AlignLeft", 1}, {nullptr, 0}};
    static Enum align(qt, QStringLiteral("AlignmentFlag"), alignItems, 0);
    static Enum globalEnum(Inspector::self()->globalClass(), QStringLiteral("Key"), alignItems, 0);

    const Method mid(nullptr, Argument(qstring, 0, 0), QStringLiteral("mid"),
                     Signature(Argument(QStringLiteral("position"), i, 0, 0), Argument(QStringLiteral("n"), i, 0, 0)),
                     false, 0);
    QTest::newRow("method") << mid.toString() << "QString mid(int position, int n)";
    const Method ref(nullptr, Argument(qstring, ObjectAttribute::Const | ObjectAttribute::Reference, 0),
                     QStringLiteral("name"), Signature(), false, 0);
    QTest::newRow("const reference return") << ref.toString() << "const QString& name()";
    const Method arr(nullptr, Argument(i, ObjectAttribute::PointerFlag | ObjectAttribute::ConstPointer | ObjectAttribute::Array, 2),
                     QStringLiteral("a"), Signature(), false, 0);
    QTest::newRow("return marks in their order") << arr.toString() << "int* const [2] a()";
    QTest::newRow("pointer with trailing const")
        << Argument(QStringLiteral("w"), widget, ObjectAttribute::PointerFlag | ObjectAttribute::ConstPointer, 0)
               .parameterText()
        << "QWidget * const w";
    QTest::newRow("array of 4") << Argument(QStringLiteral("values"), i, ObjectAttribute::Array, 4).parameterText()
                                << "int [4] values";
    QTest::newRow("array without count") << Argument(i, ObjectAttribute::Array, 0).parameterText() << "int []";
    QTest::newRow("const reference") << Argument(QStringLiteral("s"), qstring, ObjectAttribute::Const | ObjectAttribute::Reference, 0)
                                            .parameterText()
                                     << "const QString & s";
    QTest::newRow("enum parameter") << Argument(QStringLiteral("alignment"), i, &align, 0, 0).parameterText()
                                    << "Qt::AlignmentFlag alignment";
    QTest::newRow("global enum parameter") << Argument(QStringLiteral("k"), i, &globalEnum, 0, 0).parameterText()
                                           << "Key k";
    QTest::newRow("constructor")
        << Constructor(point, Signature(Argument(QStringLiteral("x"), i, 0, 0), Argument(QStringLiteral("y"), i, 0, 0)), 0)
               .toString()
        << "QPoint(int x, int y)";
    QTest::newRow("empty signature") << Signature().toString() << "()";
    const Property p(nullptr, Argument(qstring, ObjectAttribute::PointerFlag, 0), QStringLiteral("title"), 1, 0);
    QTest::newRow("property") << p.toString() << "QString* title";
}

void tst_Call::texts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void tst_Call::propertyAccess_data()
{
    QTest::addColumn<QString>("self");
    QTest::addColumn<bool>("isStatic");
    QTest::addColumn<QString>("error");

    QTest::newRow("static without object") << "empty" << true << "";
    QTest::newRow("member without object") << "empty" << false
                                           << "Cannot access non-static property p without object reference";
    QTest::newRow("static on null") << "null" << true << "Cannot access property p on null object reference";
    QTest::newRow("member on object") << "live" << false << "";
}

void tst_Call::propertyAccess()
{
    QFETCH(QString, self);
    QFETCH(bool, isStatic);
    QFETCH(QString, error);

    static int native = 0;
    SharedPtr<Object> object = self == QLatin1String("null") ? m_base->createNull()
        : self == QLatin1String("live")                      ? m_base->wrap(&native, ObjectAttribute::Value())
                                                             : SharedPtr<Object>();
    const Property p(m_base, Argument(primitive(Inspector::Int), 0, 0), QStringLiteral("p"),
                     Property::Readable | (isStatic ? Property::Static : 0u), 0);
    QCOMPARE(verifyPropertyAccess(object, &p), error.isEmpty());
    QCOMPARE(Inspector::self()->lastError(), error);
    if (!error.isEmpty()) {
        QVERIFY(!p.get(object));
        QCOMPARE(Inspector::self()->lastError(), error);
        QVERIFY(!p.set(object, integer(1)));
        QCOMPARE(Inspector::self()->lastError(), error);
    }
}

void tst_Call::nameBoundDeclarations()
{
    // Unknown type: the undefined class, neither readable nor writable.
    PropertyDeclaration unknown(QStringLiteral("CallSub"), QStringLiteral("NoSuchType"), QStringLiteral("x"),
                                QStringLiteral("text"), QString(), false, true);
    QVERIFY(!unknown.isReadable());
    QVERIFY(!unknown.isWritable());
    QCOMPARE(unknown.type().type(), primitive(Inspector::Undefined));
    QVERIFY(!unknown.readMethod());

    // The subclass's parameterless text comes first; text(int) is no getter.
    PropertyDeclaration getter(QStringLiteral("CallSub"), QStringLiteral("int"), QStringLiteral("t"),
                               QStringLiteral("text"), QStringLiteral("text"), false, true);
    QVERIFY(getter.isReadable());
    QCOMPARE(getter.readMethod()->owner(), m_sub);
    QVERIFY(getter.readMethod()->signature().isEmpty());
    QVERIFY(getter.isWritable());
    QCOMPARE(getter.writeMethod()->signature().size(), 1);

    // Without a class the declaration stays inert.
    PropertyDeclaration orphan(QStringLiteral("NoSuchClass"), QStringLiteral("int"), QStringLiteral("o"),
                               QStringLiteral("text"), QStringLiteral("text"), false, true);
    QVERIFY(!orphan.owner());
    QVERIFY(!orphan.isReadable());
    QVERIFY(!orphan.isWritable());
}

void tst_Call::compareArgs_data()
{
    QTest::addColumn<int>("aFlags");
    QTest::addColumn<int>("bFlags");
    QTest::addColumn<bool>("sameClass");
    QTest::addColumn<bool>("expected");

    QTest::newRow("same class, same flags") << 0 << 0 << true << true;
    QTest::newRow("pointer against value") << int(ObjectAttribute::PointerFlag) << 0 << true << true;
    QTest::newRow("value against pointer") << 0 << int(ObjectAttribute::PointerFlag) << true << false;
    QTest::newRow("const against plain") << int(ObjectAttribute::Const) << 0 << true << true;
    QTest::newRow("other class") << 0 << 0 << false << false;
}

void tst_Call::compareArgs()
{
    QFETCH(int, aFlags);
    QFETCH(int, bFlags);
    QFETCH(bool, sameClass);
    QFETCH(bool, expected);
    const Class *i = primitive(Inspector::Int);
    const Class *other = sameClass ? i : primitive(Inspector::Double);
    QCOMPARE(wexelidl_compare_args(Argument(i, unsigned(aFlags), 0), Argument(other, unsigned(bFlags), 0)), expected);
    static CallClass *cstring = new CallClass("QCString", nullptr, {});
    QVERIFY(wexelidl_compare_args(Argument(primitive(Inspector::Char), 0, 0), Argument(cstring, 0, 0)));
    QVERIFY(!wexelidl_compare_args(Argument(cstring, 0, 0), Argument(primitive(Inspector::Char), 0, 0)));
}

// A class whose title comes from a method delegate and a declared property:
// constructed, called, read and written, with a value that converts and one
// that does not.
void tst_Call::endToEnd()
{
    stringClass();
    const WindowClass *cls = new WindowClass;
    new WindowMethods;
    new GenericStaticPropertyDelegate(QStringLiteral("CallWindow"),
                                      {QStringLiteral("QString,title,windowTitle,setWindowTitle,0,1")});

    SharedPtr<Object> window = static_cast<const Class *>(cls)->construct(ObjectList());
    QVERIFY(window);
    bool ok = false;
    cls->methods(QStringLiteral("setWindowTitle")).invoke(window, ObjectList{stringClass()->make("Hi")}, &ok);
    QVERIFY(ok);
    QCOMPARE(static_cast<Window *>(window->data())->title, QStringLiteral("Hi"));

    const Property *title = cls->property(QStringLiteral("title"));
    QVERIFY(title);
    QVERIFY(title->isReadable());
    QVERIFY(title->isWritable());
    QCOMPARE(title->type().type(), stringClass());
    QCOMPARE(*static_cast<QString *>(title->get(window)->data()), QStringLiteral("Hi"));

    // A char string converts through QString's constructor.
    QVERIFY(title->set(window, text("Yo")));
    QCOMPARE(static_cast<Window *>(window->data())->title, QStringLiteral("Yo"));
    // An int does not convert; an empty value is refused.
    QVERIFY(!title->set(window, integer(5)));
    QVERIFY(!title->set(window, SharedPtr<Object>()));
    QCOMPARE(static_cast<Window *>(window->data())->title, QStringLiteral("Yo"));

    // Without an object the member property is refused with the access text.
    QVERIFY(!title->get(SharedPtr<Object>()));
    QCOMPARE(Inspector::self()->lastError(),
             QStringLiteral("Cannot access non-static property title without object reference"));
}

void tst_Call::enums_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<bool>("mask");

    QTest::newRow("0, 1, 2, 4") << 0 << true;
    QTest::newRow("1, 2, 3") << 1 << false;
    QTest::newRow("1, 1") << 2 << false;
    QTest::newRow("empty") << 3 << true;
}

void tst_Call::enums()
{
    QFETCH(int, table);
    QFETCH(bool, mask);
    const Enum::Item *tables[] = {maskItems, overlapItems, twinItems, emptyItems};
    Enum e(m_base, QStringLiteral("E"), tables[table], 0);
    QCOMPARE(e.isMask(), mask);
    e.setIsMask(!mask);
    Enum copy(m_base, &e);
    QCOMPARE(copy.isMask(), mask);
}

void tst_Call::enumLookups()
{
    Enum e(m_base, QStringLiteral("E"), maskItems, 0);
    bool ok = true;
    QCOMPARE(e.value(QString(), &ok), -1);
    QVERIFY(!ok);
    QCOMPARE(e.value(QStringLiteral("B"), &ok), 2);
    QVERIFY(ok);
    QVERIFY(e.valueToKey(3, &ok).isNull());
    QVERIFY(!ok);
    QCOMPARE(e.valueToKey(4, &ok), QStringLiteral("C"));
    QVERIFY(e.key(e.count()).isNull());
    QCOMPARE(e.value(-1), -1);

    // Without a table every lookup misses.
    Enum empty(m_base);
    ok = true;
    QCOMPARE(empty.value(QStringLiteral("A"), &ok), -1);
    QVERIFY(!ok);
    QVERIFY(empty.valueToKey(0, &ok).isNull());
    QVERIFY(!ok);
}

// The lines that go to standard error only, each from a child process.
void tst_Call::standardErrorLines_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("line");

    QTest::newRow("no constructor") << "construct" << "Class::construct: No matching constructor found\n";
    QTest::newRow("constructor count") << "count" << "Constructor::construct int: 1 arguments expected, 2 given\n";
    QTest::newRow("unknown type, once") << "unknown" << "Property CallSub::x has unknown type NoSuchType.\n";
    QTest::newRow("no conversion") << "write" << "Object::setProperty: type int cannot be converted to QString\n";
    QTest::newRow("not writable") << "readonly"
                                  << "Object::setProperty: property title is not writable\n";
    QTest::newRow("enum value") << "enum" << "Could not find value 3 in enum E\n";
}

void tst_Call::standardErrorLines()
{
    QFETCH(QString, mode);
    QFETCH(QString, line);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stderr"), mode});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());
    QCOMPARE(err.count(line), 1);
}

namespace {
// Does what makes one standard-error line, twice where it must show once.
void provoke(const QString &mode)
{
    const Class *i = primitive(Inspector::Int);
    if (mode == QLatin1String("construct")) {
        i->construct(ObjectList{Inspector::self()->voidObject()});
    } else if (mode == QLatin1String("count")) {
        i->constructor(1)->construct(ObjectList{integer(1), integer(2)});
    } else if (mode == QLatin1String("unknown")) {
        new CallClass("CallSub", nullptr, {});
        PropertyDeclaration d(QStringLiteral("CallSub"), QStringLiteral("NoSuchType"), QStringLiteral("x"),
                              QString(), QString(), false, true);
        d.isReadable();
        d.isWritable();
        d.type();
    } else if (mode == QLatin1String("enum")) {
        Enum e(i, QStringLiteral("E"), maskItems, 0);
        e.valueToKey(3, nullptr);
    } else {
        stringClass();
        const WindowClass *cls = new WindowClass;
        new WindowMethods;
        new GenericStaticPropertyDelegate(
            QStringLiteral("CallWindow"),
            {mode == QLatin1String("write") ? QStringLiteral("QString,title,windowTitle,setWindowTitle,0,1")
                                            : QStringLiteral("QString,title,windowTitle,noSuchSetter,0,1")});
        SharedPtr<Object> window = static_cast<const Class *>(cls)->construct(ObjectList());
        cls->property(QStringLiteral("title"))->set(window, integer(5));
    }
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--stderr") == 0) {
        provoke(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    tst_Call test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_call.moc"
