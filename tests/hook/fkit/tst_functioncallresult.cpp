#include "functioncallresult.h"

#include <QtTest/QtTest>

using namespace Wexel;

namespace {
template<typename T>
struct Recorder : ResponseListener<T>
{
    QList<FunctionCallResult<T>> results;
    void response(FunctionCallResult<T> result) override { results.append(result); }
};
}

class tst_FunctionCallResult : public QObject
{
    Q_OBJECT

private slots:
    void valueOrError()
    {
        auto failed = FunctionCallResult<int>::error("no such object");
        QVERIFY(failed.isError());
        QCOMPARE(failed.errorMessage(), QString("no such object"));
        QCOMPARE(failed.value(), 0);

        auto done = FunctionCallResult<QString>::success("x");
        QVERIFY(!done.isError());
        QCOMPARE(done.value(), QString("x"));

        // An empty text is success, whatever the value.
        QVERIFY(!FunctionCallResult<int>::error(QString()).isError());
        QVERIFY(FunctionCallResult<void>::error("late").isError());
        QVERIFY(!FunctionCallResult<void>::success().isError());
    }

    void listenersReceiveTheResult()
    {
        Recorder<int> ints;
        ints.success(4);
        ints.error("gone");
        QCOMPARE(ints.results.size(), 2);
        QCOMPARE(ints.results[0].value(), 4);
        QVERIFY(!ints.results[0].isError());
        QCOMPARE(ints.results[1].errorMessage(), QString("gone"));
        QCOMPARE(ints.results[1].value(), 0);

        Recorder<void> voids;
        voids.error("refused");
        QCOMPARE(voids.results.size(), 1);
        QCOMPARE(voids.results[0].errorMessage(), QString("refused"));
    }
};

QTEST_APPLESS_MAIN(tst_FunctionCallResult)
#include "tst_functioncallresult.moc"
