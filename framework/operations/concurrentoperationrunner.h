#ifndef TAVLO_CONCURRENTOPERATIONRUNNER_H
#define TAVLO_CONCURRENTOPERATIONRUNNER_H

#include "updateoperation.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QScopedPointer>

namespace Tavlo {

class ConcurrentOperationRunnerPrivate;

// Applies one step to every operation of a list at once, on a pool of its
// own, while the calling thread keeps delivering its events.
class ConcurrentOperationRunner : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ConcurrentOperationRunner)
    Q_DECLARE_PRIVATE(ConcurrentOperationRunner)

public:
    using Operations = QList<LumoUpdater::UpdateOperation *>;

    explicit ConcurrentOperationRunner(QObject *parent = nullptr);
    ConcurrentOperationRunner(Operations *operations,
                              LumoUpdater::UpdateOperation::OperationType type,
                              QObject *parent = nullptr);
    ~ConcurrentOperationRunner() override;

    // The list stays the caller's and must outlive every run.
    void setOperations(Operations *operations);
    void setType(LumoUpdater::UpdateOperation::OperationType type);
    // 0 means the ideal thread count.
    void setMaxThreadCount(int count);
    int maxThreadCount() const;

    QHash<LumoUpdater::UpdateOperation *, bool> run();

    // Starts one more step on the pool at once, outside run(): a pass that
    // grows while its first steps already run. operationFinished tells its
    // end. False when the runner was canceled or the operation has a step
    // running already.
    bool enqueue(LumoUpdater::UpdateOperation *operation,
                 LumoUpdater::UpdateOperation::OperationType type);
    // Steps started and not yet finished.
    int pendingCount() const;

Q_SIGNALS:
    void operationStarted(LumoUpdater::UpdateOperation *operation);
    // A canceled step that had not yet begun ends with false.
    void operationFinished(LumoUpdater::UpdateOperation *operation, bool result);
    void progressChanged(int completed, int total);
    void finished();

public Q_SLOTS:
    void cancel();

private Q_SLOTS:
    void onOperationStarted(LumoUpdater::UpdateOperation *operation);
    void onOperationfinished();

private:
    bool runOperation(LumoUpdater::UpdateOperation *operation,
                      LumoUpdater::UpdateOperation::OperationType type);
    void startStep(LumoUpdater::UpdateOperation *operation,
                   LumoUpdater::UpdateOperation::OperationType type);

    QScopedPointer<ConcurrentOperationRunnerPrivate> d_ptr;
};

} // namespace Tavlo

#endif // TAVLO_CONCURRENTOPERATIONRUNNER_H
