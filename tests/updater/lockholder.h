#ifndef TST_LOCKHOLDER_H
#define TST_LOCKHOLDER_H

// A second process of the test binary that holds a lock until its standard
// input closes. Started by LockHolder, run through lockHolderMain.

#include "lockfile.h"
#include "runoncechecker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

#include <cstdio>
#include <cstring>
#include <memory>

namespace LockHolderMode {
static const char lockFile[] = "--hold-lock-file";
static const char runOnceChecker[] = "--hold-run-once-lock";
}

// Returns -1 when argv asks for no helper mode.
inline int lockHolderMain(int argc, char *argv[])
{
    if (argc != 3)
        return -1;
    const bool useLockFile = std::strcmp(argv[1], LockHolderMode::lockFile) == 0;
    if (!useLockFile && std::strcmp(argv[1], LockHolderMode::runOnceChecker) != 0)
        return -1;

    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    std::unique_ptr<LumoUpdater::LockFile> lockFile;
    std::unique_ptr<RunOnceChecker> checker;
    bool locked = false;
    if (useLockFile) {
        lockFile.reset(new LumoUpdater::LockFile(path));
        locked = lockFile->lock();
    } else {
        checker.reset(new RunOnceChecker(path));
        locked = !checker->isRunning(RunOnceChecker::LockFileHeld, QString());
    }
    std::printf(locked ? "locked\n" : "failed\n");
    std::fflush(stdout);

    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, stdin)) {}
    if (lockFile)
        lockFile->unlock();
    return 0;
}

class LockHolder
{
public:
    bool start(const char *mode, const QString &path)
    {
        m_process.start(QCoreApplication::applicationFilePath(), { QLatin1String(mode), path });
        if (!m_process.waitForStarted(10000))
            return false;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(15000))
                return false;
        }
        return m_process.readLine() == "locked\n";
    }

    qint64 pid() const { return m_process.processId(); }

    // Closing its input makes the holder unlock and end.
    bool release()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(15000) && m_process.exitCode() == 0;
    }

    ~LockHolder()
    {
        if (m_process.state() != QProcess::NotRunning)
            release();
    }

private:
    QProcess m_process;
};

#endif // TST_LOCKHOLDER_H
