#include "testclasses.h"
#include "userdata.h"

#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include <stdexcept>

using namespace Wexel;
using namespace TestModel;

namespace {
struct DeathWatch : UserData
{
    explicit DeathWatch(bool *flag) : flag(flag) {}
    ~DeathWatch() override { *flag = true; }
    bool *flag;
};

// A class converting itself to the string primitive.
class TextClass : public TestClass
{
public:
    TextClass() : TestClass("ObjText") {}
    bool canConvertToInternal(const Class *target, bool, bool) const override
    {
        return target == Inspector::self()->type(Inspector::Char);
    }
    SharedPtr<Object> convertToInternal(SharedPtr<Object>, const Class *, bool) const override
    {
        return Inspector::self()->createPrimitive("via the class");
    }
};

// One readable property whose value is of the class itself.
class SelfPropertyClass : public TestClass
{
public:
    SelfPropertyClass() : TestClass("ObjSelfProp") { setNumProperties(1); }
    Property *createProperty(int index) const override
    {
        return new Property(this, Argument(this, 0, 0), "peer", Property::Readable, index);
    }
    SharedPtr<Object> getProperty(int, void *data, const Class *) const override
    {
        return wrap(data, ObjectAttribute::Value());
    }
};
}

class tst_Object : public QObject
{
    Q_OBJECT

private slots:
    void indicesStartAtOne()
    {
        TestClass plain("ObjIdx");
        int v = 0;
        SharedPtr<Object> first = plain.wrap(&v, ObjectAttribute::Value());
        SharedPtr<Object> second = plain.wrap(&v, ObjectAttribute::Value());
        QCOMPARE(first->index(), -1);
        QCOMPARE(first->generateIndex(), 1);
        QCOMPARE(second->generateIndex(), 2);
        QCOMPARE(first->generateIndex(), 1);
    }

    void handlesShareOneObject()
    {
        TestClass plain("ObjHandles");
        bool gone = false;
        SharedPtr<Object> a = plain.wrap(nullptr, ObjectAttribute::Value());
        a->setUserData(new DeathWatch(&gone));
        QCOMPARE(a->refCount(), 1);
        SharedPtr<Object> &same = a;
        a = same;
        QCOMPARE(a->refCount(), 1);
        {
            SharedPtr<Object> b = a;
            QCOMPARE(a->refCount(), 2);
        }
        QVERIFY(!gone);
        a = SharedPtr<Object>();
        QVERIFY(gone);
    }

    void castTo()
    {
        TestClass base("ObjCastBase");
        TestClass derived("ObjCastDerived", &base);
        TestClass stranger("ObjCastStranger");
        new FixedConversion("ObjCastBase", "as base");
        new FixedConversion("ObjCastDerived", "as derived");
        int v = 0;
        SharedPtr<Object> object = base.wrap(&v, ObjectAttribute::Value());
        QCOMPARE(object->toString(), QString("as base"));
        SharedPtr<Object> other = object;
        QCOMPARE(object->castTo(&derived).data(), object.data());
        // Every handle sees the new class, and the conversion is asked anew.
        QCOMPARE(other->type(), &derived);
        QCOMPARE(object->toString(), QString("as derived"));
        object->castTo(&stranger);
        QCOMPARE(object->type(), &derived);
        object->castTo(&base);
        QCOMPARE(object->type(), &base);

        SharedPtr<Object> number = Inspector::self()->createPrimitive(3L);
        number->castTo(Inspector::self()->type(Inspector::Int64));
        QCOMPARE(number->className(), QString("int64"));
        number->castTo(&base);
        QCOMPARE(number->className(), QString("int64"));
    }

    // A QObject goes down only to a class its meta-object names: a plain
    // QObject read as a timer would be read and written past its end.
    void qobjectDownOnlyToItsOwnClasses()
    {
        TestClass qobject("QObject");
        TestClass timer("QTimer", &qobject);
        TestClass thread("QThread", &qobject);
        QObject plain;
        QTimer real;
        SharedPtr<Object> object = qobject.wrap(&plain, ObjectAttribute::Pointer());
        object->castTo(&timer);
        QCOMPARE(object->type(), &qobject);
        SharedPtr<Object> found = qobject.wrap(&real, ObjectAttribute::Pointer());
        found->castTo(&thread);
        QCOMPARE(found->type(), &qobject);
        found->castTo(&timer);
        QCOMPARE(found->type(), &timer);
        found->castTo(&qobject);
        QCOMPARE(found->type(), &qobject);
    }

    // A primitive is retyped only to a class of the same native type; any
    // other retype would read and free its value as the wrong size.
    void castKeepsPrimitiveStorage_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("retyped");
        QTest::newRow("int to double") << int(Inspector::Int) << int(Inspector::Double) << false;
        QTest::newRow("int to long") << int(Inspector::Int) << int(Inspector::Long) << false;
        QTest::newRow("bool to int64") << int(Inspector::Bool) << int(Inspector::Int64) << false;
        QTest::newRow("double to short") << int(Inspector::Double) << int(Inspector::Short) << false;
        QTest::newRow("char to int") << int(Inspector::Char) << int(Inspector::Int) << false;
        QTest::newRow("long to int64") << int(Inspector::Long) << int(Inspector::Int64) << true;
        QTest::newRow("int64 to long") << int(Inspector::Int64) << int(Inspector::Long) << true;
    }

    void castKeepsPrimitiveStorage()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, retyped);
        Inspector *inspector = Inspector::self();
        SharedPtr<Object> value;
        switch (from) {
        case Inspector::Int: value = inspector->createPrimitive(7); break;
        case Inspector::Long: value = inspector->createPrimitive(7L); break;
        case Inspector::Int64: value = inspector->createPrimitive(7LL); break;
        case Inspector::Bool: value = inspector->createPrimitive(true); break;
        case Inspector::Double: value = inspector->createPrimitive(7.0); break;
        case Inspector::Char: value = inspector->createPrimitive("7"); break;
        }
        QVERIFY(value);
        const QString text = value->toString();
        const Class *original = value->type();
        const SharedPtr<Object> cast = value->castTo(inspector->type(to));
        QCOMPARE(cast.data(), value.data());
        QCOMPARE(value->type(), retyped ? inspector->type(to) : original);
        // Read and freed as what it holds (ASan sees any wrong size).
        QCOMPARE(value->toString(), text);
        value->fromString(QStringLiteral("1"));
        QCOMPARE(value->toInteger(), 1);
    }

    void conversions()
    {
        TestClass converted("ObjConverted");
        FixedConversion *delegate = new FixedConversion("ObjConverted", "text", ConversionDelegate::String);
        int v = 0;
        SharedPtr<Object> object = converted.wrap(&v, ObjectAttribute::Value());
        QCOMPARE(object->toString(), QString("text"));
        // Integer is not among the supported bits: no delegate, no class way.
        QCOMPARE(object->toInteger(), 0);
        object->fromInteger(5);
        QCOMPARE(delegate->lastInteger, 0);
        QCOMPARE(converted.createNull()->toString(), QString("<null>"));

        TextClass text;
        QCOMPARE(text.wrap(&v, ObjectAttribute::Value())->toString(), QString("via the class"));
        TestClass plain("ObjPlain");
        QCOMPARE(plain.wrap(&v, ObjectAttribute::Value())->toString(), QString());
    }

    void withoutDelegates()
    {
        TestClass plain("ObjBare");
        int v = 0;
        SharedPtr<Object> object = plain.wrap(&v, ObjectAttribute::Value());
        QCOMPARE(object->name(), QString("unnamed"));
        QCOMPARE(object->qualifiedName(), QString("unnamed"));
        QCOMPARE(object->numChildren(), 0);
        QVERIFY(!object->child(0));
        QVERIFY(!object->childByName("x"));
        QVERIFY(!object->parent());
        QCOMPARE(object->wrapperType(), 0);
        QCOMPARE(plain.createNull()->toDebugString(), QString("0 : ObjBare"));
        QCOMPARE(object->toDebugString(), QString("{  } : ObjBare"));
    }

    void toolkitTypesUseTheObjectHierarchy()
    {
        TestClass widget("ObjToolkitWidget");
        ListHierarchy *tree = new ListHierarchy("QObject");
        int v = 0;
        SharedPtr<Object> object = widget.wrap(&v, ObjectAttribute::Value());
        tree->names.insert(&v, "button");
        QCOMPARE(object->name(), QString("unnamed"));
        wexel_register_qobject_type("ObjToolkitWidget");
        QCOMPARE(object->name(), QString("button"));
    }

    void debugStringShowsOwnClassValuesPlainly()
    {
        SelfPropertyClass cls;
        new FixedConversion("ObjSelfProp", "five");
        int v = 5;
        QCOMPARE(cls.wrap(&v, ObjectAttribute::Value())->toDebugString(),
                 QString("{ peer = five : ObjSelfProp } : ObjSelfProp"));
    }

    void referenceAndDereference()
    {
        TestClass plain("ObjRef");
        int v = 0;
        SharedPtr<Object> value = plain.wrap(&v, ObjectAttribute::Value());
        QCOMPARE(value->dereference().data(), value.data());
        SharedPtr<Object> pointer = value->reference();
        QVERIFY(pointer.data() != value.data());
        QVERIFY(pointer->objectAttribute().isPointer());
        QCOMPARE(pointer->data(), static_cast<void *>(&v));
        QVERIFY(!pointer->isAutoDelete());
        QCOMPARE(pointer->reference().data(), pointer.data());
        QVERIFY(!pointer->dereference()->objectAttribute().isPointer());
        QVERIFY(!plain.wrap(nullptr, ObjectAttribute::Pointer())->dereference());
    }

    // A reference or dereference shares the data without owning it, so it
    // keeps the object that owns it alive; under ASan a view read after its
    // owner went would be a use-after-free.
    void viewsKeepTheirOwner()
    {
        SharedPtr<Object> number = Inspector::self()->createPrimitive(5);
        QVERIFY(number->isAutoDelete());
        bool gone = false;
        number->setUserData(new DeathWatch(&gone));
        SharedPtr<Object> pointer = number->reference();
        SharedPtr<Object> value = pointer->dereference();
        SharedPtr<Object> again = value->reference();
        number = SharedPtr<Object>();
        pointer = SharedPtr<Object>();
        QVERIFY(!gone);
        QCOMPARE(value->toInteger(), 5);
        value = SharedPtr<Object>();
        QVERIFY(!gone);
        again->fromInteger(6);
        QCOMPARE(again->toInteger(), 6);
        again = SharedPtr<Object>();
        QVERIFY(gone);

        // A view given new data no longer holds the owner.
        SharedPtr<Object> owner = Inspector::self()->createPrimitive(8);
        bool ownerGone = false;
        owner->setUserData(new DeathWatch(&ownerGone));
        SharedPtr<Object> view = owner->reference();
        owner = SharedPtr<Object>();
        int other = 9;
        view->put(&other);
        QVERIFY(ownerGone);
        QCOMPARE(view->toInteger(), 9);
    }

    void listAccessIsChecked_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("size") << 2;
        QTest::newRow("negative") << -1;
    }
    void listAccessIsChecked()
    {
        QFETCH(int, index);
        ObjectList list;
        list << Inspector::self()->createPrimitive(1) << SharedPtr<Object>();
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.at(index));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list[index]);
        const ObjectList &constant = list;
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, constant.at(index));
        QVERIFY(!list[1]);
        list.erase(list.begin());
        QCOMPARE(list.size(), 1);
        QVERIFY(!list.at(0));
    }

    void theDead()
    {
        SharedPtr<Object> zombie = Object::zombie();
        QCOMPARE(zombie->className(), QString("Dead"));
        QCOMPARE(zombie->type()->classId(), -1);
        QVERIFY(zombie->isNull());
        Namespace *ns = zombie->type()->nameSpace();
        QVERIFY(ns && ns != Inspector::self()->globalNamespace());
        QVERIFY(!Inspector::self()->type("Dead"));

        TestClass plain("ObjDies");
        int v = 0;
        SharedPtr<Object> object = plain.wrap(&v, ObjectAttribute::Value());
        SharedPtr<Object> other = object;
        object->invalidate();
        QVERIFY(other->isNull());
        QVERIFY(other->isInvalidated());
        QCOMPARE(other->type(), Object::classOfTheDead());
    }
};

QTEST_GUILESS_MAIN(tst_Object)
#include "tst_object.moc"
