#include "argument.h"
#include "class.h"
#include "inspector.h"
#include "property.h"
#include "propertypath.h"

#include <QtTest/QtTest>

using namespace Wexel;

namespace {
// A tree node: "name" is its text, "child" the next node or a null node,
// "nothing" the null handle.
struct Node
{
    QString name;
    Node *child = nullptr;
};

class NodeClass : public Class
{
public:
    NodeClass() : Class("PathNode", true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(3);
        setNumEnums(0);
    }

    Property *createProperty(int index) const override
    {
        static const char *const names[] = {"name", "child", "nothing"};
        if (index < 0 || index > 2)
            return nullptr;
        const Class *type = index == 0 ? Inspector::self()->type(Inspector::Char) : this;
        return new Property(this, Argument(type, ObjectAttribute::Pointer()), QString::fromLatin1(names[index]),
                            Property::Readable, index);
    }

    SharedPtr<Object> getProperty(int index, SharedPtr<Object> object, const Property *) const override
    {
        auto *node = static_cast<Node *>(object->data());
        if (!node)
            return SharedPtr<Object>();
        if (index == 0)
            return Inspector::self()->createPrimitive(node->name.toUtf8().constData());
        if (index == 1)
            return node->child ? wrap(node->child, ObjectAttribute::Pointer()) : createNull();
        return SharedPtr<Object>();
    }
};

const NodeClass *nodeClass()
{
    static const NodeClass *cls = new NodeClass;
    return cls;
}
}

class tst_PropertyPath : public QObject
{
    Q_OBJECT

private slots:
    void paths_data();
    void paths();
    void nullObjectGoesOn();
};

void tst_PropertyPath::paths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("text");

    QTest::newRow("one name") << "name" << true << "root";
    QTest::newRow("two steps") << "child.name" << true << "middle";
    QTest::newRow("three steps") << "child.child.name" << true << "leaf";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("leading dot") << ".name" << false << "";
    QTest::newRow("two dots") << "child..name" << false << "";
    QTest::newRow("trailing dot") << "child." << false << "";
    QTest::newRow("missing property") << "colour" << false << "";
    QTest::newRow("case matters") << "Name" << false << "";
    QTest::newRow("null handle stops") << "nothing.name" << false << "";
    QTest::newRow("null object at the end") << "child.child.child" << true << "";
}

void tst_PropertyPath::paths()
{
    QFETCH(QString, path);
    QFETCH(bool, found);
    QFETCH(QString, text);

    Node leaf{QStringLiteral("leaf")};
    Node middle{QStringLiteral("middle"), &leaf};
    Node root{QStringLiteral("root"), &middle};
    const SharedPtr<Object> object = nodeClass()->wrap(&root, ObjectAttribute::Pointer());

    QCOMPARE(bool(getWexelProperty(object, path)), found);
    QCOMPARE(getWexelPropertyAsString(object, path), text);
    QVERIFY(!getWexelProperty(SharedPtr<Object>(), path));
}

void tst_PropertyPath::nullObjectGoesOn()
{
    // The step after a null object reads on it and finds no data.
    Node root{QStringLiteral("root")};
    const SharedPtr<Object> object = nodeClass()->wrap(&root, ObjectAttribute::Pointer());
    const SharedPtr<Object> child = getWexelProperty(object, QStringLiteral("child"));
    QVERIFY(child && child->isNull());
    QCOMPARE(child->type(), static_cast<const Class *>(nodeClass()));
    QVERIFY(!getWexelProperty(object, QStringLiteral("child.name")));
    QCOMPARE(getWexelPropertyAsString(object, QStringLiteral("child")), QString());
}

QTEST_GUILESS_MAIN(tst_PropertyPath)
#include "tst_propertypath.moc"
