#include "resultlock.h"

#include <QtCore/QScopeGuard>

namespace Tavlo {

QMutex &ResultLock::mutex()
{
    static QMutex lock;
    return lock;
}

ResultLock::Seams &ResultLock::seams()
{
    static Seams hooks;
    return hooks;
}

void ResultLock::reportException(QFutureInterfaceBase &futureInterface, const QException &exception)
{
    if (!mutex().tryLock()) {
        if (seams().reportWaits)
            seams().reportWaits();
        mutex().lock();
    }
    const auto unlock = qScopeGuard([] { mutex().unlock(); });
    // The base class only sets the exception, under the interface's lock;
    // QFutureInterface<T> would first clear the results without it.
    futureInterface.reportException(exception);
}

} // namespace Tavlo
