#ifndef TAVLO_FILEGUARD_H
#define TAVLO_FILEGUARD_H

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Tavlo {

// The process-wide set of files that some extraction is writing right now.
// Paths are compared exactly: callers pass one absolute form for one file.
class FileGuard
{
    Q_DISABLE_COPY(FileGuard)

public:
    FileGuard() = default;

    // Null once the program's static objects are gone.
    static FileGuard *globalObject();

    bool tryLock(const QString &path);
    void release(const QString &path);

private:
    QMutex m_mutex;
    QStringList m_paths;
};

// Holds one path of a guard for its own lifetime, waiting in a local event
// loop of the calling thread until no other holder has it.
class FileGuardLocker
{
    Q_DISABLE_COPY(FileGuardLocker)

public:
    FileGuardLocker(const QString &path, FileGuard *guard);
    ~FileGuardLocker();

    bool isLocked() const { return m_locked; }

private:
    QString m_path;
    FileGuard *m_guard;
    bool m_locked = false;
};

} // namespace Tavlo

#endif // TAVLO_FILEGUARD_H
