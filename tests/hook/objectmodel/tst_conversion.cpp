#include "inspector.h"
#include "primitive.h"

#include <QtTest/QtTest>

#include <cmath>
#include <cstring>

using namespace Wexel;

namespace {
const Class *primitive(int id)
{
    return Inspector::self()->type(id);
}

template<typename T>
SharedPtr<Object> owned(int id, const QList<T> &values)
{
    SharedPtr<Object> object;
    if (values.size() == 1) {
        object = primitive(id)->wrap(new T(values.first()), ObjectAttribute::Value());
    } else {
        T *data = new T[size_t(values.size())];
        std::copy(values.begin(), values.end(), data);
        object = primitive(id)->wrap(data, ObjectAttribute(ObjectAttribute::Array, int(values.size())));
    }
    object->setAutoDelete(true);
    return object;
}

char *copy(const QByteArray &text)
{
    char *c = new char[size_t(text.size()) + 1];
    std::memcpy(c, text.constData(), size_t(text.size()) + 1);
    return c;
}

// "kind:value" as a fresh owned object: the numeric kinds, char (a byte
// code), string (a char pointer), strings (comma list, ~ for null) and
// ints (comma list).
SharedPtr<Object> make(const QString &spec)
{
    const QString kind = spec.section(QLatin1Char(':'), 0, 0);
    const QString v = spec.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("short"))
        return owned<qint16>(Inspector::Short, {qint16(v.toInt())});
    if (kind == QLatin1String("int"))
        return owned<qint32>(Inspector::Int, {v.toInt()});
    if (kind == QLatin1String("long"))
        return owned<qint64>(Inspector::Long, {v.toLongLong()});
    if (kind == QLatin1String("int64"))
        return owned<qint64>(Inspector::Int64, {v.toLongLong()});
    if (kind == QLatin1String("bool"))
        return owned<bool>(Inspector::Bool, {v == QLatin1String("true")});
    if (kind == QLatin1String("double"))
        return owned<double>(Inspector::Double, {v == QLatin1String("nan") ? std::nan("") : v.toDouble()});
    if (kind == QLatin1String("char"))
        return owned<char>(Inspector::Char, {char(v.toInt())});
    if (kind == QLatin1String("ints")) {
        QList<qint32> values;
        for (const QString &x : v.split(QLatin1Char(',')))
            values << x.toInt();
        return owned<qint32>(Inspector::Int, values);
    }
    if (kind == QLatin1String("string")) {
        SharedPtr<Object> object = primitive(Inspector::Char)->wrap(copy(v.toUtf8()), ObjectAttribute::Pointer());
        object->setAutoDelete(true);
        return object;
    }
    const QStringList items = v.split(QLatin1Char(','));
    char **strings = new char *[size_t(items.size())];
    for (int i = 0; i < items.size(); ++i)
        strings[i] = items[i] == QLatin1String("~") ? nullptr : copy(items[i].toUtf8());
    SharedPtr<Object> object = primitive(Inspector::Char)->wrap(
        strings, ObjectAttribute(ObjectAttribute::PointerFlag | ObjectAttribute::Array, int(items.size())));
    object->setAutoDelete(true);
    return object;
}

// What an object holds now: integers by toInt64, the others by text.
QString readBack(SharedPtr<Object> object)
{
    const int id = object->type()->classId();
    if (id == Inspector::Short || id == Inspector::Int || id == Inspector::Long || id == Inspector::Int64)
        return QString::number(object->toInt64());
    return object->toString();
}

int classIdNamed(const QString &name)
{
    const Class *c = Inspector::self()->type(name);
    return c ? c->classId() : -1;
}
}

class tst_Conversion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Inspector::self(); }
    void operations_data();
    void operations();
    void canConvertTo_data();
    void canConvertTo();
    void equality_data();
    void equality();
    void stringArrayTakesOneString();
};

void tst_Conversion::operations_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected");

    QTest::newRow("short -1 toInteger") << "short:-1" << "toInteger" << "-1";
    QTest::newRow("short -1 text") << "short:-1" << "toString" << "-1";
    QTest::newRow("short fromInteger 65537") << "short:0" << "fromInteger:65537" << "1";
    QTest::newRow("short fromString 70000") << "short:0" << "fromString:70000" << "4464";
    QTest::newRow("short fromDouble 1e20") << "short:0" << "fromDouble:1e20" << "-1";
    QTest::newRow("long 2^32+1 toInteger") << "long:4294967297" << "toInteger" << "1";
    QTest::newRow("long 2^32+1 toInt64") << "long:4294967297" << "toInt64" << "4294967297";
    QTest::newRow("long 2^32+1 text") << "long:4294967297" << "toString" << "4294967297";
    QTest::newRow("long fromString 2^32+1") << "long:5" << "fromString:4294967297" << "0";
    QTest::newRow("int64 fromString 2^32+1") << "int64:5" << "fromString:4294967297" << "4294967297";
    QTest::newRow("int fromString spaces") << "int:0" << "fromString: 42 " << "42";
    QTest::newRow("int fromString hex") << "int:5" << "fromString:0x10" << "0";
    QTest::newRow("int fromString grouped") << "int:5" << "fromString:1,000" << "0";
    QTest::newRow("int fromString too big") << "int:5" << "fromString:3000000000" << "0";
    QTest::newRow("int fromInt64 low bits") << "int:0" << "fromInt64:4294967297" << "1";
    QTest::newRow("double 2.9") << "double:2.9" << "toInteger" << "2";
    QTest::newRow("double -2.9") << "double:-2.9" << "toInteger" << "-2";
    QTest::newRow("double 1e20") << "double:1e20" << "toInteger" << "2147483647";
    QTest::newRow("double -1e20") << "double:-1e20" << "toInteger" << "-2147483648";
    QTest::newRow("double NaN") << "double:nan" << "toInteger" << "0";
    QTest::newRow("double NaN is true") << "double:nan" << "toBoolean" << "true";
    QTest::newRow("double 1234567 text") << "double:1234567" << "toString" << "1.23457e+06";
    QTest::newRow("double 0.1 text") << "double:0.1" << "toString" << "0.1";
    QTest::newRow("double 3 text") << "double:3" << "toString" << "3";
    QTest::newRow("double 0.5 debug") << "double:0.5" << "debug" << "0.5 : double";
    QTest::newRow("double toInt64 widened") << "double:1e12" << "toInt64" << "1000000000000";
    QTest::newRow("double fromInt64") << "double:0" << "fromInt64:4294967297" << "4.29497e+09";
    QTest::newRow("int 300 to char") << "int:300" << "convert:char" << "44";
    QTest::newRow("int 300 to string") << "int:300" << "convert:string" << "300";
    QTest::newRow("double -1.5 to char") << "double:-1.5" << "convert:char" << "0";
    QTest::newRow("double 2.9 to long") << "double:2.9" << "convert:long" << "2";
    QTest::newRow("long 2^32+1 to short") << "long:4294967297" << "convert:short" << "1";
    QTest::newRow("long 2^32+1 to double") << "long:4294967297" << "convert:double" << "4.29497e+09";
    QTest::newRow("bool true to int") << "bool:true" << "convert:int" << "1";
    QTest::newRow("bool true to string") << "bool:true" << "convert:string" << "1";
    QTest::newRow("bool true text") << "bool:true" << "toString" << "true";
    QTest::newRow("bool toInt64") << "bool:true" << "toInt64" << "1";
    QTest::newRow("bool fromInt64") << "bool:false" << "fromInt64:4294967296" << "true";
    QTest::newRow("bool fromString TRUE") << "bool:false" << "fromString:TRUE" << "true";
    QTest::newRow("bool fromString True") << "bool:false" << "fromString:True" << "true";
    QTest::newRow("bool fromString -3") << "bool:false" << "fromString:-3" << "true";
    QTest::newRow("bool fromString yes") << "bool:true" << "fromString:yes" << "false";
    QTest::newRow("bool fromString empty") << "bool:true" << "fromString:" << "false";
    QTest::newRow("bool fromDouble NaN") << "bool:false" << "fromDouble:nan" << "true";
    QTest::newRow("char 233 toInteger") << "char:233" << "toInteger" << "233";
    QTest::newRow("char 233 text") << "char:233" << "toString" << QString(QChar(233));
    QTest::newRow("char A debug") << "char:65" << "debug" << "65 : char";
    QTest::newRow("char A to string") << "char:65" << "convert:string" << "65";
    QTest::newRow("char fromString 65") << "char:0" << "fromString:65" << "A";
    QTest::newRow("char fromString A") << "char:66" << "fromString:A" << QString(QChar(0));
    QTest::newRow("char fromDouble -1.5") << "char:66" << "fromDouble:-1.5" << QString(QChar(0));
    QTest::newRow("char toInt64") << "char:233" << "toInt64" << "233";
    QTest::newRow("string 42 toInteger") << "string:42" << "toInteger" << "42";
    QTest::newRow("string 42 toDouble") << "string:42" << "toDouble" << "42";
    QTest::newRow("string 42 toBoolean") << "string:42" << "toBoolean" << "true";
    QTest::newRow("string True toBoolean") << "string:True" << "toBoolean" << "true";
    QTest::newRow("string abc toInteger") << "string:abc" << "toInteger" << "0";
    QTest::newRow("string abc toBoolean") << "string:abc" << "toBoolean" << "false";
    QTest::newRow("string abc debug") << "string:abc" << "debug" << "abc : char[]";
    QTest::newRow("string fromDouble") << "string:abc" << "fromDouble:0.1" << "0.1";
    QTest::newRow("string fromBoolean") << "string:abc" << "fromBoolean:1" << "true";
    QTest::newRow("string toInt64 wide") << "string:4294967297" << "toInt64" << "4294967297";
    QTest::newRow("strings text") << "strings:a,~,b" << "toString" << "[a, , b]";
    QTest::newRow("strings toInteger") << "strings:a,~,b" << "toInteger" << "3";
    QTest::newRow("strings debug") << "strings:a,~,b" << "debug" << "[a, , b] : char*[]";
    QTest::newRow("ints text") << "ints:1,2,3" << "toString" << "[ 1, 2, 3 ]";
    QTest::newRow("ints debug") << "ints:1,2,3" << "debug" << "[ 1 : int, 2 : int, 3 : int ]";
    QTest::newRow("int 5 debug") << "int:5" << "debug" << "5 : int";
}

void tst_Conversion::operations()
{
    QFETCH(QString, source);
    QFETCH(QString, operation);
    QFETCH(QString, expected);

    SharedPtr<Object> object = make(source);
    const QString op = operation.section(QLatin1Char(':'), 0, 0);
    const QString arg = operation.section(QLatin1Char(':'), 1);
    QString actual;
    if (op == QLatin1String("toInteger"))
        actual = QString::number(object->toInteger());
    else if (op == QLatin1String("toInt64"))
        actual = QString::number(object->toInt64());
    else if (op == QLatin1String("toDouble"))
        actual = QString::number(object->toDouble());
    else if (op == QLatin1String("toBoolean"))
        actual = object->toBoolean() ? "true" : "false";
    else if (op == QLatin1String("toString"))
        actual = object->toString();
    else if (op == QLatin1String("debug"))
        actual = object->toDebugString();
    else if (op == QLatin1String("convert")) {
        const bool toString = arg == QLatin1String("string");
        const Class *target = toString ? primitive(Inspector::Char) : primitive(classIdNamed(arg));
        QVERIFY(object->type()->canConvertTo(target, false, toString));
        SharedPtr<Object> converted = object->type()->convertTo(object, target, toString);
        QVERIFY(converted);
        QCOMPARE(converted->objectAttribute().isPointer(), toString);
        QVERIFY(converted->isAutoDelete());
        actual = toString ? converted->toString()
            : target->classId() == Inspector::Char ? QString::number(converted->toInteger()) : readBack(converted);
    } else {
        if (op == QLatin1String("fromInteger"))
            object->fromInteger(arg.toInt());
        else if (op == QLatin1String("fromInt64"))
            object->fromInt64(arg.toLongLong());
        else if (op == QLatin1String("fromDouble"))
            object->fromDouble(arg == QLatin1String("nan") ? std::nan("") : arg.toDouble());
        else if (op == QLatin1String("fromBoolean"))
            object->fromBoolean(arg == QLatin1String("1"));
        else
            object->fromString(arg);
        actual = readBack(object);
    }
    QCOMPARE(actual, expected);
}

void tst_Conversion::canConvertTo_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("fromPointer");
    QTest::addColumn<bool>("toPointer");
    QTest::addColumn<bool>("expected");

    QTest::newRow("int from pointer") << int(Inspector::Int) << true << false << false;
    QTest::newRow("char to pointer") << int(Inspector::Char) << false << true << true;
    QTest::newRow("int to pointer") << int(Inspector::Int) << false << true << false;
    QTest::newRow("int64 value") << int(Inspector::Int64) << false << false << true;
    QTest::newRow("void value") << int(Inspector::Void) << false << false << false;
    QTest::newRow("void pointer") << int(Inspector::Void) << false << true << false;
    QTest::newRow("undefined value") << int(Inspector::Undefined) << false << false << false;
    QTest::newRow("global class") << 9 << false << false << false;
}

void tst_Conversion::canConvertTo()
{
    QFETCH(int, target);
    QFETCH(bool, fromPointer);
    QFETCH(bool, toPointer);
    QFETCH(bool, expected);
    for (int source = Inspector::Short; source <= Inspector::Int64; ++source)
        QCOMPARE(primitive(source)->canConvertToInternal(primitive(target), fromPointer, toPointer), expected);
}

void tst_Conversion::equality_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("equal");

    QTest::newRow("int 1, double 1.5") << "int:1" << "double:1.5" << true;
    QTest::newRow("double 1.5, int 1") << "double:1.5" << "int:1" << false;
    QTest::newRow("double NaN, NaN") << "double:nan" << "double:nan" << false;
    QTest::newRow("double 0, -0") << "double:0" << "double:-0" << true;
    QTest::newRow("strings abc") << "string:abc" << "string:abc" << true;
    QTest::newRow("strings abc, abd") << "string:abc" << "string:abd" << false;
    QTest::newRow("chars same byte") << "char:65" << "char:65" << true;
    QTest::newRow("string arrays alike") << "strings:a,~,b" << "strings:a,~,b" << true;
    QTest::newRow("string arrays differ in an element") << "strings:a,b" << "strings:a,c" << false;
    QTest::newRow("string arrays differ in a null") << "strings:a,~" << "strings:a,b" << false;
    QTest::newRow("string arrays differ in length") << "strings:a,b" << "strings:a,b,c" << false;
    QTest::newRow("short -1, int -1") << "short:-1" << "int:-1" << true;
}

void tst_Conversion::equality()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, equal);
    SharedPtr<Object> a = make(first);
    QCOMPARE(a->type()->compare(a, make(second)), equal);
}

// A string array told to take one value becomes one string and frees its
// owned array (the sanitizer sees a leak or a mismatched delete otherwise).
void tst_Conversion::stringArrayTakesOneString()
{
    SharedPtr<Object> object = make("strings:a,b");
    object->fromInteger(7);
    QVERIFY(object->objectAttribute().isPointer());
    QVERIFY(!object->objectAttribute().isArray());
    QCOMPARE(object->objectAttribute().count(), 0);
    QCOMPARE(object->toString(), QStringLiteral("7"));
    QCOMPARE(object->toInteger(), 7);
    QCOMPARE(object->toDebugString(), QStringLiteral("7 : char[]"));
}

QTEST_GUILESS_MAIN(tst_Conversion)
#include "tst_conversion.moc"
