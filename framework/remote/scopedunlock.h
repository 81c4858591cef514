#ifndef TAVLO_SCOPEDUNLOCK_H
#define TAVLO_SCOPEDUNLOCK_H

#include <QtCore/QReadWriteLock>

namespace Tavlo {

// Releases a lock that was taken without a locker (a try-lock that
// succeeded) on every way out, also when a reply read throws.
class ScopedUnlock
{
    Q_DISABLE_COPY(ScopedUnlock)

public:
    explicit ScopedUnlock(QReadWriteLock &lock) : m_lock(lock) {}
    ~ScopedUnlock() { m_lock.unlock(); }

private:
    QReadWriteLock &m_lock;
};

} // namespace Tavlo

#endif // TAVLO_SCOPEDUNLOCK_H
