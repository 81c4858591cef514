#include "flist.h"
#include "fvector.h"

#include <QtTest/QtTest>

class tst_FList : public QObject
{
    Q_OBJECT

private slots:
    void positionsSurviveOtherChanges()
    {
        FList<int> list;
        FListIterator<int> two = list.append(2);
        list.prepend(1);
        FListIterator<int> four = list.append(4);
        FListIterator<int> three = list.insert(four, 3);
        QCOMPARE(*three, 3);
        QCOMPARE(std::vector<int>(list.begin(), list.end()), std::vector<int>({1, 2, 3, 4}));

        // Removing a neighbour leaves the other positions pointing where they did.
        QCOMPARE(list.remove(three), four);
        QCOMPARE(*two, 2);
        QCOMPARE(*four, 4);
        QCOMPARE(list.remove(four), list.end());
        QCOMPARE(list.last(), 2);
        QCOMPARE(list.count(), 2);
    }

    void findRevFindsTheLastEqual()
    {
        FList<int> list{5, 7, 5, 9};
        FListIterator<int> found = list.findRev(5);
        QVERIFY(found != list.end());
        QCOMPARE(std::distance(list.begin(), found), 2);
        QCOMPARE(list.findRev(8), list.end());
        const FList<int> &constant = list;
        QCOMPARE(std::distance(constant.begin(), constant.findRev(9)), 3);
        FList<int> empty;
        QVERIFY(empty.isEmpty());
        QCOMPARE(empty.findRev(1), empty.end());
    }

    void vectorResizeKeepsThePrefixAndCopiesDeeply()
    {
        FVector<QString> vector(3);
        QCOMPARE(vector.count(), 3);
        QVERIFY(vector[2].isNull());
        vector[0] = "a";
        vector[1] = "b";
        vector[2] = "c";

        FVector<QString> copy = vector;
        copy[0] = "changed";
        QCOMPARE(vector[0], QString("a"));

        vector.resize(2);
        QCOMPARE(vector.count(), 2);
        QCOMPARE(vector[1], QString("b"));
        vector.resize(4);
        QCOMPARE(vector[1], QString("b"));
        QVERIFY(vector[3].isNull());
        vector.resize(0);
        QVERIFY(vector.isEmpty());
        FVector<QString> &same = copy;
        copy = same;
        QCOMPARE(copy[2], QString("c"));
    }
};

QTEST_APPLESS_MAIN(tst_FList)
#include "tst_flist.moc"
