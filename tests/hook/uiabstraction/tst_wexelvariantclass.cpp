#include "fakenativeobject.h"
#include "inspector.h"
#include "method.h"
#include "wexelvariantclass.h"

#include <QtTest/QtTest>

using namespace Wexel;

namespace {
using Value = NativeObjectAccessInterface::Value;

const Class *primitive(Inspector::PrimitiveTypes type)
{
    return Inspector::self()->type(type);
}

const WexelVariantClass *variantClass()
{
    const WexelVariantClass *cls = wexelVariantClass();
    if (!cls)
        qFatal("no WexelVariant class");
    return cls;
}

// By the constructor's index, as the runner calls it.
SharedPtr<Object> made(int index, SharedPtr<Object> argument)
{
    return variantClass()->construct(index, ObjectList{argument}, variantClass()->constructor(index));
}

SharedPtr<Object> fromText(const char *text)
{
    return made(0, Inspector::self()->createPrimitive(text));
}

SharedPtr<Object> holding(NativeObjectAccessInterface *object)
{
    auto *value = new Value;
    value->type = NativeObjectAccessInterface::Object;
    value->objectValue = object;
    return variantClass()->wrapValue(value);
}

// The cast's string form, "<none>" for an empty handle.
QString cast(SharedPtr<Object> variant, Inspector::PrimitiveTypes type)
{
    const SharedPtr<Object> result = variantClass()->castTo(variant, primitive(type), false);
    return result ? result->toString() : QStringLiteral("<none>");
}

SharedPtr<Object> call(SharedPtr<Object> self, int index, const ObjectList &args)
{
    return variantClass()->method(index)->invoke(self, args);
}
}

class tst_WexelVariantClass : public QObject
{
    Q_OBJECT

private slots:
    void casts_data();
    void casts();
    void castTargets();
    void nonObjectRefusesProperties_data();
    void nonObjectRefusesProperties();
    void nestedProperties();
    void valueArgumentMustBeAVariant();
    void nestedObjectReleasedOnce();
};

void tst_WexelVariantClass::casts_data()
{
    QTest::addColumn<SharedPtr<Object>>("variant");
    QTest::addColumn<QString>("toInt");
    QTest::addColumn<QString>("toBool");
    QTest::addColumn<QString>("toString");

    Inspector *inspector = Inspector::self();
    QTest::newRow("text 42") << fromText("42") << "42" << "true" << "42";
    QTest::newRow("text 4x2") << fromText("4x2") << "-1" << "true" << "4x2";
    QTest::newRow("empty text") << fromText("") << "0" << "false" << "";
    QTest::newRow("int 0") << made(1, inspector->createPrimitive(0)) << "0" << "false"
                           << "0";
    QTest::newRow("int -7") << made(1, inspector->createPrimitive(-7)) << "-7"
                            << "true" << "-7";
    QTest::newRow("bool true") << made(2, inspector->createPrimitive(true)) << "1"
                               << "true" << "true";
    QTest::newRow("bool false") << made(2, inspector->createPrimitive(false)) << "0"
                                << "false" << "false";
    static FakeNativeAccess numbered;
    numbered.text = "17";
    QTest::newRow("object") << holding(&numbered) << "17" << "true" << "17";
    QTest::newRow("no object") << holding(nullptr) << "0" << "false" << "<Null object>";
}

void tst_WexelVariantClass::casts()
{
    QFETCH(SharedPtr<Object>, variant);
    QFETCH(QString, toInt);
    QFETCH(QString, toBool);
    QFETCH(QString, toString);

    QVERIFY(variant);
    QCOMPARE(variant->type(), static_cast<const Class *>(variantClass()));
    QCOMPARE(cast(variant, Inspector::Int), toInt);
    QCOMPARE(cast(variant, Inspector::Bool), toBool);
    QCOMPARE(cast(variant, Inspector::Char), toString);
    QCOMPARE(cast(variant, Inspector::Double), QStringLiteral("<none>"));
}

void tst_WexelVariantClass::castTargets()
{
    QVERIFY(variantClass()->canCastTo(primitive(Inspector::Int), false));
    QVERIFY(variantClass()->canCastTo(primitive(Inspector::Bool), false));
    QVERIFY(variantClass()->canCastTo(primitive(Inspector::Char), false));
    QVERIFY(!variantClass()->canCastTo(primitive(Inspector::Double), false));
    QVERIFY(!variantClass()->canCastTo(variantClass(), false));
}

void tst_WexelVariantClass::nonObjectRefusesProperties_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("error");

    const QString get = QStringLiteral("Cannot call property() function on non-object types");
    const QString set = QStringLiteral("Cannot call setProperty() function on non-object types");
    QTest::newRow("nativeProperty") << 0 << get;
    for (int form = 1; form <= 4; ++form)
        QTest::addRow("setNativeProperty %d", form) << form << set;
}

void tst_WexelVariantClass::nonObjectRefusesProperties()
{
    QFETCH(int, method);
    QFETCH(QString, error);

    Inspector *inspector = Inspector::self();
    const SharedPtr<Object> variant = fromText("abc");
    const SharedPtr<Object> second[] = {fromText("v"), inspector->createPrimitive("v"), inspector->createPrimitive(3),
                                        inspector->createPrimitive(true)};
    ObjectList args{inspector->createPrimitive("name")};
    if (method > 0)
        args.push_back(second[method - 1]);
    inspector->setError(QString());
    QVERIFY(!call(variant, method, args));
    QCOMPARE(inspector->lastError(), error);
}

void tst_WexelVariantClass::nestedProperties()
{
    Inspector *inspector = Inspector::self();
    FakeNativeAccess object;
    Value text;
    text.stringValue = IString("hello");
    object.properties.insert("greeting", text);
    Value empty;
    empty.type = NativeObjectAccessInterface::Object;
    object.properties.insert("nothing", empty);
    const SharedPtr<Object> variant = holding(&object);
    const SharedPtr<Object> name = inspector->createPrimitive("p");

    const SharedPtr<Object> greeting = call(variant, 0, ObjectList{inspector->createPrimitive("greeting")});
    QVERIFY(greeting && !greeting->isNull());
    QCOMPARE(cast(greeting, Inspector::Char), QStringLiteral("hello"));
    // A type-3 value without object never becomes a variant.
    const SharedPtr<Object> nothing = call(variant, 0, ObjectList{inspector->createPrimitive("nothing")});
    QVERIFY(nothing && nothing->isNull());

    QVERIFY(call(variant, 2, ObjectList{name, inspector->createPrimitive("t")}));
    QCOMPARE(QByteArray(object.properties.value("p").stringValue.utf8()), QByteArray("t"));
    QVERIFY(call(variant, 3, ObjectList{name, inspector->createPrimitive(12)}));
    QCOMPARE(object.properties.value("p").type, int(NativeObjectAccessInterface::Integer));
    QCOMPARE(object.properties.value("p").intValue, 12);
    QVERIFY(call(variant, 4, ObjectList{name, inspector->createPrimitive(true)}));
    QCOMPARE(object.properties.value("p").boolValue, true);
    QVERIFY(call(variant, 1, ObjectList{name, made(1, inspector->createPrimitive(5))}));
    QCOMPARE(object.properties.value("p").intValue, 5);

    object.acceptSet = false;
    inspector->setError(QString());
    QVERIFY(!call(variant, 3, ObjectList{name, inspector->createPrimitive(1)}));
    QCOMPARE(inspector->lastError(), QString());
}

void tst_WexelVariantClass::valueArgumentMustBeAVariant()
{
    Inspector *inspector = Inspector::self();
    FakeNativeAccess object;
    const SharedPtr<Object> variant = holding(&object);
    const SharedPtr<Object> name = inspector->createPrimitive("p");
    // Another class's data, and a variant without data, are never read as a value.
    QVERIFY(!call(variant, 1, ObjectList{name, inspector->createPrimitive(5)}));
    QVERIFY(!call(variant, 1, ObjectList{name, variantClass()->createNull()}));
    QVERIFY(!call(variant, 1, ObjectList{name, SharedPtr<Object>()}));
    QVERIFY(object.properties.isEmpty());
}

void tst_WexelVariantClass::nestedObjectReleasedOnce()
{
    FakeNativeAccess object;
    {
        const SharedPtr<Object> variant = holding(&object);
        const SharedPtr<Object> copy = variant;
        QCOMPARE(object.released, 0);
    }
    QCOMPARE(object.released, 1);
}

QTEST_GUILESS_MAIN(tst_WexelVariantClass)
#include "tst_wexelvariantclass.moc"
