/*
 * Checks the item and result value types, the item list a task keeps, and how results and
 * exceptions travel from a pool thread to the caller. FunctionTask turns a lambda into doTask, so
 * a test decides what is reported or thrown; runTask starts it and returns a QFuture, on which the
 * test waits before it reads what the pool thread wrote. An exception may be reported through the
 * QFutureInterface or simply thrown out of doTask, and in both cases it surfaces again at
 * waitForFinished in the test's thread.
 */
#include "abstractfiletask.h"
#include "authenticationrequiredexception.h"
#include "metadownloadexception.h"
#include "taskexception.h"

#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <functional>

using namespace Tavlo;

namespace {

// Runs a function as doTask on a pool thread and records that thread.
class FunctionTask : public AbstractFileTask
{
public:
    // The function is moved into the member and called later on another thread, so whatever a
    // lambda captures by reference has to live until the test has waited for the future.
    explicit FunctionTask(std::function<void(QFutureInterface<FileTaskResult> &)> body)
        : m_body(std::move(body))
    {}
    void doTask(QFutureInterface<FileTaskResult> &fi) override
    {
        // Written on the pool thread without a lock; the test reads it only after waitForFinished,
        // which orders the two accesses.
        thread = QThread::currentThread();
        m_body(fi);
    }
    // Stays null until doTask runs, which lets a test tell a task that never started from one that
    // ran on the caller's own thread.
    QThread *thread = nullptr;

private:
    std::function<void(QFutureInterface<FileTaskResult> &)> m_body;
};

// Builds a result with nothing but a target, which is enough to tell two results apart.
FileTaskResult resultFor(const QString &target)
{
    FileTaskResult result;
    result.insert(TargetRole, target);
    return result;
}

} // namespace

class tst_AbstractFileTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsAndResults()
    {
        QCOMPARE(FileTaskItem().source(), QString());
        QCOMPARE(FileTaskResult().target(), QString());
        // An item without roles gives an invalid QVariant for a role, while source() reads as an
        // empty string.
        QVERIFY(!FileTaskItem().value(SourceRole).isValid());

        const FileTaskItem one(QStringLiteral("http://a/b"));
        QCOMPARE(one.source(), QStringLiteral("http://a/b"));
        // With one argument the target role stays unset rather than empty, so a reader can tell
        // that no target was given.
        QVERIFY(!one.value(TargetRole).isValid());

        FileTaskItem two(QStringLiteral("s"), QStringLiteral("t"));
        QCOMPARE(two.value(TargetRole).toString(), QStringLiteral("t"));
        // Inserting a role that is already there replaces its value, here t by u.
        two.insert(TargetRole, QStringLiteral("u"));
        QCOMPARE(two.value(TargetRole).toString(), QStringLiteral("u"));

        // Copies share the hash but writes stay local to the copy.
        FileTaskItem copy = two;
        copy.insert(ComponentNameRole, QStringLiteral("c"));
        QVERIFY(!two.value(ComponentNameRole).isValid());

        // An item travels inside a result.
        FileTaskResult result;
        // The item is wrapped in a QVariant as a metatype of its own and must come back with the
        // role that was set on the copy.
        result.insert(TaskItemRole, QVariant::fromValue(copy));
        QCOMPARE(result.value(TaskItemRole).value<FileTaskItem>().value(ComponentNameRole).toString(),
                 QStringLiteral("c"));
    }

    void metaTypeNames()
    {
        AbstractFileTask::registerMetaTypes();
        // The second call must leave the lookups below working, so that several users may register
        // the types.
        AbstractFileTask::registerMetaTypes();
        // fromName finds a type by its exact string, namespace included; an unknown name gives an
        // invalid QMetaType and fails the comparison.
        QCOMPARE(QMetaType::fromName("Tavlo::FileTaskItem"), QMetaType::fromType<FileTaskItem>());
        QCOMPARE(QMetaType::fromName("Tavlo::FileTaskResult"), QMetaType::fromType<FileTaskResult>());
        QCOMPARE(QMetaType::fromName("Tavlo::TaskException"), QMetaType::fromType<TaskException>());
    }

    void itemList()
    {
        FunctionTask task([](QFutureInterface<FileTaskResult> &) {});
        QVERIFY(task.taskItems().isEmpty());
        // Both add calls append, so the list keeps the order of the calls: a, b, then c.
        task.addTaskItems({ FileTaskItem(QStringLiteral("a")), FileTaskItem(QStringLiteral("b")) });
        task.addTaskItem(FileTaskItem(QStringLiteral("c")));
        QStringList sources;
        for (const FileTaskItem &item : task.taskItems())
            sources << item.source();
        QCOMPARE(sources, QStringList({ "a", "b", "c" }));

        // The set calls replace the whole list: three items become one, and an empty list clears
        // it.
        task.setTaskItem(FileTaskItem(QStringLiteral("d")));
        QCOMPARE(task.taskItems().size(), 1);
        QCOMPARE(task.taskItems().first().source(), QStringLiteral("d"));
        task.setTaskItems({});
        QVERIFY(task.taskItems().isEmpty());

        // Inherits the base constructors, so that each way of giving a task its first item can be
        // tried without a lambda.
        class Plain : public AbstractFileTask
        {
        public:
            using AbstractFileTask::AbstractFileTask;
            void doTask(QFutureInterface<FileTaskResult> &) override {}
        };
        QCOMPARE(Plain(QStringLiteral("s")).taskItems().first().source(), QStringLiteral("s"));
        QVERIFY(!Plain(QStringLiteral("s")).taskItems().first().value(TargetRole).isValid());
        QCOMPARE(Plain(QStringLiteral("s"), QStringLiteral("t")).taskItems().first()
                     .value(TargetRole).toString(), QStringLiteral("t"));
        QCOMPARE(Plain(FileTaskItem(QStringLiteral("x"))).taskItems().size(), 1);
    }

    void resultsOnPoolThread()
    {
        FunctionTask task([](QFutureInterface<FileTaskResult> &fi) {
            // The second argument is the index, which fixes the place in results() whatever the
            // order of reporting.
            fi.reportResult(resultFor(QStringLiteral("one")), 0);
            fi.reportResult(resultFor(QStringLiteral("two")), 1);
        });
        QFuture<FileTaskResult> future = runTask<FileTaskResult>(&task);
        future.waitForFinished();
        // The thread pointer is only compared and not dereferenced, since the pool may end an idle
        // thread at some point.
        QVERIFY(task.thread && task.thread != QThread::currentThread());
        const QList<FileTaskResult> results = future.results();
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.at(1).target(), QStringLiteral("two"));
    }

    // Raised on a pool thread, caught here by type with all members intact.
    void authenticationExceptionCrossesThreads()
    {
        FileTaskItem item(QStringLiteral("http://h/x"), QStringLiteral("/tmp/x"));
        item.insert(ComponentNameRole, QStringLiteral("comp"));
        const QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.local"), 3128,
                                  QStringLiteral("u"), QStringLiteral("p"));

        // Captures item and proxy by reference; both outlive the run because waitForFinished
        // returns only after it has ended.
        FunctionTask task([&](QFutureInterface<FileTaskResult> &fi) {
            fi.reportResult(resultFor(QStringLiteral("discarded")), 0);
            AuthenticationRequiredException e(AuthenticationRequiredException::Server,
                                              QStringLiteral("realm at h"));
            e.setProxy(proxy);
            e.setTaskItem(item);
            fi.reportException(e);
            // Only the first exception of a run counts.
            fi.reportException(TaskException(QStringLiteral("second")));
        });
        QFuture<FileTaskResult> future = runTask<FileTaskResult>(&task);
        bool caught = false;
        try {
            // This call already rethrows the stored exception; results() is reached only if it
            // does not.
            future.waitForFinished();
            future.results();
        } catch (const AuthenticationRequiredException &e) {
            caught = true;
            QCOMPARE(e.type(), AuthenticationRequiredException::Server);
            QCOMPARE(e.message(), QStringLiteral("realm at h"));
            QCOMPARE(e.proxy(), proxy);
            QCOMPARE(e.taskItem().source(), item.source());
            QCOMPARE(e.taskItem().value(ComponentNameRole).toString(), QStringLiteral("comp"));
        }
        // The comparisons sit inside the handler, so without this flag the test would pass when
        // nothing is thrown.
        QVERIFY(caught);
        // An exception cancels the future and drops the result that was stored before it.
        QVERIFY(future.isCanceled());
        QCOMPARE(future.resultCount(), 0);
    }

    void exceptionHierarchy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("caughtAsTaskException");
        QTest::newRow("task") << 0 << true;
        QTest::newRow("authentication") << 1 << true;
        QTest::newRow("meta") << 2 << false;
        QTest::newRow("other") << 3 << false;
    }
    void exceptionHierarchy()
    {
        QFETCH(int, kind);
        QFETCH(bool, caughtAsTaskException);

        FunctionTask task([kind](QFutureInterface<FileTaskResult> &) {
            switch (kind) {
            case 0: throw TaskException(QStringLiteral("m"));
            case 1: throw AuthenticationRequiredException(AuthenticationRequiredException::Proxy,
                                                          QStringLiteral("m"));
            case 2: throw MetaDownloadException(QStringLiteral("m"));
            // A type that is not a QException cannot be cloned for another thread, so it arrives
            // as QUnhandledException.
            default: throw std::runtime_error("m");
            }
        });
        QFuture<FileTaskResult> future = runTask<FileTaskResult>(&task);
        int caughtBy = -1;
        try {
            // Handlers are tried in order. The authentication exception has to land in the first
            // one, as a kind of TaskException, so caughtBy 0 stands for kinds 0 and 1.
            future.waitForFinished();
        } catch (const TaskException &e) {
            caughtBy = 0;
            QCOMPARE(e.message(), QStringLiteral("m"));
        } catch (const MetaDownloadException &e) {
            caughtBy = 2;
            QCOMPARE(e.message(), QStringLiteral("m"));
        } catch (const QUnhandledException &) {
            caughtBy = 3;
        }
        QCOMPARE(caughtBy == 0, caughtAsTaskException);
        QVERIFY(caughtBy != -1);
        // Kinds 0 and 1 share a handler, so only 2 and 3 can be compared with the handler's
        // number.
        if (kind >= 2)
            QCOMPARE(caughtBy, kind);
    }

    void cloneKeepsMembers()
    {
        AuthenticationRequiredException e(AuthenticationRequiredException::Proxy,
                                          QStringLiteral("Proxy requires authentication."));
        const QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("p"), 8080);
        e.setProxy(proxy);
        // clone() hands over a new object, which the scoped pointer deletes after the handler has
        // run.
        QScopedPointer<QException> clone(e.clone());
        try {
            // Called through the base pointer, raise() must still throw the derived type;
            // otherwise the handler below would not match and the members would be lost.
            clone->raise();
            QFAIL("raise() returned");
        } catch (const AuthenticationRequiredException &copy) {
            QCOMPARE(copy.type(), AuthenticationRequiredException::Proxy);
            QCOMPARE(copy.proxy(), proxy);
            QCOMPARE(copy.message(), e.message());
            // No item was set on the original, so the copy must hold one without a source.
            QVERIFY(!copy.taskItem().value(SourceRole).isValid());
        }
    }
};

QTEST_GUILESS_MAIN(tst_AbstractFileTask)
#include "tst_abstractfiletask.moc"
