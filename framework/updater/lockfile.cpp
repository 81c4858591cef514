#include "lockfile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LumoUpdater {

namespace {

const char obtainLockText[] = QT_TRANSLATE_NOOP("LockFile",
    "Cannot obtain the lock for \"%1\": %2.\nThis likely means another instance of the "
    "installer is already running.\nPlease close any other installer sessions and try again.");

} // namespace

class LockFile::Private
{
public:
    explicit Private(const QString &fileName)
        : filename(fileName)
    {}

    QString errorText(const char *text, int errorNumber) const
    {
        return QCoreApplication::translate("LockFile", text)
            .arg(QDir::toNativeSeparators(filename),
                 QString::fromLocal8Bit(std::strerror(errorNumber)));
    }

    bool pathNamesDescriptor() const
    {
        struct stat opened;
        struct stat named;
        if (fstat(handle, &opened) != 0 || lstat(QFile::encodeName(filename).constData(), &named) != 0)
            return false;
        return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    }

    bool writePid() const
    {
        const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
        if (ftruncate(handle, 0) != 0)
            return false;
        qint64 written = 0;
        while (written < pid.size()) {
            const ssize_t count = pwrite(handle, pid.constData() + written,
                                         size_t(pid.size() - written), off_t(written));
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            written += count;
        }
        return true;
    }

    void closeHandle()
    {
        if (handle >= 0)
            ::close(handle);
        handle = -1;
    }

    QString errorString;
    QString filename;
    int handle = -1;
    bool locked = false;
    bool heldElsewhere = false;
};

LockFile::LockFile(const QString &path)
    : d(new Private(path))
{}

// The lock goes with the descriptor; the file stays, as only unlock() removes it.
LockFile::~LockFile()
{
    d->closeHandle();
}

QString LockFile::errorString() const
{
    return d->errorString;
}

bool LockFile::isHeldElsewhere() const
{
    return d->heldElsewhere;
}

bool LockFile::lock()
{
    if (d->locked)
        return true;
    d->errorString.clear();
    d->heldElsewhere = false;

    // A holder that unlocks deletes the file; a lock taken on the deleted file
    // would be worthless, so take it again on the file the path names now.
    static const int attempts = 5;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        d->handle = ::open(QFile::encodeName(d->filename).constData(),
                           O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (d->handle < 0) {
            d->errorString = d->errorText("Cannot create lock file \"%1\": %2", errno);
            return false;
        }

        if (flock(d->handle, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            d->closeHandle();
            d->errorString = d->errorText(obtainLockText, error);
            d->heldElsewhere = error == EWOULDBLOCK;
            return false;
        }

        if (d->pathNamesDescriptor())
            break;
        d->closeHandle();
    }
    if (d->handle < 0) {
        d->errorString = d->errorText(obtainLockText, EWOULDBLOCK);
        d->heldElsewhere = true;
        return false;
    }

    if (!d->writePid()) {
        d->errorString = d->errorText("Cannot write PID to lock file \"%1\": %2", errno);
        flock(d->handle, LOCK_UN | LOCK_NB);
        d->closeHandle();
        return false;
    }

    d->locked = true;
    return true;
}

bool LockFile::unlock()
{
    d->errorString.clear();
    if (!d->locked)
        return true;

    // Removed while still held, so that a process waiting on this file finds
    // the path gone and locks a new file instead of the deleted one.
    if (d->pathNamesDescriptor())
        QFile::remove(d->filename);
    if (flock(d->handle, LOCK_UN | LOCK_NB) != 0) {
        d->errorString = d->errorText("Cannot release the lock for file \"%1\": %2", errno);
        return false;
    }
    d->locked = false;
    d->closeHandle();
    return true;
}

} // namespace LumoUpdater
