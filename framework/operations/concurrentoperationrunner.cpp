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
    QHash<UpdateOperation *, bool> results;
    // A stored exception also marks a future canceled; only these were ours.
    QSet<UpdateOperation *> canceled;
    ConcurrentOperationRunner::Operations *operations = nullptr;
    UpdateOperation::OperationType type = UpdateOperation::Perform;
    QThreadPool *pool = nullptr;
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

    if (!d->operations)
        return d->results;

    QEventLoop loop;
    for (UpdateOperation *operation : std::as_const(*d->operations)) {
        // One step per operation: a second listing would only race the first.
        if (!operation || d->watchers.contains(operation))
            continue;
        auto *watcher = new QFutureWatcher<bool>;
        d->watchers.insert(operation, watcher);
        connect(watcher, &QFutureWatcherBase::finished,
                this, &ConcurrentOperationRunner::onOperationfinished);
        watcher->setFuture(QtConcurrent::run(d->pool, [this, operation] {
            return runOperation(operation);
        }));
    }

    if (!d->watchers.isEmpty()) {
        connect(this, &ConcurrentOperationRunner::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return d->results;
}

void ConcurrentOperationRunner::cancel()
{
    Q_D(ConcurrentOperationRunner);
    for (auto it = d->watchers.cbegin(); it != d->watchers.cend(); ++it) {
        d->canceled.insert(it.key());
        it.value()->cancel();
    }
}

bool ConcurrentOperationRunner::runOperation(UpdateOperation *operation)
{
    emit operationStarted(operation);
    switch (d_func()->type) {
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
    static const char *const states[] = { "backup", "perform", "undo" };
    const int type = d_func()->type;
    if (type >= 0 && type < 3)
        ConcurrentOperationTracer(operation).trace(QLatin1String(states[type]));
}

void ConcurrentOperationRunner::onOperationfinished()
{
    Q_D(ConcurrentOperationRunner);
    auto *watcher = static_cast<QFutureWatcher<bool> *>(sender());
    UpdateOperation *operation = d->watchers.key(watcher, nullptr);

    if (d->canceled.contains(operation)) {
        d->results.insert(operation, false);
    } else {
        bool result = false;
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
    watcher->deleteLater();
    if (d->watchers.isEmpty())
        emit finished();
}

} // namespace Tavlo
