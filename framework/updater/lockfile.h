#ifndef LUMOUPDATER_LOCKFILE_H
#define LUMOUPDATER_LOCKFILE_H

#include <QtCore/QScopedPointer>
#include <QtCore/QString>

namespace LumoUpdater {

// An exclusive whole-file lock holding the holder's process id.
class LockFile
{
    Q_DISABLE_COPY(LockFile)

public:
    explicit LockFile(const QString &path);
    ~LockFile();

    QString errorString() const;
    // Whether the last lock() failed because another holder has the lock,
    // not for a reason of the file itself.
    bool isHeldElsewhere() const;

    bool lock();
    bool unlock();

private:
    class Private;
    QScopedPointer<Private> d;
};

} // namespace LumoUpdater

#endif // LUMOUPDATER_LOCKFILE_H
