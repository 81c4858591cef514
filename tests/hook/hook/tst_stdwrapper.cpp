#include "argument.h"
#include "constructor.h"
#include "inspector.h"
#include "signature.h"
#include "stdwrapper.h"

#include <QtTest/QtTest>

using namespace Wexel;

class tst_StdWrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initMakesEachClassOnce()
    {
        const int before = Inspector::self()->numClasses();
        StdWrapper::init(nullptr);
        const Class *basic = Inspector::self()->type(QStringLiteral("std::basic_string<char>"));
        const Class *plain = Inspector::self()->type(QStringLiteral("std::string"));
        QVERIFY(basic && plain && basic != plain);
        QCOMPARE(Inspector::self()->numClasses(), before + 2);
        StdWrapper::init(nullptr);
        QCOMPARE(Inspector::self()->numClasses(), before + 2);
        QCOMPARE(Inspector::self()->type(QStringLiteral("std::string")), plain);
        QCOMPARE(plain->super(), nullptr);
        QCOMPARE(plain->numMethods(), 0);
        QCOMPARE(plain->numProperties(), 0);
    }

    void constructorTakesACString()
    {
        StdWrapper::init(nullptr);
        const Class *cls = Inspector::self()->type(QStringLiteral("std::string"));
        QCOMPARE(cls->numConstructors(), 1);
        const Signature &signature = cls->constructor(0)->signature();
        QCOMPARE(signature.size(), 1);
        const Argument &s = signature.first();
        QCOMPARE(s.name(), QStringLiteral("s"));
        QCOMPARE(s.type(), Inspector::self()->type(int(Inspector::Char)));
        QVERIFY(s.attribute().isPointer());
    }

    // UTF-8 both ways: into the standard string and back out as a C string.
    void keepsUtf8BytesBothWays()
    {
        StdWrapper::init(nullptr);
        const Class *cls = Inspector::self()->type(QStringLiteral("std::string"));
        const QString text = QStringLiteral("h\u00e9llo");
        SharedPtr<Object> made = cls->construct(ObjectList{Inspector::self()->createPrimitive(text)});
        QVERIFY(made);
        QCOMPARE(made->type(), cls);
        QVERIFY(made->isAutoDelete());
        QCOMPARE(*static_cast<const std::string *>(made->data()), std::string("h\xc3\xa9llo"));

        const Class *charClass = Inspector::self()->type(int(Inspector::Char));
        QVERIFY(cls->canCastTo(charClass, true));
        SharedPtr<Object> back = cls->castTo(made, charClass, true);
        QVERIFY(back);
        QCOMPARE(QByteArray(static_cast<const char *>(back->data())), QByteArray("h\xc3\xa9llo"));
        QCOMPARE(back->toString(), text);
    }

    void castsOnlyToACString_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("pointer");
        QTest::newRow("char, no pointer") << int(Inspector::Char) << false;
        QTest::newRow("int pointer") << int(Inspector::Int) << true;
    }

    void castsOnlyToACString()
    {
        QFETCH(int, target);
        QFETCH(bool, pointer);
        StdWrapper::init(nullptr);
        const Class *cls = Inspector::self()->type(QStringLiteral("std::string"));
        const Class *targetClass = Inspector::self()->type(target);
        SharedPtr<Object> made =
            cls->construct(ObjectList{Inspector::self()->createPrimitive(QStringLiteral("x"))});
        QVERIFY(!cls->canCastTo(targetClass, pointer));
        QVERIFY(!cls->castTo(made, targetClass, pointer));
    }

    void constructingWithoutArgumentGivesNull()
    {
        StdWrapper::init(nullptr);
        const Class *cls = Inspector::self()->type(QStringLiteral("std::string"));
        QVERIFY(!cls->construct(0, ObjectList(), cls->constructor(0)));
    }
};

QTEST_GUILESS_MAIN(tst_StdWrapper)
#include "tst_stdwrapper.moc"
