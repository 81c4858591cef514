#include "arrayblockwatch.h"
#include "constructor.h"
#include "inspector.h"
#include "namespace.h"
#include "primitive.h"

#include <QtTest/QtTest>

using namespace Wexel;
using namespace TestSupport;

namespace {
QByteArray streamed(SharedPtr<Object> object)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(3);
    object->streamObject(stream);
    return bytes;
}

void readInto(SharedPtr<Object> object, const QByteArray &bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(3);
    object->objectFromStream(stream);
}

const Class *primitive(int id)
{
    return Inspector::self()->type(id);
}

SharedPtr<Object> construct(int classId, int constructor, void *argument)
{
    void *args[] = {argument};
    return primitive(classId)->construct(constructor, args);
}
}

class tst_Primitive : public QObject
{
    Q_OBJECT

private slots:
    void family_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("constructors");
        const char *names[] = {"short", "int", "long", "bool", "char", "double", "int64", "void", "undefined"};
        for (int id = 0; id < 9; ++id)
            QTest::newRow(names[id]) << id << QString(names[id]) << (id < 7 ? 3 : 0);
    }
    void family()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(int, constructors);
        const Class *cls = primitive(id);
        QVERIFY(cls);
        QCOMPARE(cls->className(), name);
        QCOMPARE(Inspector::self()->globalNamespace()->getClass(name), cls);
        QCOMPARE(cls->numConstructors(), constructors);
        QCOMPARE(cls->numMethods() + cls->numProperties() + cls->numEvents() + cls->numEnums(), 0);
        QVERIFY(!cls->super());
        if (constructors) {
            QCOMPARE(cls->constructor(1)->signature().first().type(), cls);
            QVERIFY(!cls->constructor(1)->signature().first().attribute().isPointer());
            QVERIFY(cls->constructor(2)->signature().first().attribute().isPointer());
            QVERIFY(!cls->construct(3, nullptr));
        }
    }

    void streamBytes_data()
    {
        QTest::addColumn<int>("classId");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("bytes");
        auto raw = [](auto v) { return QByteArray(reinterpret_cast<const char *>(&v), sizeof v); };
        QTest::newRow("short -2") << 0 << raw(qint16(-2)) << 0 << QByteArray::fromHex("fffffffe");
        QTest::newRow("int array of 3") << 1 << raw(qint32(1)) + raw(qint32(2)) + raw(qint32(3)) << 3
                                        << QByteArray::fromHex("000000010000000200000003");
        QTest::newRow("long 2^32+1") << 2 << raw(qint64(4294967297LL)) << 0 << QByteArray::fromHex("00000001");
        QTest::newRow("int64 2^32+1") << 6 << raw(qint64(4294967297LL)) << 0
                                      << QByteArray::fromHex("0000000100000001");
        QTest::newRow("bool") << 3 << raw(true) << 0 << QByteArray::fromHex("01");
        QTest::newRow("double") << 5 << raw(1.5) << 0 << QByteArray::fromHex("3ff8000000000000");
        QTest::newRow("char") << 4 << QByteArray("x") << 0 << QByteArray::fromHex("78");
    }
    void streamBytes()
    {
        QFETCH(int, classId);
        QFETCH(QByteArray, value);
        QFETCH(int, count);
        QFETCH(QByteArray, bytes);
        const ObjectAttribute attribute = count ? ObjectAttribute(ObjectAttribute::Array, count)
                                                : ObjectAttribute::Value();
        SharedPtr<Object> object = primitive(classId)->wrap(value.data(), attribute);
        QCOMPARE(streamed(object).toHex(), bytes.toHex());

        // Reading back writes over the same storage.
        QByteArray storage(value.size(), '\0');
        SharedPtr<Object> target = primitive(classId)->wrap(storage.data(), attribute);
        readInto(target, bytes);
        if (classId == 2)
            QCOMPARE(target->toInt64(), 1LL);
        else
            QCOMPARE(storage.toHex(), value.toHex());
    }

    void strings()
    {
        SharedPtr<Object> ab = Inspector::self()->createPrimitive("ab");
        QCOMPARE(streamed(ab).toHex(), QByteArray("000000036162" "00"));
        SharedPtr<Object> none = Inspector::self()->createPrimitive(static_cast<const char *>(nullptr));
        QCOMPARE(streamed(none).toHex(), QByteArray("00000000"));

        SharedPtr<Object> read = Inspector::self()->createPrimitive("old");
        readInto(read, QByteArray::fromHex("00000003787900"));
        QCOMPARE(read->toString(), QString("xy"));
        readInto(read, QByteArray::fromHex("00000000"));
        QVERIFY(read->isNull());

        SharedPtr<Object> list = Inspector::self()->createPrimitive(QList<QString>{"a", "b"});
        QCOMPARE(list->objectAttribute().flags(), 18u);
        QCOMPARE(list->objectAttribute().count(), 2);
        char **strings = static_cast<char **>(list->data());
        QCOMPARE(QByteArray(strings[0]), QByteArray("a"));
        QCOMPARE(QByteArray(strings[1]), QByteArray("b"));
        QCOMPARE(streamed(list).toHex(), QByteArray("000000026100" "000000026200"));
        readInto(list, QByteArray::fromHex("00000002630000000000"));
        strings = static_cast<char **>(list->data());
        QCOMPARE(QByteArray(strings[0]), QByteArray("c"));
        QVERIFY(!strings[1]);
    }

    void ownedStringArrayWithAGap()
    {
        // Released through the class: both strings past the gap, and the array.
        char *first = new char[2]{'a', 0};
        const int firstBlock = ArrayBlockWatch::watchLast();
        char *last = new char[2]{'c', 0};
        const int lastBlock = ArrayBlockWatch::watchLast();
        char **strings = new char *[3]{first, nullptr, last};
        const int arrayBlock = ArrayBlockWatch::watchLast();
        {
            SharedPtr<Object> list = primitive(Inspector::Char)->wrap(strings, ObjectAttribute(18, 3));
            list->setAutoDelete(true);
        }
        QVERIFY(ArrayBlockWatch::released(firstBlock));
        QVERIFY(ArrayBlockWatch::released(lastBlock));
        QVERIFY(ArrayBlockWatch::released(arrayBlock));
    }

    void boolByteReadsTrue()
    {
        bool value = false;
        SharedPtr<Object> object = primitive(Inspector::Bool)->wrap(&value, ObjectAttribute::Value());
        readInto(object, QByteArray::fromHex("05"));
        QCOMPARE(*reinterpret_cast<unsigned char *>(&value), static_cast<unsigned char>(1));
        QCOMPARE(object->toString(), QString("true"));
    }

    void constructors()
    {
        SharedPtr<Object> zero = primitive(Inspector::Int)->construct(0, nullptr);
        QCOMPARE(zero->toInteger(), 0);
        QVERIFY(zero->isAutoDelete());
        SharedPtr<Object> empty = primitive(Inspector::Char)->construct(0, nullptr);
        QCOMPARE(empty->toString(), QString(""));
        QVERIFY(!empty->isNull());

        int source = 7;
        SharedPtr<Object> copy = construct(Inspector::Int, 1, &source);
        SharedPtr<Object> alias = construct(Inspector::Int, 2, &source);
        source = 8;
        QCOMPARE(copy->toInteger(), 7);
        QCOMPARE(alias->toInteger(), 8);
        QVERIFY(!alias->isAutoDelete());

        char text[] = "abc";
        SharedPtr<Object> string = construct(Inspector::Char, 2, text);
        text[0] = 'x';
        QCOMPARE(string->toString(), QString("abc"));

        // One character gives a single-character object.
        char letter = 'q';
        SharedPtr<Object> single = construct(Inspector::Char, 1, &letter);
        QVERIFY(!single->objectAttribute().isPointer());
        QVERIFY(!single->objectAttribute().isArray());
        QCOMPARE(single->toString(), QString("q"));
        QCOMPARE(streamed(single).toHex(), QByteArray("71"));

        QVERIFY(!construct(Inspector::Int, 1, nullptr));
    }

    void wrapAndUnwrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("number") << "42" << 42;
        QTest::newRow("not a number") << "x" << 0;
    }
    void wrapAndUnwrap()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        int n = -1;
        unwrap(wrap(text), &n);
        QCOMPARE(n, number);
        std::string s;
        unwrap(wrap(text.toStdString()), &s);
        QCOMPARE(QString::fromStdString(s), text);
        QString back;
        unwrap(wrap(number), &back);
        QCOMPARE(back, QString::number(number));
    }

    void wrappingUndefinedStops()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--wrap-undefined"});
        QVERIFY(child.waitForFinished(30000));
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY(child.readAllStandardError().contains("Can't wrap object to undefined type"));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--wrap-undefined") == 0) {
        int v = 0;
        Inspector::self()->type(Inspector::Undefined)->wrap(&v, ObjectAttribute::Value());
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_Primitive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_primitive.moc"
