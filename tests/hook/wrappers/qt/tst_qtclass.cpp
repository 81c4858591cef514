#include "enum.h"
#include "hooktestseam.h"
#include "metaobjectstandin.h"
#include "method.h"
#include "namespace.h"
#include "property.h"
#include "qt4class.h"
#include "qthookfixture.h"
#include "testclasses.h"
#include "valueclasses.h"

#include <QtCore/QLine>
#include <QtCore/private/qmetaobjectbuilder_p.h>
#include <QtWidgets/QWidget>

using namespace Wexel;
using namespace QtLayerTest;

class QQmlV4Function;
struct Opaque;
Q_DECLARE_OPAQUE_POINTER(QQmlV4Function *)
Q_DECLARE_OPAQUE_POINTER(Opaque *)

// One member per row of the member tests.
class Panel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel)
    Q_PROPERTY(QChar mark READ mark)
    Q_PROPERTY(QLine edge READ edge)
    Q_PROPERTY(Qt::Alignment alignment READ alignment)
    Q_PROPERTY(Mode mode READ mode)

public:
    enum Mode { Off, On };
    Q_ENUM(Mode)
    enum SideFlag { Left = 1, Right = 2 };
    Q_ENUM(SideFlag)
    enum Policy { Keep, Drop };
    Q_ENUM(Policy)

    int level() const { return 0; }
    void setLevel(int) {}
    QChar mark() const { return QLatin1Char('m'); }
    QLine edge() const { return QLine(); }
    Qt::Alignment alignment() const { return Qt::AlignLeft; }
    Mode mode() const { return On; }

    Q_INVOKABLE void script(QQmlV4Function *) {}
    Q_INVOKABLE void opaque(Opaque *) {}

public Q_SLOTS:
    void shown() {}

protected Q_SLOTS:
    void hidden() {}
};

class Echo : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void echoOnly() {}
};

class Preset : public QObject
{
    Q_OBJECT
};

class Middle : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void middle() {}
};

class Deep : public Middle
{
    Q_OBJECT
};

class Twin : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value READ value)
public:
    int value() const { return 1; }
public Q_SLOTS:
    void ping() {}
};

struct Loose
{
    Q_GADGET
public:
    enum Kind { First, Second };
    Q_ENUM(Kind)
    Q_PROPERTY(int n MEMBER n)
    int n = 0;
};

namespace {
const Class *classNamed(const char *name)
{
    return Inspector::self()->type(QString::fromLatin1(name));
}

const Qt4Class *qtClass(const QMetaObject *metaObject)
{
    return dynamic_cast<const Qt4Class *>(QtClass::wrapClass(metaObject));
}

QStringList methodNames(const Class *cls)
{
    QStringList names;
    for (int i = cls->superClassOffset(Class::MethodOffset); i < cls->numMethods(); ++i)
        names.append(cls->method(i)->name());
    return names;
}

// Kept for the process: classes keep pointers into their meta-objects.
const QMetaObject *built(QMetaObjectBuilder &builder)
{
    return builder.toMetaObject();
}
}

class tst_QtClass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QtHookFixture::registerOnce([] {
            registerValueClasses({valueClassEntry<QString>("QString"), valueClassEntry<QList<int>>("QList<int>"),
                                  valueClassEntry<QVariantList>("QList<QVariant>")});
            QtClass::wrapClass(&QObject::staticMetaObject);
            QtClass::wrapClass(&QWidget::staticMetaObject);
            QtClass::wrapClass(&Qt::staticMetaObject);
        });
    }

    // One class per name: the second call and a class registered first win.
    void oneClassPerName()
    {
        QtHookFixture fixture;
        const Class *first = QtClass::wrapClass(&Panel::staticMetaObject);
        QVERIFY(dynamic_cast<const Qt4Class *>(first));
        QCOMPARE(QtClass::wrapClass(&Panel::staticMetaObject), first);
        QCOMPARE(first->className(), QStringLiteral("Panel"));
        QCOMPARE(first->super(), classNamed("QObject"));
        QCOMPARE(Qt4Class::qObjectType, classNamed("QObject"));

        const Class *preset = new TestModel::TestClass("Preset");
        QCOMPARE(QtClass::wrapClass(&Preset::staticMetaObject), preset);
    }

    // Superclasses that would hide the class's real base are skipped.
    void skippedSuperclasses()
    {
        QtHookFixture fixture;
        QMetaObjectBuilder sameName;
        sameName.setClassName("Echo");
        sameName.setSuperClass(&Echo::staticMetaObject);
        const Class *echo = QtClass::wrapClass(built(sameName));
        QCOMPARE(echo->super(), classNamed("QObject"));
        QVERIFY(!methodNames(echo).contains(QStringLiteral("echoOnly")));
        QVERIFY(echo->methods(QStringLiteral("echoOnly")).empty());

        QMetaObjectBuilder extension;
        extension.setClassName("Ext");
        extension.setSuperClass(&QObject::staticMetaObject);
        extension.addClassInfo("QML.Extended", "Ext");
        qRegisterMetaType<Echo *>("Ext*");
        QMetaObjectBuilder host;
        host.setClassName("Host");
        host.setSuperClass(built(extension));
        QCOMPARE(QtClass::wrapClass(built(host))->super(), classNamed("QObject"));

        const QByteArray log = fixture.takeLog();
        QVERIFY2(log.contains("Echo: Skipping Qt superclass with identical name"), log.constData());
        QVERIFY2(log.contains("Host: Skipping ambiguous Qt superclass Ext of QML extension"), log.constData());
    }

    // A gadget Qt cannot make offers its enums only, and says so once.
    void unregisteredGadget()
    {
        QtHookFixture fixture;
        const Class *loose = QtClass::wrapClass(&Loose::staticMetaObject);
        QCOMPARE(QtClass::wrapClass(&Loose::staticMetaObject), loose);
        QCOMPARE(loose->numMethods(), 0);
        QCOMPARE(loose->numProperties(), 0);
        QCOMPARE(loose->numEnums(), 1);
        QCOMPARE(loose->enumerator(0)->name(), QStringLiteral("Kind"));
        QCOMPARE(loose->enumerator(0)->key(1), QStringLiteral("Second"));
        const QByteArray log = fixture.takeLog();
        const QByteArray warning = "Loose: Type has a QMetaObject but is not based on QObject and not known to "
                                   "QMetaType. Missing qRegisterMetaType() call for Q_GADGET?";
        QCOMPARE(log.count(warning), 1);
    }

    void typeNames_data()
    {
        QTest::addColumn<QByteArray>("typeName");
        QTest::addColumn<bool>("voidRule");
        QTest::addColumn<QString>("className");
        QTest::addColumn<unsigned>("attribute");
        QTest::newRow("unsigned int") << QByteArray("unsigned int") << false << "int" << 0u;
        QTest::newRow("unsigned") << QByteArray("unsigned") << false << "int" << 0u;
        QTest::newRow("long long") << QByteArray("long long") << false << "int" << 0u;
        QTest::newRow("const QString &") << QByteArray("const QString &") << false << "QString" << 0u;
        QTest::newRow("QWidget*") << QByteArray("QWidget*") << false << "QWidget" << 2u;
        QTest::newRow("QList<int>") << QByteArray("QList<int>") << false << "QList<int>" << 0u;
        QTest::newRow("stray >") << QByteArray("QList<int>>") << false << "QList<int>" << 0u;
        QTest::newRow("QVariantList") << QByteArray("QVariantList") << false << "QList<QVariant>" << 0u;
        QTest::newRow("Qt::Alignment") << QByteArray("Qt::Alignment") << false << "int" << 0u;
        QTest::newRow("own enum") << QByteArray("Mode") << false << "int" << 0u;
        QTest::newRow("qreal") << QByteArray("qreal") << false << "double" << 0u;
        QTest::newRow("quint8") << QByteArray("quint8") << false << "char" << 0u;
        QTest::newRow("ushort") << QByteArray("ushort") << false << "short" << 0u;
        QTest::newRow("qulonglong") << QByteArray("qulonglong") << false << "int64" << 0u;
        QTest::newRow("empty, void rule") << QByteArray() << true << "void" << 0u;
        QTest::newRow("unknown") << QByteArray("Nowhere") << false << QString() << 0u;
    }

    void typeNames()
    {
        QFETCH(QByteArray, typeName);
        QFETCH(bool, voidRule);
        QFETCH(QString, className);
        QFETCH(unsigned, attribute);
        QtHookFixture fixture;
        unsigned found = 99;
        const Class *cls = qtClass(&Panel::staticMetaObject)->guessType(typeName, &found, voidRule);
        QCOMPARE(cls ? cls->className() : QString(), className);
        QCOMPARE(found, attribute);
        const QByteArray log = fixture.takeLog();
        QCOMPARE(log.contains("Panel: Mismatched '>' detected in type name QList<int>>"), typeName.endsWith(">>"));
    }

    void enumNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("enumName");
        QTest::newRow("by Flag") << "Panel::Side" << "SideFlag";
        QTest::newRow("plural") << "Panel::Modes" << "Mode";
        QTest::newRow("plural in ies") << "Panel::Policies" << "Policy";
        QTest::newRow("flags of Qt") << "Qt::Alignment" << "Alignment";
        QTest::newRow("own") << "Mode" << "Mode";
        QTest::newRow("no scope class") << "Nowhere::Thing" << QString();
        QTest::newRow("no such enum") << "Panel::Colour" << QString();
    }

    void enumNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, enumName);
        QtHookFixture fixture;
        const Enum *found = qtClass(&Panel::staticMetaObject)->guessEnumerator(name);
        QCOMPARE(found ? found->name() : QString(), enumName);
    }

    void members_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("className");
        QTest::addColumn<unsigned>("attribute");
        QTest::addColumn<unsigned>("flags");
        QTest::newRow("readable and writable") << "level" << "int" << 0u << 3u;
        QTest::newRow("QChar as a text") << "mark" << "char" << 2u << 1u;
        QTest::newRow("type without a class") << "edge" << QString() << 0u << 0u;
        QTest::newRow("registered flags") << "alignment" << "int" << 0u << 1u;
        QTest::newRow("registered enum") << "mode" << "int" << 0u << 1u;
    }

    void members()
    {
        QFETCH(QString, property);
        QFETCH(QString, className);
        QFETCH(unsigned, attribute);
        QFETCH(unsigned, flags);
        QtHookFixture fixture;
        const Class *panel = QtClass::wrapClass(&Panel::staticMetaObject);
        const Property *found = panel->property(property);
        QCOMPARE(found ? found->type().type()->className() : QString(), className);
        if (!found)
            return;
        QCOMPARE(found->type().attribute().flags(), attribute);
        QCOMPARE(found->flags(), flags);
    }

    // Qt keeps write-only properties; scripts could never read them.
    void writeOnlyProperty()
    {
        QtHookFixture fixture;
        QMetaObjectBuilder builder;
        builder.setClassName("Latch");
        builder.setSuperClass(&QObject::staticMetaObject);
        builder.addProperty("secret", "int").setReadable(false);
        builder.addProperty("shown", "int");
        const Class *latch = QtClass::wrapClass(built(builder));
        QVERIFY(!latch->property(QStringLiteral("secret")));
        QVERIFY(latch->property(QStringLiteral("shown")));
    }

    // Public methods only, and none a QML engine alone can call; a
    // parameter of an unknown type stays, as "undefined".
    void methods()
    {
        QtHookFixture fixture;
        const Class *panel = QtClass::wrapClass(&Panel::staticMetaObject);
        const QStringList names = methodNames(panel);
        QVERIFY(names.contains(QStringLiteral("shown")));
        QVERIFY(!names.contains(QStringLiteral("hidden")));
        QVERIFY(!names.contains(QStringLiteral("script")));
        const MethodList opaque = panel->methods(QStringLiteral("opaque"));
        QCOMPARE(int(opaque.size()), 1);
        const Method *method = opaque.front();
        QCOMPARE(method->signature().first().type(), Inspector::self()->type(Inspector::Undefined));
        QCOMPARE(method->returnType().type(), Inspector::self()->type(Inspector::Void));
        QCOMPARE(panel->enumerator(QStringLiteral("Mode"))->value(QStringLiteral("On"), nullptr), 1);
        // Inherited members keep their numbers in the subclass.
        const Method *deleteLater = panel->methods(QStringLiteral("deleteLater")).front();
        QCOMPARE(deleteLater->owner(), classNamed("QObject"));
        QVERIFY(deleteLater->id() < panel->superClassOffset(Class::MethodOffset));
    }

    void layoutMismatch_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QByteArray>("returnType");
        QTest::addColumn<bool>("method");
        QTest::addColumn<QByteArray>("warning");
        QTest::newRow("method name") << QByteArray("pong()") << QByteArray("void") << true
                                     << QByteArray("Twin: Method name 'pong' does not match expected name 'ping'.");
        QTest::newRow("return type")
            << QByteArray("ping()") << QByteArray("int") << true
            << QByteArray("Twin: Return type 'int' of method 'ping' does not match expected type 'void'.");
        QTest::newRow("property name")
            << QByteArray("pong()") << QByteArray("void") << false
            << QByteArray("Twin: Property name 'other' does not match expected name 'value'.");
    }

    // An object whose meta-object no longer matches the declarations is
    // not called.
    void layoutMismatch()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QByteArray, returnType);
        QFETCH(bool, method);
        QFETCH(QByteArray, warning);
        QtHookFixture fixture;
        const Class *twin = QtClass::wrapClass(&Twin::staticMetaObject);
        QMetaObjectBuilder other;
        other.setClassName("Twin");
        other.setSuperClass(&QObject::staticMetaObject);
        other.addSlot(slot).setReturnType(returnType);
        other.addProperty("other", "int");
        // Another layout under the same class name, as a later-loaded plug-in's.
        MetaObjectStandIn impostor(built(other));
        const SharedPtr<Object> wrapper = twin->wrap(&impostor, ObjectAttribute::Pointer());
        if (method)
            QVERIFY(!twin->methods(QStringLiteral("ping")).front()->invoke(wrapper, ObjectList()));
        else
            QVERIFY(!twin->property(QStringLiteral("value"))->get(wrapper));
        const QByteArray log = fixture.takeLog();
        QVERIFY2(log.contains(warning), log.constData());
    }

    // Classes made while one class is built reach the runner in one push.
    void onePushPerClassTree()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        seam.call(QStringLiteral("allClasses"));
        seam.clearMessages();
        QtClass::wrapClass(&Deep::staticMetaObject);
        QCOMPARE(seam.messagesNamed(QStringLiteral("registerClasses")).size(), 1);
        QCOMPARE(classNamed("Deep")->super(), classNamed("Middle"));
    }
};

QTEST_MAIN(tst_QtClass)
#include "tst_qtclass.moc"
