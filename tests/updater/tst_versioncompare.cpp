/*
 * Checks compareVersion against a table of version pairs with the exact sign expected, then checks
 * it again under parallel load. Qt Test runs compare once per row that compare_data adds, fetching
 * the columns by name, so the names and types in the two methods must match.
 */
#include "versioncompare.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtTest/QtTest>

using LumoUpdater::compareVersion;

class tst_VersionCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compare_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("expected");
        // Results must be exactly -1, 0 or 1, since compare tests for equality and not just for
        // the sign. Equality through "x" does not carry over: "2.x" equals both "2.0" and
        // "2.1.12.x", yet "2.1.12.x" is above "2.0.x".
        const struct { const char *first; const char *second; int expected; } rows[] = {
            { "2.0", "2.1", -1 },
            { "2.1", "2.0", 1 },
            { "2.0", "2.0", 0 },
            { "01.2", "1.2", 0 },
            { "1.07", "1.7", 0 },
            { "1.0", "1-0", 0 },
            { "1.0", "1_0", 0 },
            { "1.0.0", "1.0", 1 },
            { "1.0", "1.0.0", -1 },
            { "1.0-beta", "1.0", -1 },
            { "1.0", "1.0-beta", 1 },
            { "1.0-beta.5", "1.0", -1 },
            { "2.x", "2", -1 },
            { "2", "2.x", 1 },
            { "2.0", "2.x", 0 },
            { "2.x", "2.0", 0 },
            { "2.1.12.x", "2.x", 0 },
            { "2.0.12.x", "2.0.x", 0 },
            { "2.1.12.x", "2.0.x", 1 },
            { "2.x.1", "2.5.9", 0 },
            { "1.X", "1.5", 1 },
            { "1.0rc1", "1.0rc2", -1 },
            { "beta2", "beta10", -1 },
            { "a10", "a9", 1 },
            { "10a", "9a", -1 },
            { "rc", "rc1", -1 },
            { "rc1", "rc", 1 },
            { "rc1", "rcx", 0 },
            { "a01.2", "a1.3", -1 },
            { "1.0rc", "1.0", 1 },
            { "1.0-rc", "1.0", -1 },
            { "1.5", "1.beta", -1 },
            { "1.beta", "1.5", 1 },
            { "RC1", "rc1", -1 },
            { "alpha", "beta", -1 },
            { "", "", 0 },
            { "", "1", -1 },
            { "1", "", 1 },
            { "", "a", -1 },
            { "1.", "1.0", -1 },
            { "1.", "1", -1 },
            { "1.99999999999999999999", "1.5", 1 },
            { "1.99999999999999999999", "1.99999999999999999998", 1 },
        };
        for (const auto &row : rows) {
            QTest::addRow("%s vs %s", row.first, row.second)
                << QString::fromLatin1(row.first) << QString::fromLatin1(row.second) << row.expected;
        }
    }

    void compare()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, expected);
        QCOMPARE(compareVersion(first, second), expected);
    }

    void concurrentCallsAgree()
    {
        QList<int> indexes(2000);
        std::iota(indexes.begin(), indexes.end(), 0);
        const QList<int> results = QtConcurrent::blockingMapped(indexes, [](int i) {
            // For i = 7 this compares "1.7.rc2" with "1.7.rc10". The result must be -1 because 2
            // is below 10 as a number, while plain text order would put "rc10" first.
            return compareVersion(QStringLiteral("1.%1.rc2").arg(i), QStringLiteral("1.%1.rc10").arg(i));
        });
        // One differing result among the 2000 fails the test.
        QCOMPARE(results.count(-1), results.size());
    }
};

QTEST_GUILESS_MAIN(tst_VersionCompare)
#include "tst_versioncompare.moc"
