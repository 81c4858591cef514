#include "inspector.h"
#include "method.h"
#include "methodlist.h"
#include "property.h"
#include "screenrectangleclass.h"

#include <QtTest/QtTest>

using namespace Wexel;

namespace {
using Ints = QList<int>;

// Built as a script would: the constructor the arguments fit.
SharedPtr<Object> make(const Class *cls, const ObjectList &args)
{
    return cls->construct(args);
}

ObjectList integers(const Ints &values)
{
    ObjectList list;
    for (int v : values)
        list.push_back(Inspector::self()->createPrimitive(v));
    return list;
}

Ints read(const SharedPtr<Object> &object, const QStringList &names)
{
    Ints values;
    for (const QString &name : names) {
        const Property *p = object->type()->property(name);
        const SharedPtr<Object> v = p ? p->get(object) : SharedPtr<Object>();
        values << (v ? v->toInteger() : -999);
    }
    return values;
}

Ints pointOf(const SharedPtr<Object> &point)
{
    return read(point, {"x", "y"});
}

Ints rectangleOf(const SharedPtr<Object> &rectangle)
{
    return read(rectangle, {"x", "y", "width", "height"});
}

SharedPtr<Object> centreOf(const SharedPtr<Object> &rectangle)
{
    return rectangle->type()->methods(QStringLiteral("center")).front()->invoke(rectangle, ObjectList());
}

bool set(const SharedPtr<Object> &object, const char *name, int value)
{
    return object->type()->property(QLatin1String(name))->set(object, Inspector::self()->createPrimitive(value));
}
}

class tst_ScreenValues : public QObject
{
    Q_OBJECT

private slots:
    void pointsAreBuiltReadAndWritten()
    {
        const Class *cls = screenPointClass();
        QVERIFY(cls);
        QCOMPARE(pointOf(make(cls, {})), Ints({0, 0}));
        const SharedPtr<Object> point = make(cls, integers({-3, -7}));
        QVERIFY(point);
        QCOMPARE(pointOf(point), Ints({-3, -7}));
        QVERIFY(point->objectAttribute().isPointer());

        const SharedPtr<Object> copy = make(cls, {point});
        QVERIFY(copy);
        QVERIFY(set(copy, "x", 40));
        QVERIFY(set(copy, "y", -2));
        QCOMPARE(pointOf(copy), Ints({40, -2}));
        QCOMPARE(pointOf(point), Ints({-3, -7}));

        QVERIFY(!wrapScreenPoint(ScreenPoint(5, 6))->objectAttribute().isPointer());
        QCOMPARE(pointOf(wrapScreenPoint(ScreenPoint(5, 6))), Ints({5, 6}));
    }

    void rectanglesAreBuiltReadAndWritten()
    {
        const Class *cls = objectModelScreenRectangleClass();
        QVERIFY(cls);
        const SharedPtr<Object> empty = make(cls, {});
        QCOMPARE(rectangleOf(empty), Ints({-1, -1, -1, -1}));
        const SharedPtr<Object> rectangle = make(cls, integers({1, 2, 3, 4}));
        const SharedPtr<Object> copy = make(cls, {rectangle});
        QVERIFY(copy);
        QVERIFY(set(copy, "height", 9));
        QCOMPARE(rectangleOf(copy), Ints({1, 2, 3, 9}));
        QCOMPARE(rectangleOf(rectangle), Ints({1, 2, 3, 4}));
        QCOMPARE(unwrapScreenRectangle(copy).height, 9);
    }

    // Indexes past the members change nothing and give nothing.
    void badIndexesAreRefused()
    {
        const Class *points = screenPointClass();
        const Class *rectangles = objectModelScreenRectangleClass();
        const SharedPtr<Object> point = make(points, integers({1, 2}));
        const SharedPtr<Object> rectangle = make(rectangles, integers({1, 2, 3, 4}));
        const SharedPtr<Object> seven = Inspector::self()->createPrimitive(7);
        QVERIFY(!points->setProperty(2, point, seven, nullptr));
        QVERIFY(!points->getProperty(-1, point, nullptr));
        QVERIFY(!rectangles->setProperty(4, rectangle, seven, nullptr));
        QVERIFY(!rectangles->getProperty(4, rectangle, nullptr));
        QCOMPARE(pointOf(point), Ints({1, 2}));
        QCOMPARE(rectangleOf(rectangle), Ints({1, 2, 3, 4}));
        QVERIFY(!points->construct(3, ObjectList(), nullptr));
        QVERIFY(!rectangles->invoke(1, rectangle, ObjectList(), nullptr));
    }

    void centre_data()
    {
        QTest::addColumn<Ints>("rectangle");
        QTest::addColumn<Ints>("centre");
        QTest::newRow("default") << Ints() << Ints({0, 0});
        QTest::newRow("empty but valid") << Ints({10, 20, 0, 0}) << Ints({10, 20});
        QTest::newRow("one pixel") << Ints({0, 0, 1, 1}) << Ints({0, 0});
        QTest::newRow("three pixels") << Ints({0, 0, 3, 3}) << Ints({1, 1});
        QTest::newRow("even width") << Ints({10, 0, 4, 0}) << Ints({12, 0});
        QTest::newRow("odd width") << Ints({10, 0, 5, 0}) << Ints({12, 0});
        QTest::newRow("negative position") << Ints({-10, -20, 4, 6}) << Ints({-8, -17});
        QTest::newRow("negative height") << Ints({10, 10, 4, -1}) << Ints({0, 0});
    }
    void centre()
    {
        QFETCH(Ints, rectangle);
        QFETCH(Ints, centre);
        const SharedPtr<Object> object = make(objectModelScreenRectangleClass(), integers(rectangle));
        const SharedPtr<Object> point = centreOf(object);
        QVERIFY(point);
        QCOMPARE(point->type(), screenPointClass());
        QCOMPARE(pointOf(point), centre);
    }

    // A width made negative later makes the rectangle invalid from then on.
    void negativeWidthInvalidatesTheCentre()
    {
        const SharedPtr<Object> rectangle = make(objectModelScreenRectangleClass(), integers({10, 10, 8, 8}));
        QCOMPARE(pointOf(centreOf(rectangle)), Ints({14, 14}));
        QVERIFY(set(rectangle, "width", -5));
        QCOMPARE(pointOf(centreOf(rectangle)), Ints({0, 0}));
        QVERIFY(!unwrapScreenRectangle(rectangle).isValid());
    }
};

QTEST_GUILESS_MAIN(tst_ScreenValues)
#include "tst_screenvalues.moc"
