#include "environment.h"
#include "nulllog.h"
#include "stdoutcapture.h"
#include "stringconversion.h"

#include <QtTest/QtTest>

#include <clocale>
#include <cstdlib>

using Wexel::Environment;

class tst_Environment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(std::setlocale(LC_ALL, "C.UTF-8"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("stored"); // the raw bytes in the environment
        QTest::addColumn<QString>("read");
        QTest::newRow("plain") << QByteArray("value") << QStringLiteral("value");
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("caf\u00e9");
        QTest::newRow("empty") << QByteArray("") << QString();
        QTest::newRow("not the locale's encoding") << QByteArray("\xff\xfe") << QString();
    }

    void roundTrip()
    {
        QFETCH(QByteArray, stored);
        qputenv("TST_ENVIRONMENT", stored);
        QTEST(Environment::getVariableAsQString("TST_ENVIRONMENT"), "read");
        qunsetenv("TST_ENVIRONMENT");
    }

    void setAndUnset()
    {
        Environment::setVariableFromQString(QStringLiteral("TST_ENVIRONMENT"), QStringLiteral("\u00e9t\u00e9"));
        QCOMPARE(qgetenv("TST_ENVIRONMENT"), QByteArray("\xc3\xa9t\xc3\xa9"));
        Environment::setVariable("TST_ENVIRONMENT", "second");
        QCOMPARE(Environment::getVariable("TST_ENVIRONMENT"), std::string("second"));
        Environment::unsetVariable("TST_ENVIRONMENT");
        QVERIFY(!qEnvironmentVariableIsSet("TST_ENVIRONMENT"));
        Environment::setVariable("", "ignored");
        QCOMPARE(Environment::getVariable(""), std::string());
        QCOMPARE(Environment::getVariable("TST_ENVIRONMENT_UNSET"), std::string());
    }

    void conversionFailures_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("unknown encoding") << QByteArray("x") << QByteArray("NO-SUCH-CODESET")
                                          << QByteArray("iconv_open: ");
        QTest::newRow("invalid input") << QByteArray("a\xff") << QByteArray("UTF-8") << QByteArray("iconv: ");
    }

    // A failed conversion gives nothing and says why on standard error.
    void conversionFailures()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, printed);
        std::string result = "unset";
        const QByteArray out = TestSupport::captureStderr(
            [&] { result = Wexel::mbs2mbs(text.toStdString(), from.toStdString(), "UTF-16"); });
        QCOMPARE(result, std::string());
        QVERIFY2(out.startsWith(printed), out.constData());
    }

    void nullLogTakesAnything()
    {
        Wexel::NullLog::self()->log(0, "%s %d", "discarded", 1);
        QCOMPARE(Wexel::NullLog::self(), Wexel::NullLog::self());
    }
};

QTEST_GUILESS_MAIN(tst_Environment)

#include "tst_environment.moc"
