#include "runoncechecker.h"

#include "globals.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

#include <algorithm>

RunOnceChecker::RunOnceChecker(const QString &filename)
    : m_lockfile(filename)
{}

RunOnceChecker::~RunOnceChecker()
{
    if (!m_lockfile.unlock())
        qCWarning(Tavlo::lcInstallerInstallLog).noquote() << m_lockfile.errorString();
}

bool RunOnceChecker::isRunning(RunOnceChecker::Conditions conditions, const QString &processName)
{
    if (conditions.testFlag(SameNameProcess)) {
        const QList<LumoUpdater::ProcessInfo> processes = LumoUpdater::runningProcesses();
        const auto count = std::count_if(processes.cbegin(), processes.cend(),
                                         ProcessnameEquals(processName));
        return count > 1;
    }
    if (conditions.testFlag(LockFileHeld)) {
        if (m_lockfile.lock())
            return false;
        // A held lock is only a hint: the caller decides, and names the
        // reason, if the run is refused. A file that cannot be locked at all
        // is worth a line.
        if (!m_lockfile.isHeldElsewhere())
            qCWarning(Tavlo::lcInstallerInstallLog).noquote() << m_lockfile.errorString();
        return true;
    }
    return false;
}

bool ProcessnameEquals::operator()(const LumoUpdater::ProcessInfo &process) const
{
    if (process.name == m_name)
        return true;
    const QFileInfo info(process.name);
    return info.fileName() == m_name || info.baseName() == m_name;
}
