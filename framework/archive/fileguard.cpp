/*
 * Keeps a mutex-guarded list of held paths; a locker tries its path at once and, if another holder
 * has it, retries from a nested event loop every 100 ms, then gives the path back in its
 * destructor.
 */
#include "fileguard.h"

#include <QtCore/QEventLoop>
#include <QtCore/QMutexLocker>
#include <QtCore/QTimer>

namespace Tavlo {

namespace {
const int RetryInterval = 100; // ms
}

Q_GLOBAL_STATIC(FileGuard, globalFileGuard)

FileGuard *FileGuard::globalObject()
{
    return globalFileGuard();
}

bool FileGuard::tryLock(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    // The check and the append share one lock, so two threads cannot both take a path, and
    // release() has just one occurrence to remove.
    if (path.isEmpty() || m_paths.contains(path))
        return false;
    m_paths.append(path);
    return true;
}

void FileGuard::release(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    m_paths.removeOne(path);
}

FileGuardLocker::FileGuardLocker(const QString &path, FileGuard *guard)
    : m_path(path)
    , m_guard(guard)
{
    // An empty path can never be taken; such a locker holds nothing rather
    // than waiting forever.
    if (!m_guard || m_path.isEmpty())
        return;
    if (m_guard->tryLock(m_path)) {
        m_locked = true;
        return;
    }

    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [this, &loop] {
        if (m_guard->tryLock(m_path)) {
            m_locked = true;
            loop.quit();
        }
    }, Qt::DirectConnection);
    timer.start(RetryInterval);
    while (!m_locked)
        loop.exec();
}

FileGuardLocker::~FileGuardLocker()
{
    if (m_locked)
        m_guard->release(m_path);
}

} // namespace Tavlo
