#ifndef INSTALLATIONLOCK_H
#define INSTALLATIONLOCK_H

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <memory>

namespace LumoUpdater {
class LockFile;
}

namespace Tavlo {

// The lock a maintenance tool holds in its installation while it changes it.
// A headless command that changes the installation holds it for its whole
// run; a wizard and the commands that only read take it for a moment at
// start, so that the leftovers of killed runs are tidied by one run only,
// and a wizard takes it again when it starts to change the installation.
// The registry read at start is watched while the lock is not held: a run
// that changed the installation meanwhile makes the wizard's view stale, and
// the wizard is refused rather than writing over that change.
class InstallationLock
{
    Q_DECLARE_TR_FUNCTIONS(InstallationLock)
    Q_DISABLE_COPY(InstallationLock)

public:
    static InstallationLock &instance();

    // The lock file of this program in directory; without one no lock is used.
    void setDirectory(const QString &directory);
    bool isUsed() const;
    bool isHeld() const;
    // Used and held by another run: what killed runs left is not ours to tidy.
    bool isHeldElsewhere() const;

    // false with the reason in errorString() when another run holds the lock
    // or changed the watched file since it was last seen.
    bool acquire();
    void release();
    QString errorString() const;

    // The file whose changes by other runs refuse a later acquire().
    void watch(const QString &path);

    // Holds the lock for one run where it is not held already, and gives it
    // back when the run is over.
    class RunHold
    {
        Q_DISABLE_COPY(RunHold)
    public:
        RunHold() = default;
        ~RunHold();
        // false with the reason in errorString() when the run must not start.
        bool take();
        QString errorString() const { return InstallationLock::instance().errorString(); }

    private:
        bool m_taken = false;
    };

private:
    InstallationLock();
    ~InstallationLock();
    QByteArray stamp() const;

    QString m_directory;
    std::unique_ptr<LumoUpdater::LockFile> m_lock;
    bool m_held = false;
    bool m_heldElsewhere = false;
    QString m_errorString;
    QString m_watched;
    QByteArray m_seen;
};

} // namespace Tavlo

#endif // INSTALLATIONLOCK_H
