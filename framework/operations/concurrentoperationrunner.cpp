#include "concurrentoperationrunner.h"

#include "concurrentoperationtracer.h"
#include "errors.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QUnhandledException>

using LumoUpdater::UpdateOperation;

namespace Tavlo {

class ConcurrentOperationRunnerPrivate
{
public:
    void deleteWatchers()
    {
        qDeleteAll(watchers);
        watchers.clear();
    }

    int completed = 0;
    int total = 0;
    QHash<UpdateOperation *, QFutureWatcher<bool> *> watchers;
    // The step of each running operation, for its trace line.
    QHash<UpdateOperation *, UpdateOperation::OperationType> steps;
    QHash<UpdateOperation *, bool> results;
    // A stored exception also marks a future canceled; only these were ours.
    QSet<UpdateOperation *> canceled;
    ConcurrentOperationRunner::Operations *operations = nullptr;
    UpdateOperation::OperationType type = UpdateOperation::Perform;
    QThreadPool *pool = nullptr;
    // Set by cancel(): no further step is started until the next run().
    bool passCanceled = false;
};

ConcurrentOperationRunner::ConcurrentOperationRunner(QObject *parent)
    : QObject(parent)
    , d_ptr(new ConcurrentOperationRunnerPrivate)
{
    d_ptr->pool = new QThreadPool(this);
    connect(this, &ConcurrentOperationRunner::operationStarted,
            this, &ConcurrentOperationRunner::onOperationStarted);
}

ConcurrentOperationRunner::ConcurrentOperationRunner(Operations *operations,
                                                     UpdateOperation::OperationType type,
                                                     QObject *parent)
    : ConcurrentOperationRunner(parent)
{
    setOperations(operations);
    setType(type);
}

ConcurrentOperationRunner::~ConcurrentOperationRunner()
{
    d_ptr->deleteWatchers();
}

void ConcurrentOperationRunner::setOperations(Operations *operations)
{
    Q_D(ConcurrentOperationRunner);
    d->operations = operations;
    d->total = operations ? int(operations->size()) : 0;
}

void ConcurrentOperationRunner::setType(UpdateOperation::OperationType type)
{
    d_func()->type = type;
}

void ConcurrentOperationRunner::setMaxThreadCount(int count)
{
    d_func()->pool->setMaxThreadCount(count == 0 ? QThread::idealThreadCount() : count);
}

int ConcurrentOperationRunner::maxThreadCount() const
{
    return d_func()->pool->maxThreadCount();
}

QHash<UpdateOperation *, bool> ConcurrentOperationRunner::run()
{
    Q_D(ConcurrentOperationRunner);
    d->deleteWatchers();
    d->results.clear();
    d->canceled.clear();
    d->completed = 0;
    d->passCanceled = false;

    if (!d->operations)
        return d->results;

    QEventLoop loop;
    for (UpdateOperation *operation : std::as_const(*d->operations)) {
        // One step per operation: a second listing would only race the first.
        if (!operation || d->watchers.contains(operation))
            continue;
        startStep(operation, d->type);
    }

    if (!d->watchers.isEmpty()) {
        connect(this, &ConcurrentOperationRunner::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return d->results;
}

bool ConcurrentOperationRunner::enqueue(UpdateOperation *operation,
                                        UpdateOperation::OperationType type)
{
    Q_D(ConcurrentOperationRunner);
    if (!operation || d->passCanceled || d->watchers.contains(operation))
        return false;
    startStep(operation, type);
    return true;
}

int ConcurrentOperationRunner::pendingCount() const
{
    return int(d_func()->watchers.size());
}

void ConcurrentOperationRunner::startStep(UpdateOperation *operation,
                                          UpdateOperation::OperationType type)
{
    Q_D(ConcurrentOperationRunner);
    auto *watcher = new QFutureWatcher<bool>;
    d->watchers.insert(operation, watcher);
    d->steps.insert(operation, type);
    connect(watcher, &QFutureWatcherBase::finished,
            this, &ConcurrentOperationRunner::onOperationfinished);
    watcher->setFuture(QtConcurrent::run(d->pool, [this, operation, type] {
        return runOperation(operation, type);
    }));
}

void ConcurrentOperationRunner::cancel()
{
    Q_D(ConcurrentOperationRunner);
    d->passCanceled = true;
    for (auto it = d->watchers.cbegin(); it != d->watchers.cend(); ++it) {
        d->canceled.insert(it.key());
        it.value()->cancel();
    }
}

bool ConcurrentOperationRunner::runOperation(UpdateOperation *operation,
                                            UpdateOperation::OperationType type)
{
    emit operationStarted(operation);
    switch (type) {
    case UpdateOperation::Backup:
        operation->backup();
        return true;
    case UpdateOperation::Perform:
        return operation->performOperation();
    case UpdateOperation::Undo:
        return operation->undoOperation();
    }
    return false;
}

void ConcurrentOperationRunner::onOperationStarted(UpdateOperation *operation)
{
    Q_D(ConcurrentOperationRunner);
    static const char *const states[] = { "backup", "perform", "undo" };
    const int type = d->steps.value(operation, d->type);
    if (type >= 0 && type < 3)
        ConcurrentOperationTracer(operation).trace(QLatin1String(states[type]));
}

void ConcurrentOperationRunner::onOperationfinished()
{
    Q_D(ConcurrentOperationRunner);
    auto *watcher = static_cast<QFutureWatcher<bool> *>(sender());
    UpdateOperation *operation = d->watchers.key(watcher, nullptr);

    bool result = false;
    if (d->canceled.contains(operation)) {
        d->results.insert(operation, false);
    } else {
        try {
            result = watcher->result();
        } catch (const Error &error) {
            qCritical() << "Caught exception:" << error.message();
        } catch (const QUnhandledException &) {
            qCritical() << "Caught unhandled exception in:" << Q_FUNC_INFO;
        } catch (...) {
            qCritical() << "Caught unhandled exception in:" << Q_FUNC_INFO;
        }
        d->results.insert(operation, result);
        ++d->completed;
        emit progressChanged(d->completed, d->total);
    }

    d->watchers.remove(operation);
    d->steps.remove(operation);
    watcher->deleteLater();
    emit operationFinished(operation, result);
    if (d->watchers.isEmpty())
        emit finished();
}

} // namespace Tavlo
