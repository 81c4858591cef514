#include "fakeguiobject.h"
#include "datetime.h"
#include "fakenativeobject.h"
#include "guiobjectclass.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "method.h"
#include "namespace.h"
#include "nativeobject.h"
#include "property.h"
#include "wexelvariantclass.h"
#include "wrapperlogfile.h"

#include <QtTest/QtTest>

using namespace Wexel;

namespace {
const Class *primitive(Inspector::PrimitiveTypes type)
{
    return Inspector::self()->type(type);
}

Namespace *global()
{
    return Inspector::self()->globalNamespace();
}

// The classes every test wraps below: "GUIObject" and a member-less base
// the way the Qt layer makes its own.
const Class *baseClass()
{
    static const Class *base = [] {
        new GUIObjectBaseClass(global());
        return new GUIObjectClass(GUIObjectPtr(), "TestGUIBase", global(), nullptr, nullptr);
    }();
    return base;
}

SharedPtr<Object> wrap(GUIObject *object)
{
    return GUIObjectClass::wrapGUIObject(GUIObjectPtr(object), baseClass(), nullptr);
}

SharedPtr<Object> call(SharedPtr<Object> self, int index, const ObjectList &args = ObjectList())
{
    const Method *m = self->type()->method(index);
    return m ? m->invoke(self, args) : SharedPtr<Object>();
}

SharedPtr<Object> read(SharedPtr<Object> self, const char *name)
{
    const Property *p = self->type()->property(QString::fromLatin1(name));
    return p ? p->get(self) : SharedPtr<Object>();
}

SharedPtr<Object> text(const char *value)
{
    return Inspector::self()->createPrimitive(value);
}

// A native object that counts its releases.
struct CountedNative : NativeObject
{
    explicit CountedNative(int *released) : NativeObject(NativeObjectType::primitiveInt()), m_released(released) {}
    int32_t asInteger() const override { return 42; }
    void deref() override
    {
        ++*m_released;
        delete this;
    }
    int *m_released;
};

struct FakeNativeObject : NativeObjectAccessInterface2
{
    int released = 0;
    bool has = true;
    NativeObject *nativeObject() override { return has ? new CountedNative(&released) : nullptr; }
};

using MethodItem = FakeGUIObject<FakeMethods, FakeNativeAccess>;
using PropertyItem = FakeGUIObject<FakeProperties, FakeSplitter, FakeNativeObject>;
} // namespace

class tst_GUIObjectClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WrapperLogFile::install();
        QVERIFY(baseClass());
        wexelVariantClass();
    }

    void identifiers_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("identifier");
        QTest::newRow("blank and dash") << QByteArray("My Item-2") << QByteArray("My_Item_2");
        QTest::newRow("two-byte character") << QByteArray("\xc3\xa9") << QByteArray("__");
        QTest::newRow("leading digit stays") << QByteArray("9lives") << QByteArray("9lives");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void identifiers()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, identifier);
        QCOMPARE(normalizedIdentifier(type.constData()), identifier);
    }

    void interfaceStrings_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<int>("integer");
        QTest::newRow("yes") << QByteArray("yes") << true << 0;
        QTest::newRow("1") << QByteArray("1") << true << 1;
        QTest::newRow("FALSE and a blank") << QByteArray("FALSE ") << true << 0;
        QTest::newRow("empty") << QByteArray("") << false << 0;
        QTest::newRow("0") << QByteArray("0") << false << 0;
        QTest::newRow("False") << QByteArray("False") << false << 0;
        QTest::newRow("12abc") << QByteArray("12abc") << true << 12;
        QTest::newRow("-7") << QByteArray("-7") << true << -7;
    }

    void interfaceStrings()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, boolean);
        QFETCH(int, integer);
        const IString s(text.constData());
        QCOMPARE(s.toBool(), boolean);
        QCOMPARE(s.toInt(), integer);
        QCOMPARE(IString::fromInt(integer).toInt(), integer);
        QCOMPARE(QByteArray(IString::fromBool(boolean).utf8()), boolean ? QByteArray("true") : QByteArray("false"));
    }

    // Shared by namespace and name; the first object decides the members.
    void classesAreShared()
    {
        auto *first = new MethodItem("My Item-2");
        first->addMethod("one", MethodInterface::Text, {});
        const SharedPtr<Object> a = wrap(first);
        QVERIFY(a);
        QCOMPARE(a->className(), QStringLiteral("My_Item_2"));
        QCOMPARE(global()->getClass(QStringLiteral("My_Item_2")), a->type());
        QCOMPARE(a->type()->super(), baseClass());
        QCOMPARE(a->type()->numMethods(), 1 + 5);

        auto *second = new MethodItem("My Item-2");
        second->addMethod("one", MethodInterface::Text, {});
        second->addMethod("two", MethodInterface::Text, {});
        const SharedPtr<Object> b = wrap(second);
        QCOMPARE(b->type(), a->type());
        QCOMPARE(b->type()->numMethods(), 1 + 5);
        QVERIFY(!GUIObjectClass::wrapGUIObject(GUIObjectPtr(), baseClass(), nullptr));
    }

    void superClasses_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("super");
        QTest::newRow("QtGUIObject") << QByteArray("QtGUIObject") << QString();
        QTest::newRow("any other") << QByteArray("Panel") << QStringLiteral("GUIObject");
    }

    void superClasses()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, super);
        auto *ns = new Namespace(global(), QString::fromLatin1("supers_" + name));
        const auto *cls = new GUIObjectClass(GUIObjectPtr(), name, ns, nullptr, nullptr);
        QCOMPARE(cls->super() ? cls->super()->className() : QString(), super);
        QCOMPARE(cls->numMethods(), 0);
        QCOMPARE(cls->numProperties(), 0);
        const Class *base = Inspector::self()->type(QStringLiteral("GUIObject"));
        QVERIFY(base && !base->super());
    }

    // A namespace the object or its extension names is made and announced.
    void namespaces_data()
    {
        QTest::addColumn<QByteArray>("asked");
        QTest::addColumn<QByteArray>("extensionNamespace");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty answer, extension's name") << QByteArray() << QByteArray() << QStringLiteral("Ext");
        QTest::newRow("extension's namespace") << QByteArray() << QByteArray("ExtSpace") << QStringLiteral("ExtSpace");
        QTest::newRow("object's own") << QByteArray("Own") << QByteArray("ExtOther") << QStringLiteral("Own");
    }

    void namespaces()
    {
        QFETCH(QByteArray, asked);
        QFETCH(QByteArray, extensionNamespace);
        QFETCH(QString, expected);
        TestSupport::HookTestSeam seam;
        seam.call(QStringLiteral("allClasses"));
        seam.clearMessages();

        static Extension extension;
        extension.setName("Ext");
        extension.setNamespace(extensionNamespace.toStdString());
        auto *item = new FakeGUIObject<FakeNamespace>("Spaced", &extension);
        item->name = asked;
        const SharedPtr<Object> wrapped = wrap(item);
        QVERIFY(wrapped);
        QCOMPARE(wrapped->type()->nameSpace()->name(), expected);
        QCOMPARE(wrapped->type()->nameSpace()->parent(), global());
        QCOMPARE(seam.messagesNamed(QStringLiteral("registerNamespace")).size(), 1);
        QCOMPARE(seam.messagesNamed(QStringLiteral("registerClasses")).size(), 1);
    }

    // Extension methods first, then the five native-property methods.
    void methods()
    {
        auto *item = new MethodItem("Caller");
        item->addMethod("name", MethodInterface::Text, {MethodInterface::Text, MethodInterface::Integer});
        item->addMethod("count", MethodInterface::Integer, {MethodInterface::Boolean});
        item->addMethod("next", MethodInterface::Object, {});
        static_cast<FakeNativeAccess *>(item)->properties.insert("colour", {});
        const SharedPtr<Object> self = wrap(item);
        const Class *cls = self->type();
        QCOMPARE(cls->numMethods(), 8);
        QCOMPARE(cls->method(0)->name(), QStringLiteral("name"));
        QCOMPARE(cls->method(3)->name(), QStringLiteral("nativeProperty"));
        QCOMPARE(cls->method(3)->returnType().type(), static_cast<const Class *>(wexelVariantClass()));
        QCOMPARE(cls->method(6)->signature().size(), 2);

        item->answer.text = "answer";
        const SharedPtr<Object> answered
            = call(self, 0, ObjectList{text("hi"), Inspector::self()->createPrimitive(7)});
        QCOMPARE(answered->toString(), QStringLiteral("answer"));
        item->answer.integer = -3;
        QCOMPARE(call(self, 1, ObjectList{Inspector::self()->createPrimitive(true)})->toInteger(), -3);
        QCOMPARE(item->calls, QStringList({"name(hi, 7)", "count(true)"}));

        // No object given back: a null object of the super class.
        const SharedPtr<Object> none = call(self, 2);
        QVERIFY(none && none->isNull());
        QCOMPARE(none->type(), baseClass());

        auto &native = static_cast<FakeNativeAccess &>(*item);
        native.properties["colour"].stringValue = IString("red");
        const SharedPtr<Object> variant = call(self, 3, ObjectList{text("colour")});
        QCOMPARE(variant->type(), static_cast<const Class *>(wexelVariantClass()));
        QCOMPARE(variant->castTo(primitive(Inspector::Char))->toString(), QStringLiteral("red"));
        QCOMPARE(call(self, 5, ObjectList{text("colour"), text("blue")})->type(), primitive(Inspector::Void));
        QCOMPARE(QByteArray(native.properties.value("colour").stringValue.utf8()), QByteArray("blue"));
        native.acceptSet = false;
        QVERIFY(!call(self, 6, ObjectList{text("colour"), Inspector::self()->createPrimitive(3)}));
    }

    // A parameter of a kind the interface does not know takes any value and
    // reaches the extension as an empty text.
    void unknownParameterKind()
    {
        auto *item = new FakeGUIObject<FakeMethods>("OddCaller");
        item->addMethod("odd", MethodInterface::Text, {7, MethodInterface::Integer});
        const SharedPtr<Object> self = wrap(item);
        QVERIFY(call(self, 0, ObjectList{text("ignored"), Inspector::self()->createPrimitive(4)}));
        QCOMPARE(item->calls, QStringList{"odd(, 4)"});
        // A known kind still wants its own class.
        QVERIFY(!call(self, 0, ObjectList{text("ignored"), text("4")}));
        QCOMPARE(item->calls.size(), 1);
    }

    // A value argument is read as a variant's value only when it is one.
    void variantArgumentChecked_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("text") << 0;
        QTest::newRow("null variant") << 1;
    }

    void variantArgumentChecked()
    {
        QFETCH(int, kind);
        auto *item = new MethodItem("VariantTaker");
        const SharedPtr<Object> self = wrap(item);
        const SharedPtr<Object> value = kind == 0 ? text("x") : wexelVariantClass()->createNull();
        Inspector::self()->setError(QString());
        QVERIFY(!call(self, 1, ObjectList{text("p"), value}));
        QCOMPARE(Inspector::self()->lastError(),
                 QStringLiteral("Cannot call setNativeProperty(): argument 1 is of another class"));
        QVERIFY(static_cast<FakeNativeAccess *>(item)->properties.isEmpty());
    }

    void properties_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("expected");
        QTest::newRow("boolean TRUE") << 2 << QByteArray("TRUE") << QStringLiteral("bool") << QStringLiteral("true");
        QTest::newRow("integer -7") << 1 << QByteArray("-7") << QStringLiteral("int") << QStringLiteral("-7");
        QTest::newRow("text") << 0 << QByteArray("Hello") << QStringLiteral("char") << QStringLiteral("Hello");
        QTest::newRow("date and time") << 3 << QByteArray("2024/02/29 13:05:09") << QStringLiteral("DateTime")
                                       << QStringLiteral("2024/02/29 13:05:09");
        QTest::newRow("undefined") << 0 << QByteArray("__wexel__undefined__property__value__")
                                   << QStringLiteral("char") << QString();
    }

    void properties()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, value);
        QFETCH(QString, className);
        QFETCH(QString, expected);
        // One class per row: a class keeps its first object's properties.
        static QList<QByteArray> types;
        types << "Props" + QByteArray::number(types.size());
        auto *item = new PropertyItem(types.last().constData());
        item->addProperty(kind, "value", value.constData());
        const SharedPtr<Object> self = wrap(item);
        // type, value, nativeObject, position, orientation
        QCOMPARE(self->type()->numProperties(), 5);
        QCOMPARE(read(self, "type")->toString(), QString::fromLatin1(item->type()));
        const SharedPtr<Object> got = read(self, "value");
        QVERIFY(got);
        QCOMPARE(got->className(), className);
        if (expected.isNull())
            QVERIFY(got->isNull());
        else if (className == QLatin1String("DateTime"))
            QCOMPARE(static_cast<const DateTime *>(got->data())->toString(), expected);
        else
            QCOMPARE(got->toString(), expected);
    }

    void splitter_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << QStringLiteral("horizontal");
        QTest::newRow("2") << 2 << QStringLiteral("vertical");
        QTest::newRow("7") << 7 << QStringLiteral("vertical");
    }

    void splitter()
    {
        QFETCH(int, orientation);
        QFETCH(QString, text);
        auto *item = new PropertyItem("SplitterItem");
        item->at = 12;
        item->direction = orientation;
        const SharedPtr<Object> self = wrap(item);
        QCOMPARE(read(self, "position")->toInteger(), 12);
        QCOMPARE(read(self, "orientation")->toString(), text);
    }

    // Handed over to the script object, which releases it once.
    void nativeObject()
    {
        auto *item = new PropertyItem("NativeHolder");
        const SharedPtr<Object> self = wrap(item);
        QCOMPARE(read(self, "nativeObject")->toInteger(), 42);
        QCOMPARE(item->released, 1);
        item->has = false;
        const SharedPtr<Object> none = read(self, "nativeObject");
        QVERIFY(none && none->isNull());
        QCOMPARE(none->type(), primitive(Inspector::Undefined));
    }

    // A later object of the class may lack what the first one offered.
    void cachedClassServesLaterObjects()
    {
        auto *first = new FakeGUIObject<FakeMethods, FakeNativeAccess, FakeSplitter>("Cached");
        first->addMethod("go", MethodInterface::Boolean, {MethodInterface::Integer});
        const SharedPtr<Object> a = wrap(first);
        QCOMPARE(a->type()->numMethods(), 6);

        auto *fewer = new FakeGUIObject<FakeMethods>("Cached");
        const SharedPtr<Object> b = wrap(fewer);
        QCOMPARE(b->type(), a->type());
        Inspector::self()->setError(QString());
        QVERIFY(!call(b, 0, ObjectList{Inspector::self()->createPrimitive(1)}));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Cached: object does not offer method go"));
        QVERIFY(fewer->calls.isEmpty());

        // Same count, other argument types: refused as well.
        fewer->addMethod("go", MethodInterface::Boolean, {MethodInterface::Text});
        QVERIFY(!call(b, 0, ObjectList{Inspector::self()->createPrimitive(1)}));
        QVERIFY(fewer->calls.isEmpty());

        QVERIFY(!call(b, 1, ObjectList{text("p")}));
        QCOMPARE(read(b, "orientation")->toString(), QString());
        QCOMPARE(read(b, "position")->toInteger(), 0);
    }

    // A class of the name that is no GUI-object class is never reused.
    void takenName()
    {
        new Class("TakenName", global(), true);
        WrapperLogFile::take();
        const SharedPtr<Object> a = wrap(new FakeGUIObject<>("TakenName"));
        const SharedPtr<Object> b = wrap(new FakeGUIObject<>("TakenName"));
        QCOMPARE(a->type(), baseClass());
        QCOMPARE(b->type(), baseClass());
        const QStringList lines = WrapperLogFile::take();
        QCOMPARE(lines.filter(QStringLiteral("TakenName: extension type name is taken by another class")).size(), 1);
    }

    // Each script object holds one reference; the last one frees the object.
    void references()
    {
        const int before = fakeObjectsDestroyed();
        {
            GUIObjectPtr held(new FakeGUIObject<>("Counted"));
            SharedPtr<Object> one = wrap(held.object());
            SharedPtr<Object> two = wrap(held.object());
            QCOMPARE(GUIObjectClass::unwrapGUIObject(one).object(), held.object());
            one = SharedPtr<Object>();
            two = SharedPtr<Object>();
            QCOMPARE(fakeObjectsDestroyed(), before);
        }
        QCOMPARE(fakeObjectsDestroyed(), before + 1);
    }
};

QTEST_GUILESS_MAIN(tst_GUIObjectClass)
#include "tst_guiobjectclass.moc"
