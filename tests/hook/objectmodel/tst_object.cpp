#include "testclasses.h"
#include "userdata.h"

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

        SharedPtr<Object> number = Inspector::self()->createPrimitive(3);
        number->castTo(Inspector::self()->type(Inspector::Double));
        QCOMPARE(number->className(), QString("double"));
        number->castTo(&base);
        QCOMPARE(number->className(), QString("double"));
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
