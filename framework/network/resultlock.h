#ifndef TAVLO_RESULTLOCK_H
#define TAVLO_RESULTLOCK_H

#include <QtCore/QException>
#include <QtCore/QFutureInterface>
#include <QtCore/QMutex>

#include <functional>
#include <optional>

namespace Tavlo {

// A task's future keeps its results and its exception in one union: an
// exception reported while another thread reads a result makes the reader
// take the one for the other (Qt reads a result in two steps, checking for
// an exception without a lock). Every exception of a task's future is
// reported here, and results read while the task runs are read here, under
// one lock.
class ResultLock
{
public:
    // Fails the future; its results stay where they are.
    static void reportException(QFutureInterfaceBase &futureInterface, const QException &exception);

    // The result at index once it is in, none when the future failed.
    template <typename T>
    static std::optional<T> readyResult(const QFutureInterface<T> &futureInterface, int index)
    {
        const QMutexLocker locker(&mutex());
        if (futureInterface.hasException() || !futureInterface.isResultReadyAt(index))
            return std::nullopt;
        if (seams().beforeRead)
            seams().beforeRead();
        return futureInterface.resultReference(index);
    }

    // For tests that force an order: beforeRead runs between the check and
    // the read, reportWaits when a report waits for a read.
    struct Seams
    {
        std::function<void()> beforeRead;
        std::function<void()> reportWaits;
    };
    static Seams &seams();

private:
    static QMutex &mutex();
};

} // namespace Tavlo

#endif // TAVLO_RESULTLOCK_H
