/*
 * Keeps two runs from changing one installation at once, and refuses a run whose view of it has
 * gone stale. watch() notes a stamp of the registry file, acquire() takes the lock file and
 * compares that stamp, and release() renews it. Until setDirectory() has been called, acquire()
 * succeeds without locking. RunHold wraps the shared instance for a single run.
 */
#include "installationlock.h"

#include "lockfile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sys/stat.h>

namespace Tavlo {

InstallationLock::InstallationLock() = default;

InstallationLock::~InstallationLock()
{
    release();
}

InstallationLock &InstallationLock::instance()
{
    static InstallationLock lock;
    return lock;
}

void InstallationLock::setDirectory(const QString &directory)
{
    // Must come before m_lock is replaced, since release() still unlocks through the old one.
    release();
    m_directory = directory;
    m_lock = std::make_unique<LumoUpdater::LockFile>(
        directory + QLatin1Char('/') + QCoreApplication::applicationName() + QLatin1String(".lock"));
}

bool InstallationLock::isUsed() const
{
    return m_lock != nullptr;
}

bool InstallationLock::isHeld() const
{
    return m_held;
}

bool InstallationLock::isHeldElsewhere() const
{
    return m_heldElsewhere;
}

QString InstallationLock::errorString() const
{
    return m_errorString;
}

// The identity of the watched file: a registry is written beside the old one
// and renamed over it, so the inode changes with every write.
QByteArray InstallationLock::stamp() const
{
    struct stat info;
    // No watched path and a failed stat both give an empty stamp, so a file that appears or
    // vanishes later counts as changed.
    if (m_watched.isEmpty() || ::stat(QFile::encodeName(m_watched).constData(), &info) != 0)
        return QByteArray();
    return QByteArray::number(quint64(info.st_ino)) + ' ' + QByteArray::number(qint64(info.st_size))
        + ' ' + QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qint64(info.st_mtim.tv_nsec));
}

void InstallationLock::watch(const QString &path)
{
    m_watched = path;
    m_seen = stamp();
}

bool InstallationLock::acquire()
{
    m_errorString.clear();
    // Holds are not counted: after a second acquire(), one release() still gives the lock up.
    if (!m_lock || m_held)
        return true;
    const QString program = QCoreApplication::applicationName();
    const QString directory = QDir::toNativeSeparators(m_directory);
    if (!m_lock->lock()) {
        m_heldElsewhere = m_lock->isHeldElsewhere();
        m_errorString = m_heldElsewhere
            ? tr("Another run of %1 is changing the installation in %2. Wait until it has "
                 "finished, then try again.").arg(program, directory)
            : m_lock->errorString();
        return false;
    }
    m_heldElsewhere = false;
    // Compared only under the lock; checked earlier, another run could still write between the
    // check and the lock.
    if (!m_watched.isEmpty() && stamp() != m_seen) {
        m_lock->unlock();
        m_errorString = tr("Another run of %1 changed the installation in %2 after this one "
                           "had read it. Close %1 and start it again.").arg(program, directory);
        return false;
    }
    m_held = true;
    return true;
}

void InstallationLock::release()
{
    if (!m_held)
        return;
    // What this run wrote is what a later acquire() compares with.
    m_seen = stamp();
    // Unlocked after the stamp is taken, or another run's write could pass for this one's.
    m_lock->unlock();
    m_held = false;
}

InstallationLock::RunHold::~RunHold()
{
    if (m_taken)
        InstallationLock::instance().release();
}

bool InstallationLock::RunHold::take()
{
    InstallationLock &lock = InstallationLock::instance();
    // m_taken stays false here, so the destructor leaves a lock held by outer code alone.
    if (!lock.isUsed() || lock.isHeld())
        return true;
    m_taken = lock.acquire();
    return m_taken;
}

} // namespace Tavlo
