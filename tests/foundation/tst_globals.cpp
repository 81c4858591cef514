/*
 * Checks the names of the logging categories, that a category accessor keeps returning one object,
 * and which names are offered for selection. The name check is table driven: categoryNames_data()
 * collects actual and expected strings as rows, and QtTest runs categoryNames() once for each row.
 * Nothing is shared between the cases, so they can run alone or in any order.
 */
#include "globals.h"

#include <QtTest/QtTest>

class tst_Globals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void categoryNames_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // The category names are plain C strings, so they are turned into QString here to compare
        // as text and not as pointers.
        QTest::newRow("server") << QString::fromLatin1(Tavlo::lcServer().categoryName())
                                << QStringLiteral("tavlo.server");
        QTest::newRow("installlog") << QString::fromLatin1(Tavlo::lcInstallerInstallLog().categoryName())
                                    << QStringLiteral("tavlo.installer.installlog");
        QTest::newRow("progress") << QString::fromLatin1(Tavlo::lcProgressIndicator().categoryName())
                                  << QStringLiteral("tavlo.progress.indicator");
        QTest::newRow("developer") << QString::fromLatin1(Tavlo::lcDeveloperBuild().categoryName())
                                   << QStringLiteral("tavlo.developer.build");
    }
    void categoryNames()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void sameObjectAndDebugEnabled()
    {
        // Comparing addresses shows that two calls give the same category object and not equal
        // copies.
        QCOMPARE(&Tavlo::lcServer(), &Tavlo::lcServer());
        QVERIFY(Tavlo::lcDeveloperBuild().isDebugEnabled());
    }

    void offeredNames()
    {
        // List comparison goes by position, so a change in the order of the offered names fails
        // here as well as a missing one.
        const QStringList expected = { QStringLiteral("tavlo.installer.installlog"),
                                       QStringLiteral("tavlo.server"),
                                       QStringLiteral("tavlo.developer.build"),
                                       QStringLiteral("js") };
        QCOMPARE(Tavlo::loggingCategories(), expected);
        QVERIFY(!Tavlo::loggingCategories().contains(QStringLiteral("tavlo.progress.indicator")));
    }
};

QTEST_GUILESS_MAIN(tst_Globals)
#include "tst_globals.moc"
