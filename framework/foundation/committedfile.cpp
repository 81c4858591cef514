/*
 * Writes go through one of two backends chosen in open(): QSaveFile normally, or a randomly named
 * plain file beside the target while the process-wide route is active. Whichever pointer open()
 * filled then steers device(), commit() and cancelWriting(), so a route that changes in between
 * does not switch backends. The expected order is open(), writes through device(), then commit(),
 * which releases the file whatever the result. Failure text is kept in the private object because
 * the file that produced it may be gone when errorString() is called.
 */
#include "committedfile.h"

#include <QtCore/QAtomicPointer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Tavlo {

namespace {

// Null until setRoute() is called. The release store there pairs with the acquire load in route(),
// so a thread that sees the pointer also sees the object behind it fully set up.
QAtomicPointer<CommittedFile::Route> g_route;

} // namespace

class CommittedFilePrivate
{
public:
    explicit CommittedFilePrivate(const QString &fileName)
        : target(fileName)
    {}

    bool openRouted(QIODevice::OpenMode mode);

    QString target;
    bool directWriteFallback = false;
    // Set when openRouted() fell back to opening the target itself; there is then nothing to
    // rename or remove.
    bool direct = false;
    bool canceled = false;
    std::unique_ptr<QSaveFile> saveFile;
    std::unique_ptr<QFile> temporary;
    QString error;
};

bool CommittedFilePrivate::openRouted(QIODevice::OpenMode mode)
{
    const QFile existing(target);
    // NewOnly makes open() fail on an existing file, so a name clash leaves that file untouched
    // and costs one attempt. The suffix is padded to eight hex digits: a random 0x2f gives
    // "target.0000002f".
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = target + QStringLiteral(".%1")
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        auto file = std::make_unique<QFile>(name);
        if (file->open(mode | QIODevice::NewOnly)) {
            // The new file will take the target's place, so it is given the target's permissions
            // now.
            if (existing.exists())
                file->setPermissions(existing.permissions());
            temporary = std::move(file);
            return true;
        }
        error = file->errorString();
        if (!QFile::exists(name))
            break; // not a name clash
    }
    if (!directWriteFallback)
        return false;
    auto file = std::make_unique<QFile>(target);
    if (!file->open(mode | QIODevice::Truncate)) {
        error = file->errorString();
        return false;
    }
    direct = true;
    temporary = std::move(file);
    return true;
}

void CommittedFile::setRoute(Route *route)
{
    g_route.storeRelease(route);
}

CommittedFile::Route *CommittedFile::route()
{
    return g_route.loadAcquire();
}

bool CommittedFile::replace(const QString &from, const QString &to, QString *error)
{
    if (Route *route = CommittedFile::route(); route && route->isActive())
        return route->replace(from, to, error);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool CommittedFile::writeWhole(const QString &fileName, const QByteArray &bytes, QString *error)
{
    CommittedFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    const qint64 written = file.device()->write(bytes);
    // A short count is treated like an error, and canceling keeps the partial file from replacing
    // the target. The message is built first because cancelWriting() may destroy the file that
    // holds the error.
    if (written != bytes.size()) {
        *error = written < 0 ? file.errorString()
                             : QStringLiteral("%1 of %2 bytes written").arg(written).arg(bytes.size());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

CommittedFile::CommittedFile(const QString &fileName)
    : d_ptr(new CommittedFilePrivate(fileName))
{
}

CommittedFile::~CommittedFile()
{
    // After commit() both file pointers are null and this does nothing.
    cancelWriting();
}

void CommittedFile::setDirectWriteFallback(bool enabled)
{
    Q_D(CommittedFile);
    d->directWriteFallback = enabled;
}

bool CommittedFile::open(QIODevice::OpenMode mode)
{
    Q_D(CommittedFile);
    d->canceled = false;
    if (Route *route = CommittedFile::route(); route && route->isActive())
        return d->openRouted(mode);
    d->saveFile = std::make_unique<QSaveFile>(d->target);
    d->saveFile->setDirectWriteFallback(d->directWriteFallback);
    if (d->saveFile->open(mode))
        return true;
    d->error = d->saveFile->errorString();
    return false;
}

QFileDevice *CommittedFile::device() const
{
    Q_D(const CommittedFile);
    if (d->temporary)
        return d->temporary.get();
    return d->saveFile.get();
}

bool CommittedFile::setPermissions(QFileDevice::Permissions permissions)
{
    QFileDevice *file = device();
    return file && file->setPermissions(permissions);
}

bool CommittedFile::commit()
{
    Q_D(CommittedFile);
    // A canceled save file skips its own commit, and the reset discards its temporary. A second
    // commit() finds no file and returns false.
    if (d->saveFile) {
        const bool committed = !d->canceled && d->saveFile->commit();
        if (!committed)
            d->error = d->canceled ? QCoreApplication::translate("CommittedFile",
                "Writing canceled.") : d->saveFile->errorString();
        d->saveFile.reset();
        return committed;
    }
    if (!d->temporary) {
        if (d->canceled)
            d->error = QCoreApplication::translate("CommittedFile", "Writing canceled.");
        return false;
    }
    QFile *file = d->temporary.get();
    // Buffered bytes are pushed out before the verdict, so a full disk shows up here and not after
    // the old file has been replaced.
    const bool written = !d->canceled && file->flush() && file->error() == QFileDevice::NoError;
    if (!written && !d->canceled)
        d->error = file->errorString();
    file->close();
    const QString name = file->fileName();
    d->temporary.reset();
    if (d->direct)
        return written;
    // After a failed write the rename is skipped and only the temporary is removed. replace()
    // looks up the route anew instead of reusing the one seen by open().
    if (written && replace(name, d->target, &d->error))
        return true;
    QFile::remove(name);
    if (d->canceled)
        d->error = QCoreApplication::translate("CommittedFile", "Writing canceled.");
    return false;
}

void CommittedFile::cancelWriting()
{
    Q_D(CommittedFile);
    if (d->saveFile) {
        d->saveFile->cancelWriting();
        // The save file stays owned here, so device() still returns it until commit(); a canceled
        // routed temporary is deleted at once and device() returns null.
        d->canceled = true;
        return;
    }
    if (!d->temporary)
        return;
    d->canceled = true;
    if (d->direct)
        return; // the target itself was written: nothing to put back
    d->temporary->close();
    QFile::remove(d->temporary->fileName());
    d->temporary.reset();
}

QString CommittedFile::fileName() const
{
    Q_D(const CommittedFile);
    return d->target;
}

QString CommittedFile::errorString() const
{
    Q_D(const CommittedFile);
    if (d->saveFile && d->error.isEmpty())
        return d->saveFile->errorString();
    if (d->temporary && d->error.isEmpty())
        return d->temporary->errorString();
    return d->error;
}

} // namespace Tavlo
