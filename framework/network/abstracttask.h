#ifndef TAVLO_ABSTRACTTASK_H
#define TAVLO_ABSTRACTTASK_H

#include <QtCore/QException>
#include <QtCore/QFuture>
#include <QtCore/QFutureInterface>
#include <QtCore/QObject>
#include <QtCore/QThreadPool>

#include "resultlock.h"

namespace Tavlo {

// Work that runs on a pool thread and answers through a future of T.
template <typename T>
class AbstractTask : public QObject
{
public:
    AbstractTask() = default;
    ~AbstractTask() override = default;

    virtual void doTask(QFutureInterface<T> &futureInterface) = 0;
};

// Queues task->doTask() on the pool and returns its future. QtConcurrent in
// Qt 6 hands out a QPromise, whose interface doTask cannot take, so the
// interface is made here. The task must outlive the run.
template <typename T>
QFuture<T> runTask(AbstractTask<T> *task, QThreadPool *pool = QThreadPool::globalInstance())
{
    QFutureInterface<T> futureInterface;
    futureInterface.setThreadPool(pool);
    futureInterface.reportStarted();
    QFuture<T> future = futureInterface.future();
    pool->start([task, futureInterface]() mutable {
        try {
            task->doTask(futureInterface);
        } catch (const QException &e) {
            ResultLock::reportException(futureInterface, e);
        } catch (...) {
            ResultLock::reportException(futureInterface, QUnhandledException(std::current_exception()));
        }
        futureInterface.reportFinished();
    });
    return future;
}

} // namespace Tavlo

#endif // TAVLO_ABSTRACTTASK_H
