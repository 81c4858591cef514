#include "constructor.h"
#include "datetimeclass.h"
#include "inspector.h"
#include "namespace.h"
#include "property.h"
#include "stdoutcapture.h"

#include <QtTest/QtTest>

#include <sstream>

using namespace Wexel;

namespace {
using Fields = QList<int>;

const Class *dateTimeClass()
{
    return objectModelDateTimeClass();
}

SharedPtr<Object> integer(int v)
{
    return Inspector::self()->createPrimitive(v);
}

// Built as a script would: the constructor the arguments fit.
SharedPtr<Object> make(const Fields &args)
{
    ObjectList list;
    for (int v : args)
        list.push_back(integer(v));
    return dateTimeClass()->construct(list);
}

Fields fieldsOf(const SharedPtr<Object> &object)
{
    Fields fields;
    for (const char *name : {"year", "month", "day", "hour", "minute", "second"}) {
        const Property *p = dateTimeClass()->property(QString::fromLatin1(name));
        const SharedPtr<Object> v = p ? p->get(object) : SharedPtr<Object>();
        fields << (v ? v->toInteger() : -999);
    }
    return fields;
}

QString textOf(const SharedPtr<Object> &object)
{
    const Class *text = Inspector::self()->type(Inspector::Char);
    const SharedPtr<Object> converted = object->type()->convertToTolerant(object, text, true);
    return converted ? converted->toString() : QStringLiteral("<none>");
}

Fields fieldsOf(const DateTime &v)
{
    return {v.year, v.month, v.day, v.hour, v.minute, v.second};
}
}

class tst_DateTimeClass : public QObject
{
    Q_OBJECT

private slots:
    void declaredMembers();
    void constructors_data();
    void constructors();
    void equality_data();
    void equality();
    void fieldsAreNotChecked();
    void copyIsIndependent();
    void conversions();
    void unknownMembers();
    void reader_data();
    void reader();
};

void tst_DateTimeClass::declaredMembers()
{
    const Class *cls = dateTimeClass();
    QVERIFY(cls);
    QCOMPARE(cls->fullyQualifiedClassName(), QStringLiteral("UiTypes::DateTime"));
    QCOMPARE(cls->numConstructors(), 4);
    QCOMPARE(cls->numProperties(), 6);
    QCOMPARE(cls->numMethods(), 0);
    QCOMPARE(cls->numEnums(), 0);
    const Property *second = cls->property(5);
    QVERIFY(second);
    QCOMPARE(second->name(), QStringLiteral("second"));
    QCOMPARE(second->flags(), unsigned(Property::Readable | Property::Writable));
    QCOMPARE(second->type().type(), Inspector::self()->type(Inspector::Int));
    const Constructor *copy = cls->constructor(3);
    QVERIFY(copy);
    QCOMPARE(copy->signature().size(), 1);
    QCOMPARE(copy->signature().first().name(), QStringLiteral("date"));
    QCOMPARE(copy->signature().first().type(), cls);
}

void tst_DateTimeClass::constructors_data()
{
    QTest::addColumn<Fields>("args");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("text");

    QTest::newRow("unset") << Fields{} << Fields{-1, -1, -1, -1, -1, -1} << "00-1/-1/-1";
    QTest::newRow("date") << Fields{2024, 3, 5} << Fields{2024, 3, 5, -1, -1, -1} << "2024/03/05";
    QTest::newRow("date and time") << Fields{2024, 3, 5, 7, 8, 9} << Fields{2024, 3, 5, 7, 8, 9}
                                   << "2024/03/05 07:08:09";
    QTest::newRow("midnight") << Fields{2024, 3, 5, 0, 0, 0} << Fields{2024, 3, 5, 0, 0, 0}
                              << "2024/03/05 00:00:00";
    QTest::newRow("part of a time") << Fields{2024, 3, 5, 10, -1, 0} << Fields{2024, 3, 5, 10, -1, 0}
                                    << "2024/03/05";
    QTest::newRow("short year") << Fields{33, 12, 31, 23, 59, 59} << Fields{33, 12, 31, 23, 59, 59}
                                << "0033/12/31 23:59:59";
}

void tst_DateTimeClass::constructors()
{
    QFETCH(Fields, args);
    QFETCH(Fields, fields);
    QFETCH(QString, text);
    const SharedPtr<Object> value = make(args);
    QVERIFY(value);
    QCOMPARE(value->type(), dateTimeClass());
    QVERIFY(value->isAutoDelete());
    QCOMPARE(value->objectAttribute(), ObjectAttribute::Value());
    QCOMPARE(fieldsOf(value), fields);
    QCOMPARE(textOf(value), text);
}

void tst_DateTimeClass::equality_data()
{
    QTest::addColumn<Fields>("a");
    QTest::addColumn<Fields>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("date, midnight") << Fields{2024, 3, 5} << Fields{2024, 3, 5, 0, 0, 0} << true;
    QTest::newRow("date, a second past") << Fields{2024, 3, 5} << Fields{2024, 3, 5, 0, 0, 1} << false;
    QTest::newRow("date, midnight of another day") << Fields{2024, 3, 5} << Fields{2024, 3, 6, 0, 0, 0} << false;
    QTest::newRow("same date") << Fields{2024, 3, 5} << Fields{2024, 3, 5} << true;
    QTest::newRow("same times") << Fields{2024, 3, 5, 7, 8, 9} << Fields{2024, 3, 5, 7, 8, 9} << true;
    QTest::newRow("other minute") << Fields{2024, 3, 5, 7, 8, 9} << Fields{2024, 3, 5, 7, 9, 9} << false;
    QTest::newRow("part of a time, midnight") << Fields{2024, 3, 5, -1, -1, 0} << Fields{2024, 3, 5, 0, 0, 0}
                                              << false;
}

void tst_DateTimeClass::equality()
{
    QFETCH(Fields, a);
    QFETCH(Fields, b);
    QFETCH(bool, equal);
    const SharedPtr<Object> x = make(a);
    const SharedPtr<Object> y = make(b);
    QVERIFY(x && y);
    QCOMPARE(dateTimeClass()->compare(x, y), equal);
    QCOMPARE(dateTimeClass()->compare(y, x), equal);
    QCOMPARE(x->compare(y), equal);
}

void tst_DateTimeClass::fieldsAreNotChecked()
{
    const SharedPtr<Object> value = make({2024, 3, 5});
    const Property *month = dateTimeClass()->property(QStringLiteral("month"));
    QVERIFY(month->set(value, integer(13)));
    QVERIFY(dateTimeClass()->property(QStringLiteral("day"))->set(value, integer(0)));
    QCOMPARE(fieldsOf(value), (Fields{2024, 13, 0, -1, -1, -1}));
    QCOMPARE(textOf(value), QStringLiteral("2024/13/00"));
}

void tst_DateTimeClass::copyIsIndependent()
{
    const SharedPtr<Object> source = make({2024, 3, 5, 7, 8, 9});
    const SharedPtr<Object> copy = dateTimeClass()->construct(ObjectList{source});
    QVERIFY(copy);
    QCOMPARE(copy->type(), dateTimeClass());
    QVERIFY(copy->data() != source->data());
    QCOMPARE(fieldsOf(copy), fieldsOf(source));
    QVERIFY(dateTimeClass()->property(QStringLiteral("hour"))->set(copy, integer(23)));
    QCOMPARE(fieldsOf(source), (Fields{2024, 3, 5, 7, 8, 9}));
    QCOMPARE(fieldsOf(copy), (Fields{2024, 3, 5, 23, 8, 9}));

    // A wrapped value is a copy as well.
    DateTime native(1999, 12, 31);
    const SharedPtr<Object> wrapped = wrapDateTime(native);
    native.year = 2000;
    QCOMPARE(fieldsOf(wrapped), (Fields{1999, 12, 31, -1, -1, -1}));
}

void tst_DateTimeClass::conversions()
{
    Inspector *inspector = Inspector::self();
    const Class *cls = dateTimeClass();
    const Class *text = inspector->type(Inspector::Char);
    QVERIFY(cls->canConvertTo(text, false, true));
    QVERIFY(!cls->canConvertTo(text, false, false));
    QVERIFY(!cls->canConvertTo(text, true, true));
    QVERIFY(!cls->canConvertTo(text, true, false));
    QVERIFY(cls->canConvertToTolerant(text, true, false));
    const Class *rectangle =
        inspector->nameSpace(QStringLiteral("UiTypes"))->getClass(QStringLiteral("ScreenRectangle"));
    QVERIFY(rectangle);
    for (const Class *target : {rectangle, inspector->type(Inspector::Int)}) {
        for (int flags = 0; flags < 4; ++flags)
            QVERIFY(!cls->canConvertTo(target, flags & 1, flags & 2));
        QVERIFY(!cls->canConvertToTolerant(target, false, false));
        QVERIFY(!cls->convertTo(make({2024, 3, 5}), target, false));
    }
}

void tst_DateTimeClass::unknownMembers()
{
    const Class *cls = dateTimeClass();
    SharedPtr<Object> made = integer(0);
    const QByteArray err = TestSupport::captureStderr([&] { made = cls->construct(7, ObjectList(), nullptr); });
    QVERIFY(!made);
    QCOMPARE(err, QByteArray("Unknown DateTime constructor called:7\n"));
    QVERIFY(!cls->createConstructor(4));
    QVERIFY(!cls->createProperty(6));
    const SharedPtr<Object> value = make({2024, 3, 5});
    QVERIFY(!cls->getProperty(6, value, nullptr));
    QVERIFY(!cls->setProperty(6, value, integer(1), nullptr));
    QCOMPARE(fieldsOf(value), (Fields{2024, 3, 5, -1, -1, -1}));
}

void tst_DateTimeClass::reader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Fields>("start");
    QTest::addColumn<Fields>("fields");

    const Fields unset{-1, -1, -1, -1, -1, -1};
    QTest::newRow("date") << "2024/03/05" << unset << Fields{2024, 3, 5, -1, -1, -1};
    QTest::newRow("date and time") << "2024/03/05 07:08:09" << unset << Fields{2024, 3, 5, 7, 8, 9};
    QTest::newRow("any separators") << "  2024-3-5T7.8.9" << unset << Fields{2024, 3, 5, 7, 8, 9};
    QTest::newRow("signs") << "-5/+3/-1" << unset << Fields{-5, 3, -1, -1, -1, -1};
    QTest::newRow("unset text form, padding before the sign") << "00-1/-1/-1" << Fields{1, 2, 3, 4, 5, 6}
                                                       << Fields{0, 1, -1, -1, 5, 6};
    QTest::newRow("no number left: zero, rest kept") << "2024/xx" << unset << Fields{2024, 0, -1, -1, -1, -1};
    QTest::newRow("text ended: kept") << "2024/" << Fields{1, 2, 3, 4, 5, 6} << Fields{2024, 2, 3, 4, 5, 6};
    QTest::newRow("empty") << "" << Fields{1, 2, 3, 4, 5, 6} << Fields{1, 2, 3, 4, 5, 6};
    QTest::newRow("two separators") << "2024//03" << unset << Fields{2024, 0, -1, -1, -1, -1};
}

void tst_DateTimeClass::reader()
{
    QFETCH(QString, text);
    QFETCH(Fields, start);
    QFETCH(Fields, fields);
    DateTime value(start.at(0), start.at(1), start.at(2), start.at(3), start.at(4), start.at(5));
    std::istringstream in(text.toStdString());
    in >> value;
    QCOMPARE(fieldsOf(value), fields);
    // What is read back writes the same text, where a whole value was read.
    if (text == QLatin1String("2024/03/05") || text == QLatin1String("2024/03/05 07:08:09"))
        QCOMPARE(value.toString(), text);
}

QTEST_GUILESS_MAIN(tst_DateTimeClass)
#include "tst_datetimeclass.moc"
