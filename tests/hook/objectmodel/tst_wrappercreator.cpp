/*
 * Builds binding tables by hand, lets a WrapperCreator turn them into arguments, methods and
 * constructors, and compares the results with literal expectations. The tables are built once and
 * stay alive for the whole run, because the binding and the argument test read the same rows. The
 * namespace class and the base class are created before the binding, so the type names in the rows
 * can be resolved and the inherited methods counted. Argument rows are converted one at a time,
 * while members are fetched through the binding's own create functions.
 */
#include "class.h"
#include "constructor.h"
#include "enum.h"
#include "inspector.h"
#include "method.h"
#include "wrappercreator.h"

#include <QtTest/QtTest>

using namespace Wexel;

namespace {
// A string pool as the generator lays it out.
class Pool
{
public:
    // Returns the byte offset where the string begins. The terminator added after each string lets
    // a reader treat that offset as a C string: "s" lands at 0, "Qt::TimerType" at 2 and "int" at
    // 16, since the 13 characters before it take 14 bytes.
    qint32 add(const char *s)
    {
        const qint32 offset = qint32(m_bytes.size());
        m_bytes.append(s);
        m_bytes.append('\0');
        return offset;
    }
    // A later add() may reallocate the bytes, so take this pointer only when the pool is complete.
    const char *data() const { return m_bytes.constData(); }

private:
    QByteArray m_bytes;
};

// The entry with a null name ends the list; no count is passed along with it.
const Enum::Item timerItems[] = {{"PreciseTimer", 0}, {"CoarseTimer", 1}, {nullptr, 0}};

// "Qt" with its enum "TimerType".
class QtNamespaceClass : public Class
{
public:
    QtNamespaceClass() : Class("Qt", true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(0);
        setNumEnums(1);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    Enum *createEnum(int index) const override
    {
        return index == 0 ? new Enum(this, QStringLiteral("TimerType"), timerItems, 0) : nullptr;
    }
};

class BaseClass : public Class
{
public:
    BaseClass() : Class("WrappedBase", true)
    {
        setNumConstructors(0);
        setNumMethods(3);
        setNumProperties(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
    // The index goes into both the name and the id, so the inherited methods are "base0" to
    // "base2" and can be told apart from the table's own.
    Method *createMethod(int index) const override
    {
        return new Method(this, Argument(), QStringLiteral("base%1").arg(index), Signature(), false, index);
    }
};

// A generated binding: its members come from the tables.
class Binding : public Class
{
public:
    // The pointers lead into the tables owned by the caller. They come from a static object that
    // is never deleted, so they outlast the binding.
    Binding(const Class *super, const char *strings, const ConstructorDescriptor *c, const MethodDescriptor *m,
            const qint32 *indexes, const ArgumentDescriptor *a)
        : Class("WrappedDerived", true), m_super(super), m_creator(this, strings, c, m, indexes, a)
    {
        setNumConstructors(2);
        setNumMethods(2);
        setNumProperties(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(m_super); }
    Constructor *createConstructor(int index) const override { return m_creator.createConstructor(index); }
    Method *createMethod(int index) const override { return m_creator.createMethod(index); }
    const WrapperCreator &creator() const { return m_creator; }

private:
    const Class *m_super;
    WrapperCreator m_creator;
};

struct Tables
{
    Pool pool;
    QList<ArgumentDescriptor> arguments;
    QList<qint32> indexes;
    QList<ConstructorDescriptor> constructors;
    QList<MethodDescriptor> methods;
};

Tables *tables()
{
    // Initialised on the first call only and never freed. Later calls return the same object, so
    // the row addresses given to the binding stay valid.
    static Tables *t = [] {
        auto *t = new Tables;
        Pool &p = t->pool;
        const qint32 s = p.add("s");
        const qint32 timerType = p.add("Qt::TimerType");
        const qint32 intName = p.add("int");
        const qint32 noSuch = p.add("NoSuchType");
        const qint32 start = p.add("start");
        const qint32 stop = p.add("stop");
        // In the first field -1 means the argument has no name. In the last field -1 means no
        // separate enum name; row 2 gives an offset there and so pairs class "int" with enum
        // "TimerType", while row 1 gets class and enum from the one text "Qt::TimerType".
        t->arguments = {
            {s, ArgumentDescriptor::ById, Inspector::Char, 6, 0, -1},           // 0: const char *s
            {-1, ArgumentDescriptor::ByName, timerType, 0, 0, -1},              // 1: Qt::TimerType
            {-1, ArgumentDescriptor::ByName, intName, 0, 0, timerType},         // 2: int with enum
            {-1, ArgumentDescriptor::ByName, noSuch, 0, 0, -1},                 // 3: unknown
            {-1, ArgumentDescriptor::ById, Inspector::Void, 0, 0, -1},          // 4: void return
            {-1, ArgumentDescriptor::ById, Inspector::Bool, 0, 0, -1},          // 5: bool return
        };
        // Members refer to argument rows through this list, so a row can serve several of them.
        // The last two entries, 1 and 0, are the Qt::TimerType and const char *s of "stop".
        t->indexes = {0, 1, 0};
        t->constructors = {{0, 0}, {0, 2}};
        t->methods = {{4, start, 1, 1, 0}, {5, stop, 2, 1, 1}};
        return t;
    }();
    return t;
}
}

class tst_WrapperCreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The pointer is not kept, but the object has to exist before the rows naming
        // Qt::TimerType are resolved.
        new QtNamespaceClass;
        m_base = new BaseClass;
        Tables *t = tables();
        m_binding = new Binding(m_base, t->pool.data(), t->constructors.constData(), t->methods.constData(),
                                t->indexes.constData(), t->arguments.constData());
    }
    void arguments_data();
    void arguments();
    void members();

private:
    const Class *m_base = nullptr;
    Binding *m_binding = nullptr;
};

void tst_WrapperCreator::arguments_data()
{
    QTest::addColumn<int>("descriptor");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("enumName");
    QTest::addColumn<unsigned>("flags");

    QTest::newRow("const C string by id") << 0 << "s" << "char" << "" << 6u;
    QTest::newRow("class name that is an enum") << 1 << "" << "Qt" << "TimerType" << 0u;
    QTest::newRow("class and enum offset") << 2 << "" << "int" << "TimerType" << 0u;
    // An unknown name still yields a type, the class "undefined", and not a null pointer.
    QTest::newRow("unknown type") << 3 << "" << "undefined" << "" << 0u;
}

void tst_WrapperCreator::arguments()
{
    QFETCH(int, descriptor);
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, enumName);
    QFETCH(unsigned, flags);

    const Argument a = m_binding->creator().argumentFromDescriptor(tables()->arguments.at(descriptor));
    QCOMPARE(a.name(), name);
    QVERIFY(a.name().isEmpty() == name.isEmpty());
    QVERIFY(a.type());
    QCOMPARE(a.type()->className(), className);
    // A missing enumerator becomes a null QString, which compares equal to the empty text in the
    // row.
    QCOMPARE(a.enumerator() ? a.enumerator()->name() : QString(), enumName);
    QCOMPARE(a.attribute().flags(), flags);
}

void tst_WrapperCreator::members()
{
    // Three inherited methods plus two from the tables; own methods are numbered after the
    // inherited ones.
    QCOMPARE(m_binding->numMethods(), 5);
    // Method 4 is descriptor 1 ("stop"), after the base's three.
    const Method *stop = m_binding->method(4);
    QVERIFY(stop);
    QCOMPARE(stop->name(), QStringLiteral("stop"));
    // The id counts over the whole class: 3 base methods + descriptor index 1 = 4.
    QCOMPARE(stop->id(), 4);
    QVERIFY(stop->isStatic());
    QCOMPARE(stop->returnType().type()->className(), QStringLiteral("bool"));
    QCOMPARE(stop->toString(), QStringLiteral("bool stop(Qt::TimerType, const char * s)"));
    const Method *start = m_binding->method(3);
    QCOMPARE(start->name(), QStringLiteral("start"));
    QVERIFY(!start->isStatic());
    QCOMPARE(m_binding->method(0)->name(), QStringLiteral("base0"));

    QVERIFY(m_binding->constructor(0)->signature().isEmpty());
    QCOMPARE(m_binding->constructor(1)->signature().size(), 2);
    QCOMPARE(m_binding->constructor(1)->index(), 1);
}

QTEST_GUILESS_MAIN(tst_WrapperCreator)
#include "tst_wrappercreator.moc"
