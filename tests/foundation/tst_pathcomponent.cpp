/*
 * Runs isSafePathComponent() over a table of names: a single file or directory name is accepted,
 * while empty names, "." and "..", separators and embedded NULs are refused.
 */
#include "pathcomponent.h"

#include <QtTest/QtTest>

class tst_PathComponent : public QObject
{
    Q_OBJECT

private slots:
    void check_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");

        QTest::newRow("plain") << QStringLiteral("license.txt") << true;
        QTest::newRow("dotted component name") << QStringLiteral("qt.tools.a-b") << true;
        // Dots alone are no reason to refuse; just the exact names "." and ".." are.
        QTest::newRow("leading dots") << QStringLiteral("..license") << true;
        QTest::newRow("three dots") << QStringLiteral("...") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("sub/license.txt") << false;
        QTest::newRow("parent path") << QStringLiteral("../../etc/passwd") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\x") << false;
        // The explicit length keeps the NUL in the string. Without it the conversion would stop
        // after "a", which is an acceptable name.
        QTest::newRow("nul") << QString::fromUtf16(u"a\0b", 3) << false;
    }

    void check()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(Tavlo::isSafePathComponent(name), safe);
    }
};

QTEST_GUILESS_MAIN(tst_PathComponent)

#include "tst_pathcomponent.moc"
