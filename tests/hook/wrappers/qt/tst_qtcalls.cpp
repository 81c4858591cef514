#include "hook.h"
#include "hooktestseam.h"
#include "method.h"
#include "property.h"
#include "propertydeclaration.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qthookfixture.h"
#include "valueclasses.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

using namespace Wexel;
using namespace Wexel::QtWrapper;
using namespace QtLayerTest;

// A value type Qt knows, with a property and a method of its own.
struct Spot
{
    Q_GADGET
    Q_PROPERTY(int x MEMBER x)
public:
    Q_INVOKABLE int doubled() const { return 2 * x; }
    int x = 0;
};

// One member per row of the call and property tables; what reaches a
// method is written to calls.
class Meter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int level MEMBER m_level)
    Q_PROPERTY(QChar mark MEMBER m_mark)
    Q_PROPERTY(QString label MEMBER m_label)
    Q_PROPERTY(Qt::Alignment align MEMBER m_align)
    Q_PROPERTY(QVariant blank READ blank)
    Q_PROPERTY(long big MEMBER m_big)
    Q_PROPERTY(short small MEMBER m_small)
    Q_PROPERTY(QObject *buddy MEMBER m_buddy)
    Q_PROPERTY(QColor tint READ tint)
    Q_PROPERTY(QPoint spot READ spot)

public:
    enum Mode { Idle, Busy };
    Q_ENUM(Mode)

    QVariant blank() const { return QVariant(); }
    QColor tint() const { return Qt::red; }
    QPoint spot() const { return QPoint(3, 4); }

    Q_INVOKABLE void reset() { calls.append(QStringLiteral("reset")); }
    Q_INVOKABLE int add(int a, int b)
    {
        calls.append(QStringLiteral("add %1 %2").arg(a).arg(b));
        return a + b;
    }
    Q_INVOKABLE double widened(float v) { return double(v); }
    Q_INVOKABLE float half(float v) { return v / 2; }
    Q_INVOKABLE quint64 top() { return quint64(1) << 63; }
    Q_INVOKABLE quint32 same(quint32 v) { return v; }
    Q_INVOKABLE uint twice(uint v) { return 2 * v; }
    Q_INVOKABLE qint64 widen(long v) { return qint64(v) * 2; }
    Q_INVOKABLE short next(short v) { return short(v + 1); }
    Q_INVOKABLE char initial(char c) { return c; }
    Q_INVOKABLE bool flip(bool b) { return !b; }
    Q_INVOKABLE QString greet(const QString &name) { return QStringLiteral("hello ") + name; }
    Q_INVOKABLE QObject *plain() { return &m_child; }
    Q_INVOKABLE Meter *itself() { return this; }
    Q_INVOKABLE Meter *none() { return nullptr; }
    Q_INVOKABLE long count() { return 3; }
    Q_INVOKABLE Mode mode() { return Busy; }
    Q_INVOKABLE void setMode(Mode mode) { calls.append(QStringLiteral("mode %1").arg(mode)); }
    Q_INVOKABLE void takeInt(int v) { calls.append(QStringLiteral("int %1").arg(v)); }
    Q_INVOKABLE void many(int, int, int, int, int, int, int, int, int, int, int) { calls.append("many"); }
    Q_INVOKABLE int spotX(const Spot &spot) { return spot.x; }
    Q_INVOKABLE Spot makeSpot(int x) { return Spot{x}; }

    QStringList calls;
    int m_level = 0;
    QChar m_mark = QLatin1Char('a');
    QString m_label = QStringLiteral("kept");
    Qt::Alignment m_align = Qt::AlignRight | Qt::AlignTop;
    long m_big = 0;
    short m_small = 0;
    QObject *m_buddy = nullptr;
    QObject m_child;
};

namespace {
// "int:3", "double:2.5", "long:4", "int64:5", "short:7", "bool:1",
// "text:abc", "char:x" (one character), "QString:abc".
SharedPtr<Object> argument(const QString &spec)
{
    Inspector *inspector = Inspector::self();
    const QString kind = spec.section(QLatin1Char(':'), 0, 0);
    const QString value = spec.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("int"))
        return inspector->createPrimitive(value.toInt());
    if (kind == QLatin1String("double"))
        return inspector->createPrimitive(value.toDouble());
    if (kind == QLatin1String("long"))
        return inspector->createPrimitive(long(value.toLongLong()));
    if (kind == QLatin1String("int64"))
        return inspector->createPrimitive(static_cast<long long>(value.toLongLong()));
    if (kind == QLatin1String("short"))
        return wrapShort(short(value.toInt()));
    if (kind == QLatin1String("bool"))
        return inspector->createPrimitive(value == QLatin1String("1"));
    if (kind == QLatin1String("text"))
        return inspector->createPrimitive(value);
    if (kind == QLatin1String("char"))
        return wrapChar(value.toLatin1().at(0));
    if (kind == QLatin1String("QString"))
        return valueClass<QString>("QString")->make(value);
    return SharedPtr<Object>();
}

ObjectList arguments(const QStringList &specs)
{
    ObjectList list;
    for (const QString &spec : specs)
        list.push_back(argument(spec));
    return list;
}

// A result as "class value".
QString text(SharedPtr<Object> object)
{
    if (!object)
        return QStringLiteral("<empty>");
    const QString cls = object->className();
    if (cls == QLatin1String("void"))
        return cls;
    if (object->isNull())
        return QStringLiteral("<null %1>").arg(cls);
    if (cls == QLatin1String("QString"))
        return cls + QLatin1Char(' ') + *static_cast<QString *>(object->data());
    if (cls == QLatin1String("QPoint")) {
        const QPoint p = *static_cast<QPoint *>(object->data());
        return cls + QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
    }
    if (cls == QLatin1String("double"))
        return cls + QLatin1Char(' ') + QString::number(object->toDouble(), 'g', 17);
    if (cls == QLatin1String("bool"))
        return cls + (object->toBoolean() ? QStringLiteral(" true") : QStringLiteral(" false"));
    if (cls == QLatin1String("int") || cls == QLatin1String("int64") || cls == QLatin1String("long")
        || cls == QLatin1String("short"))
        return cls + QLatin1Char(' ') + QString::number(object->toInt64());
    if (cls == QLatin1String("char"))
        return cls + QLatin1Char(' ') + object->toString();
    return cls;
}

const Method *method(SharedPtr<Object> object, const QString &name)
{
    const MethodList found = object->type()->methods(name);
    return found.empty() ? nullptr : found.front();
}

int idOf(const QVariant &wire)
{
    return wire.toString().section(QLatin1Char(','), 0, 0).toInt();
}

QVariant replyOf(const FunctionCallResult<ArgumentList> &answer)
{
    return answer.isError() || answer.value().isEmpty() ? QVariant() : answer.value().first();
}
}

class tst_QtCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QtHookFixture::registerOnce([] {
            registerValueClasses({valueClassEntry<QString>("QString"), valueClassEntry<QPoint>("QPoint")});
            qRegisterMetaType<Spot>();
            QtClass::wrapClass(&QObject::staticMetaObject);
            QtClass::wrapClass(&Meter::staticMetaObject);
        });
    }

    void calls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("warning");
        const QStringList none;
        QTest::newRow("void") << "reset" << none << "void" << QStringList{"reset"} << QString() << QByteArray();
        QTest::newRow("int") << "add" << QStringList{"int:2", "int:3"} << "int 5" << QStringList{"add 2 3"}
                             << QString() << QByteArray();
        QTest::newRow("float argument narrowed") << "widened" << QStringList{"double:16777217"}
                                                 << "double 16777216" << none << QString() << QByteArray();
        QTest::newRow("float result") << "half" << QStringList{"double:5"} << "double 2.5" << none << QString()
                                      << QByteArray();
        QTest::newRow("quint64 2^63") << "top" << none << "int64 -9223372036854775808" << none << QString()
                                      << QByteArray();
        QTest::newRow("quint32 bits") << "same" << QStringList{"int:-1"} << "int -1" << none << QString()
                                      << QByteArray();
        QTest::newRow("uint renamed") << "twice" << QStringList{"int:21"} << "int 42" << none << QString()
                                      << QByteArray();
        QTest::newRow("int widened for long") << "widen" << QStringList{"int:21"} << "int64 42" << none
                                              << QString() << QByteArray();
        QTest::newRow("short") << "next" << QStringList{"short:7"} << "short 8" << none << QString() << QByteArray();
        QTest::newRow("first byte of a text") << "initial" << QStringList{"text:xyz"} << "char x" << none
                                              << QString() << QByteArray();
        QTest::newRow("bool") << "flip" << QStringList{"bool:1"} << "bool false" << none << QString() << QByteArray();
        QTest::newRow("value class") << "greet" << QStringList{"QString:ann"} << "QString hello ann" << none
                                     << QString() << QByteArray();
        QTest::newRow("QObject*") << "plain" << none << "QObject" << none << QString() << QByteArray();
        QTest::newRow("subclass pointer") << "itself" << none << "Meter" << none << QString() << QByteArray();
        QTest::newRow("null pointer") << "none" << none << "<null Meter>" << none << QString() << QByteArray();
        QTest::newRow("enum result") << "mode" << none << "int 1" << none << QString() << QByteArray();
        QTest::newRow("enum argument") << "setMode" << QStringList{"int:1"} << "void" << QStringList{"mode 1"}
                                       << QString() << QByteArray();
        QTest::newRow("bool widened for int") << "takeInt" << QStringList{"bool:1"} << "void"
                                              << QStringList{"int 1"} << QString() << QByteArray();
        QTest::newRow("refused result") << "count" << none << "<empty>" << none
                                        << "Failed to call method Meter::count() via Qt Meta-Object System"
                                        << QByteArray("Unsupported return type int");
        QTest::newRow("long argument") << "takeInt" << QStringList{"long:4"} << "<empty>" << none
                                       << "Failed to call method Meter::takeInt(int) via Qt Meta-Object System"
                                       << QByteArray("Unsupported argument type");
        QTest::newRow("int64 for int") << "takeInt" << QStringList{"int64:4"} << "<empty>" << none
                                       << "Failed to call method Meter::takeInt(int) via Qt Meta-Object System"
                                       << QByteArray("Unsupported argument type");
        QTest::newRow("too few") << "add" << QStringList{"int:2"} << "<empty>" << none
                                 << "Failed to call method Meter::add(int,int): 1 arguments given, 2 expected"
                                 << QByteArray();
        QTest::newRow("too many") << "add" << QStringList{"int:1", "int:2", "int:3"} << "<empty>" << none
                                  << "Failed to call method Meter::add(int,int): 3 arguments given, 2 expected"
                                  << QByteArray();
        QStringList eleven;
        for (int i = 0; i < 11; ++i)
            eleven.append(QStringLiteral("int:%1").arg(i));
        QTest::newRow("over ten") << "many" << eleven << "<empty>" << none
                                  << "Failed to call method Meter::many(int,int,int,int,int,int,int,int,int,int,int):"
                                     " at most 10 arguments can be passed"
                                  << QByteArray();
    }

    void calls()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, given);
        QFETCH(QString, result);
        QFETCH(QStringList, calls);
        QFETCH(QString, error);
        QFETCH(QByteArray, warning);
        QtHookFixture fixture;
        Meter meter;
        const SharedPtr<Object> self = wrapAndRegisterQObject(&meter);
        const Method *m = method(self, name);
        QVERIFY(m);
        Inspector::self()->setError(QString());
        const SharedPtr<Object> answer = m->invoke(self, arguments(given));
        QCOMPARE(text(answer), result);
        QCOMPARE(meter.calls, calls);
        QCOMPARE(Inspector::self()->lastError(), error);
        const QByteArray log = fixture.takeLog();
        if (warning.isEmpty())
            QVERIFY2(!log.contains("Unsupported"), log.constData());
        else
            QVERIFY2(log.contains(warning), log.constData());
        // A method that returns nothing has no return type to miss.
        if (!warning.contains("return type"))
            QVERIFY2(!log.contains("Unsupported return type"), log.constData());
        if (name == QLatin1String("itself"))
            QCOMPARE(answer.data(), self.data());
    }

    void properties_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QByteArray>("warning");
        QTest::newRow("int") << "level" << "int:5" << true << "int 5" << QByteArray();
        QTest::newRow("text to QChar") << "mark" << "text:qrs" << true << "char q" << QByteArray();
        QTest::newRow("empty text to QChar") << "mark" << "text:" << true << "char " << QByteArray();
        QTest::newRow("text to QString") << "label" << "text:whole" << true << "QString whole" << QByteArray();
        QTest::newRow("no invalid write")
            << "label" << "int:7" << false << "QString kept"
            << QByteArray("Qt4Class::setProperty: Unsupported property QString Meter::label");
        QTest::newRow("flags read as int") << "align" << QString() << false << "int 34" << QByteArray();
        QTest::newRow("int to flags") << "align" << "int:1" << true << "int 1" << QByteArray();
        QTest::newRow("invalid read") << "blank" << QString() << false << "<empty>" << QByteArray();
        QTest::newRow("long") << "big" << "long:5000000000" << true << "long 5000000000" << QByteArray();
        QTest::newRow("short") << "small" << "short:9" << true << "short 9" << QByteArray();
        QTest::newRow("null QObject") << "buddy" << QString() << false << "<null QObject>" << QByteArray();
        QTest::newRow("value class") << "spot" << QString() << false << "QPoint 3,4" << QByteArray();
        QTest::newRow("value class missing") << "tint" << QString() << false << "<empty>"
                                             << QByteArray("Meter: Could not read property QColor tint");
    }

    void properties()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, written);
        QFETCH(QString, read);
        QFETCH(QByteArray, warning);
        QtHookFixture fixture;
        Meter meter;
        const SharedPtr<Object> self = wrapAndRegisterQObject(&meter);
        const Property *property = self->type()->property(name);
        QVERIFY(property);
        if (!value.isNull())
            QCOMPARE(property->set(self, argument(value)), written);
        QCOMPARE(text(property->get(self)), read);
        const QByteArray log = fixture.takeLog();
        if (warning.isEmpty())
            QVERIFY2(!log.contains("Unsupported") && !log.contains("Could not"), log.constData());
        else
            QVERIFY2(log.contains(warning), log.constData());
    }

    // A QObject property gives the object's own class.
    void objectProperty()
    {
        QtHookFixture fixture;
        Meter meter;
        Meter buddy;
        meter.m_buddy = &buddy;
        const SharedPtr<Object> self = wrapAndRegisterQObject(&meter);
        const SharedPtr<Object> read = self->type()->property(QStringLiteral("buddy"))->get(self);
        QCOMPARE(read->className(), QStringLiteral("Meter"));
        QCOMPARE(retrieveQObject(read), static_cast<QObject *>(&buddy));
    }

    void declarations_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }

    // A property the object model declares reports its writer's own result.
    void declarations()
    {
        QFETCH(bool, accepted);
        QtHookFixture fixture;
        Meter meter;
        const SharedPtr<Object> self = wrapAndRegisterQObject(&meter);
        const auto *cls = dynamic_cast<const Qt4Class *>(self->type());
        static bool s_accepted = false;
        s_accepted = accepted;
        const Argument type(Inspector::self()->type(Inspector::Int), ObjectAttribute::Value());
        auto *declaration = new PropertyDeclaration(
            cls, type, QStringLiteral("extra"),
            [](SharedPtr<Object>) { return Inspector::self()->createPrimitive(11); },
            [](SharedPtr<Object>, SharedPtr<Object>) { return s_accepted; }, false, false);
        const int index = cls->numProperties();
        const Property property(cls, declaration, index);
        QCOMPARE(cls->setProperty(index, self, argument(QStringLiteral("int:1")), &property), accepted);
        QCOMPARE(text(cls->getProperty(index, self, &property)), QStringLiteral("int 11"));
    }

    // A gadget is called and read through its value; a gadget result is a
    // new value of its class, and a gadget argument passes as itself.
    void gadgets()
    {
        QtHookFixture fixture;
        QtClass::wrapExistingMetaTypes();
        const auto *spotClass = dynamic_cast<const Qt4Class *>(Inspector::self()->type(QStringLiteral("Spot")));
        QVERIFY(spotClass);
        QCOMPARE(spotClass->gadgetMetaType(), QMetaType::fromType<Spot>().id());

        Meter meter;
        const SharedPtr<Object> self = wrapAndRegisterQObject(&meter);
        const SharedPtr<Object> spot = method(self, QStringLiteral("makeSpot"))->invoke(self, arguments({"int:4"}));
        QCOMPARE(spot->type(), spotClass);
        QVERIFY(spot->isAutoDelete());
        const Property *x = spotClass->property(QStringLiteral("x"));
        QCOMPARE(text(x->get(spot)), QStringLiteral("int 4"));
        QVERIFY(x->set(spot, argument(QStringLiteral("int:6"))));
        QCOMPARE(text(method(spot, QStringLiteral("doubled"))->invoke(spot, ObjectList())), QStringLiteral("int 12"));
        QCOMPARE(text(method(self, QStringLiteral("spotX"))->invoke(self, ObjectList{spot})), QStringLiteral("int 6"));

        // Another class's value is never read as the gadget.
        const SharedPtr<Object> point = valueClass<QPoint>("QPoint")->make(QPoint(1, 2));
        QVERIFY(!method(self, QStringLiteral("spotX"))->invoke(self, ObjectList{point}));
        QCOMPARE(Inspector::self()->lastError(),
                 QStringLiteral("Failed to call method Meter::spotX(Spot) via Qt Meta-Object System"));
    }

    // The runner calls a widget's slot by its number and reads the
    // property back; once the widget is gone the call fails by name.
    void throughTheRunner()
    {
        QtHookFixture fixture;
        QtClass::wrapClass(&QWidget::staticMetaObject);
        TestSupport::HookTestSeam seam;
        auto *widget = new QWidget;
        const SharedPtr<Object> wrapper = wrapAndRegisterQObject(widget);
        const int id = idOf(seam.hook()->objectToVariant(wrapper));
        const int setTitle = method(wrapper, QStringLiteral("setWindowTitle"))->id();
        const int title = wrapper->type()->property(QStringLiteral("windowTitle"))->index();
        const int text = idOf(replyOf(seam.call(QStringLiteral("createPrimitive"), {"char*", "Greeting"})));

        const QVariant called = replyOf(seam.call(QStringLiteral("invoke"), {id, setTitle, text}));
        QCOMPARE(seam.hook()->objectById(idOf(called))->className(), QStringLiteral("void"));
        QCOMPARE(widget->windowTitle(), QStringLiteral("Greeting"));
        const QVariant read = replyOf(seam.call(QStringLiteral("getProperty"), {id, title}));
        QCOMPARE(::text(seam.hook()->objectById(idOf(read))), QStringLiteral("QString Greeting"));

        delete widget;
        QCOMPARE(replyOf(seam.call(QStringLiteral("invoke"), {id, setTitle, text})), QVariant());
        QCOMPARE(Inspector::self()->lastError(),
                 QStringLiteral("Cannot invoke member function setWindowTitle() on null object reference"));
    }
};

QTEST_MAIN(tst_QtCalls)
#include "tst_qtcalls.moc"
