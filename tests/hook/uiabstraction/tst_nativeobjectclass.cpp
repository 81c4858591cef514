#include "inspector.h"
#include "method.h"
#include "namespace.h"
#include "nativeobjectclass.h"
#include "property.h"

#include <QtTest/QtTest>

using namespace Wexel;

namespace {
// A native object the test owns; deref() only counts.
class CountedObject : public NativeObject
{
public:
    CountedObject(NativeObjectType *type, int value = 0) : NativeObject(type), value(value) {}
    int32_t asInteger() const override { return value; }
    uint32_t asUnsignedInt() const override { return uint32_t(value); }
    void deref() override { ++derefs; }

    int value;
    int derefs = 0;
};

// "list-view.ext" in com.acme: properties count (int), size (unsigned),
// fails (errors one, two), self (this type, gives null); methods clear()
// without result, echo(int), take(list view) and name().
class ListViewType : public NativeObjectType
{
public:
    explicit ListViewType(const char *name = "list-view.ext") : m_name(name) {}

    std::vector<IString> nameSpace() const override { return {IString("com"), IString("acme")}; }
    IString name() const override { return m_name; }
    std::vector<PropertyDeclaration> properties() const override
    {
        return {{IString("count"), primitiveInt(), false, false},
                {IString("size"), primitiveUnsignedInt(), false, false},
                {IString("fails"), primitiveInt(), true, false},
                {IString("self"), const_cast<ListViewType *>(this), false, false}};
    }
    std::vector<MethodDeclaration> methods() const override
    {
        auto *self = const_cast<ListViewType *>(this);
        return {{IString("clear"), nullptr, {}, false},
                {IString("echo"), primitiveInt(), {{IString("n"), primitiveInt()}}, false},
                {IString("take"), primitiveString(), {{IString("other"), self}}, false}};
    }
    NativeObject *getProperty(const IString &name, NativeObject *, Error &error) override
    {
        const QByteArray n = name.utf8();
        if (n == "count")
            return &counted;
        if (n == "size")
            return new PrimitiveUnsignedIntObject(4294967295u);
        if (n == "fails") {
            error.set(IString("one"));
            error.set(IString("two"));
        }
        return nullptr;
    }
    void setProperty(const IString &name, NativeObject *, NativeObject *value, Error &) override
    {
        set << QString::fromUtf8(name.utf8()) + QLatin1Char('=') + QString::number(value ? value->asInteger() : -1);
    }
    NativeObject *invoke(int method, NativeObject *, const std::vector<NativeObject *> &arguments,
                         Error &) override
    {
        calls << method;
        if (method == 1)
            return new PrimitiveIntObject(arguments.at(0)->asInteger() * 2);
        if (method == 2)
            return new PrimitiveStringObject(arguments.at(0) == taken ? IString("taken") : IString("other"));
        return nullptr;
    }

    CountedObject counted{primitiveInt(), 3};
    NativeObject *taken = nullptr;
    QList<int> calls;
    QStringList set;

private:
    IString m_name;
};

const Namespace *path(std::initializer_list<const char *> names)
{
    const Namespace *ns = Inspector::self()->globalNamespace();
    for (const char *name : names)
        ns = ns ? ns->getNamespace(QString::fromLatin1(name)) : nullptr;
    return ns;
}

ListViewType &listView()
{
    static ListViewType *type = new ListViewType;
    return *type;
}
}

class tst_NativeObjectClass : public QObject
{
    Q_OBJECT

private slots:
    void classNamesAndNamespaces();
    void castToString();
    void properties();
    void methods();
    void argumentsOfAnotherClassRefused();
    void wrappedObjectDereferencedOnce();
};

void tst_NativeObjectClass::classNamesAndNamespaces()
{
    const NativeObjectClass *cls = NativeObjectClass::instanceFor(&listView(), nullptr);
    QVERIFY(cls);
    QCOMPARE(cls->className(), QStringLiteral("list_view_ext"));
    QCOMPARE(path({"Native", "com", "acme"})->getClass(QStringLiteral("list_view_ext")),
             static_cast<const Class *>(cls));
    QCOMPARE(NativeObjectClass::qualifiedName(&listView()), QStringLiteral("com.acme.list-view.ext"));

    static ListViewType spaced("list view ext");
    QCOMPARE(NativeObjectClass::instanceFor(&spaced, nullptr), cls);
}

void tst_NativeObjectClass::castToString()
{
    CountedObject object(&listView());
    const NativeObjectClass *cls = NativeObjectClass::instanceFor(&listView(), nullptr);
    {
        const SharedPtr<Object> wrapped = NativeObjectClass::wrapObject(&object, nullptr);
        const Class *charClass = Inspector::self()->type(Inspector::Char);
        const Class *intClass = Inspector::self()->type(Inspector::Int);
        QVERIFY(cls->canCastTo(charClass, false));
        QVERIFY(!cls->canCastTo(intClass, false));
        QVERIFY(!cls->canCastTo(Inspector::self()->type(Inspector::Bool), false));
        QCOMPARE(cls->castTo(wrapped, charClass, false)->toString(), QStringLiteral("<com.acme.list-view.ext Object>"));
        const SharedPtr<Object> asInt = cls->castTo(wrapped, intClass, false);
        QVERIFY(asInt && asInt->isNull());
        QCOMPARE(asInt->type(), static_cast<const Class *>(cls));
        const SharedPtr<Object> fromNull = cls->castTo(cls->createNull(), charClass, false);
        QVERIFY(fromNull && fromNull->isNull());
    }
}

void tst_NativeObjectClass::properties()
{
    CountedObject object(&listView());
    const NativeObjectClass *cls = NativeObjectClass::instanceFor(&listView(), nullptr);
    const SharedPtr<Object> wrapped = NativeObjectClass::wrapObject(&object, nullptr);
    const int derefsBefore = listView().counted.derefs;

    const SharedPtr<Object> count = cls->property(QStringLiteral("count"))->get(wrapped);
    QVERIFY(count);
    QCOMPARE(count->toInteger(), 3);
    // The primitive result is consumed.
    QCOMPARE(listView().counted.derefs, derefsBefore + 1);

    QCOMPARE(cls->property(QStringLiteral("size"))->get(wrapped)->toInteger(), -1);

    Inspector::self()->setError(QString());
    QVERIFY(!cls->property(QStringLiteral("fails"))->get(wrapped));
    QCOMPARE(Inspector::self()->lastError(), QStringLiteral("two\none"));

    const SharedPtr<Object> self = cls->property(QStringLiteral("self"))->get(wrapped);
    QVERIFY(self && self->isNull());
    QCOMPARE(self->type(), static_cast<const Class *>(cls));

    QVERIFY(cls->property(QStringLiteral("fails"))->isWritable());
    QVERIFY(cls->setProperty(cls->property(QStringLiteral("fails"))->index(), wrapped,
                             Inspector::self()->createPrimitive(9), cls->property(QStringLiteral("fails"))));
    QCOMPARE(listView().set.last(), QStringLiteral("fails=9"));
}

void tst_NativeObjectClass::methods()
{
    CountedObject object(&listView());
    const NativeObjectClass *cls = NativeObjectClass::instanceFor(&listView(), nullptr);
    const SharedPtr<Object> wrapped = NativeObjectClass::wrapObject(&object, nullptr);

    QCOMPARE(cls->method(0)->invoke(wrapped, ObjectList{}), Inspector::self()->voidObject());
    const SharedPtr<Object> doubled = cls->method(1)->invoke(wrapped, ObjectList{Inspector::self()->createPrimitive(21)});
    QVERIFY(doubled);
    QCOMPARE(doubled->toInteger(), 42);

    CountedObject other(&listView());
    listView().taken = &other;
    const SharedPtr<Object> argument = NativeObjectClass::wrapObject(&other, nullptr);
    QCOMPARE(cls->method(2)->invoke(wrapped, ObjectList{argument})->toString(), QStringLiteral("taken"));
    QCOMPARE(other.derefs, 0);
}

void tst_NativeObjectClass::argumentsOfAnotherClassRefused()
{
    CountedObject object(&listView());
    const NativeObjectClass *cls = NativeObjectClass::instanceFor(&listView(), nullptr);
    const SharedPtr<Object> wrapped = NativeObjectClass::wrapObject(&object, nullptr);
    listView().calls.clear();

    // An int's data is never read as a native object, nor a text's as an int.
    QVERIFY(!cls->method(2)->invoke(wrapped, ObjectList{Inspector::self()->createPrimitive(5)}));
    QVERIFY(!cls->method(1)->invoke(wrapped, ObjectList{Inspector::self()->createPrimitive("x")}));
    QVERIFY(listView().calls.isEmpty());
    const Property *fails = cls->property(QStringLiteral("fails"));
    QVERIFY(!cls->setProperty(fails->index(), wrapped, Inspector::self()->createPrimitive("x"), fails));
}

void tst_NativeObjectClass::wrappedObjectDereferencedOnce()
{
    CountedObject object(&listView());
    {
        const SharedPtr<Object> wrapped = NativeObjectClass::wrapObject(&object, nullptr);
        const SharedPtr<Object> copy = wrapped;
        QCOMPARE(object.derefs, 0);
    }
    QCOMPARE(object.derefs, 1);
}

QTEST_GUILESS_MAIN(tst_NativeObjectClass)
#include "tst_nativeobjectclass.moc"
