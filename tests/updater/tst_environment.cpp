#include "environment.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

using LumoUpdater::Environment;

class tst_Environment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TAVLO_TEST_SYSTEM", "system");
        qputenv("TAVLO_TEST_EMPTIED", "system");
        qunsetenv("TAVLO_TEST_NOWHERE");
        Environment &environment = Environment::instance();
        QCOMPARE(&environment, &Environment::instance());
        environment.setTemporaryValue(QStringLiteral("TAVLO_TEST_EMPTIED"), QString());
        environment.setTemporaryValue(QStringLiteral("TAVLO_TEST_TWICE"), QStringLiteral("first"));
        environment.setTemporaryValue(QStringLiteral("TAVLO_TEST_TWICE"), QStringLiteral("second"));
    }

    void value_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("system only") << QStringLiteral("TAVLO_TEST_SYSTEM") << QStringLiteral("system");
        QTest::newRow("emptied") << QStringLiteral("TAVLO_TEST_EMPTIED") << QString();
        QTest::newRow("stored twice") << QStringLiteral("TAVLO_TEST_TWICE") << QStringLiteral("second");
        QTest::newRow("nowhere") << QStringLiteral("TAVLO_TEST_NOWHERE") << QStringLiteral("default");
        QTest::newRow("letter case") << QStringLiteral("tavlo_test_twice") << QStringLiteral("default");
    }

    void value()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString actual = Environment::instance().value(key, QStringLiteral("default"));
        QCOMPARE(actual, expected);
    }

    void applyToCopiesAndOverrides()
    {
        QProcessEnvironment given;
        given.insert(QStringLiteral("TAVLO_TEST_EMPTIED"), QStringLiteral("given"));
        given.insert(QStringLiteral("OTHER"), QStringLiteral("kept"));

        const QProcessEnvironment result = Environment::instance().applyTo(given);
        QCOMPARE(given.value(QStringLiteral("TAVLO_TEST_EMPTIED")), QStringLiteral("given"));
        QVERIFY(result.contains(QStringLiteral("TAVLO_TEST_EMPTIED")));
        QCOMPARE(result.value(QStringLiteral("TAVLO_TEST_EMPTIED"), QStringLiteral("missing")), QString());
        QCOMPARE(result.value(QStringLiteral("TAVLO_TEST_TWICE")), QStringLiteral("second"));
        QCOMPARE(result.value(QStringLiteral("OTHER")), QStringLiteral("kept"));
    }

    void reachesStartedProcess()
    {
        QProcess process;
        Environment::instance().applyTo(&process);
        process.start(QStringLiteral("/bin/sh"),
                      { QStringLiteral("-c"),
                        QStringLiteral("echo \"${TAVLO_TEST_TWICE}|${TAVLO_TEST_EMPTIED-unset}|"
                                       "${TAVLO_TEST_SYSTEM}|${PATH:+path}\"") });
        QVERIFY(process.waitForFinished(10000));
        // A process that inherited our environment keeps it besides the temporary values.
        QCOMPARE(process.readAllStandardOutput(), QByteArray("second||system|path\n"));
    }
};

QTEST_GUILESS_MAIN(tst_Environment)
#include "tst_environment.moc"
