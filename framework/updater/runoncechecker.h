#ifndef RUNONCECHECKER_H
#define RUNONCECHECKER_H

#include "lockfile.h"
#include "sysinfo.h"

#include <QtCore/QFlags>
#include <QtCore/QString>
#include <QtCore/QStringList>

class RunOnceChecker
{
    Q_DISABLE_COPY(RunOnceChecker)

public:
    enum ConditionFlag {
        LockFileHeld = 0x01,
        SameNameProcess = 0x02
    };
    Q_DECLARE_FLAGS(Conditions, ConditionFlag)

    explicit RunOnceChecker(const QString &filename);
    ~RunOnceChecker();

    bool isRunning(RunOnceChecker::Conditions conditions, const QString &processName);

    // The single-instance lock file of a program of that name, in the
    // temporary folder.
    static QString lockFileName(const QString &applicationName);
    // Removes the lock files of this user directly in directory, of any
    // program's name, that no process holds: those of killed runs. Returns
    // their paths.
    static QStringList removeStaleLocks(const QString &directory);
    // After isRunning(LockFileHeld) said yes: whether another holder has the
    // lock, and the lock file's words for it.
    bool isLockHeldElsewhere() const { return m_lockfile.isHeldElsewhere(); }
    QString lockErrorString() const { return m_lockfile.errorString(); }

private:
    LumoUpdater::LockFile m_lockfile;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RunOnceChecker::Conditions)

// Matches a process by its full executable path, its file name or its base name.
class ProcessnameEquals
{
public:
    explicit ProcessnameEquals(const QString &name)
        : m_name(name)
    {}

    bool operator()(const LumoUpdater::ProcessInfo &process) const;

private:
    QString m_name;
};

#endif // RUNONCECHECKER_H
