#include "exchangedfile.h"

#include "committedfile.h"

#include <QtCore/QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Tavlo {

class ExchangedFilePrivate
{
public:
    explicit ExchangedFilePrivate(const QString &fileName)
        : target(fileName)
        , spare(fileName + QLatin1String(".previous"))
    {}

    bool writeCommitted(const QByteArray &bytes);
    bool writeSpare(const QByteArray &bytes, qsizetype from);
    bool fail(const char *what);
    void dropSpare();

    const QString target;
    const QString spare;
    QString error;
    // The spare holds the bytes of the write before the last one.
    bool spareKnown = false;
    bool spareExists = false;
    // The target holds the bytes of the last write.
    bool targetKnown = false;
    bool exchangeUnsupported = false;
    qsizetype lastChangedFrom = 0;
};

bool ExchangedFilePrivate::writeCommitted(const QByteArray &bytes)
{
    dropSpare();
    targetKnown = false;
    return CommittedFile::writeWhole(target, bytes, &error);
}

bool ExchangedFilePrivate::fail(const char *what)
{
    error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

void ExchangedFilePrivate::dropSpare()
{
    if (spareExists)
        QFile::remove(spare);
    spareExists = false;
    spareKnown = false;
}

bool ExchangedFilePrivate::writeSpare(const QByteArray &bytes, qsizetype from)
{
    const QByteArray path = QFile::encodeName(spare);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (spareExists ? 0 : O_TRUNC), 0644);
    if (fd < 0)
        return fail("open");
    spareExists = true;
    qsizetype offset = spareKnown ? qBound<qsizetype>(0, qMin(from, lastChangedFrom), bytes.size()) : 0;
    bool ok = true;
    while (ok && offset < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.constData() + offset, size_t(bytes.size() - offset), off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of nothing sets no errno of its own.
        if (written == 0)
            errno = EIO;
        ok = written > 0 || fail("write");
        offset += qMax<ssize_t>(written, 0);
    }
    // As durable as a committed file before it takes the target's place.
    ok = ok && (::ftruncate(fd, off_t(bytes.size())) == 0 || fail("truncate"));
    ok = ok && (::fdatasync(fd) == 0 || fail("sync"));
    ::close(fd);
    return ok;
}

ExchangedFile::ExchangedFile(const QString &fileName)
    : d_ptr(new ExchangedFilePrivate(fileName))
{
}

ExchangedFile::~ExchangedFile()
{
    d_ptr->dropSpare();
}

bool ExchangedFile::write(const QByteArray &bytes, qsizetype changedFrom)
{
    Q_D(ExchangedFile);
    d->error.clear();
    if (d->exchangeUnsupported)
        return d->writeCommitted(bytes);
    if (CommittedFile::Route *route = CommittedFile::route(); route && route->isActive())
        return d->writeCommitted(bytes);

    if (!d->writeSpare(bytes, changedFrom)) {
        d->dropSpare();
        d->targetKnown = false; // the next offsets are not from its bytes
        return false;
    }
    const QByteArray from = QFile::encodeName(d->spare);
    const QByteArray to = QFile::encodeName(d->target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        d->spareKnown = d->targetKnown;
    } else {
        // No file to trade places with yet, or no exchange on this file
        // system: the spare is renamed over the target as a committed file's
        // temporary would be.
        const int exchangeError = errno;
        if (std::rename(from.constData(), to.constData()) != 0) {
            d->fail("rename");
            d->dropSpare();
            d->targetKnown = false;
            return false;
        }
        d->spareExists = false;
        d->spareKnown = false;
        d->exchangeUnsupported = exchangeError != ENOENT;
    }
    d->targetKnown = true;
    d->lastChangedFrom = changedFrom;
    return true;
}

QString ExchangedFile::fileName() const
{
    return d_func()->target;
}

QString ExchangedFile::errorString() const
{
    return d_func()->error;
}

} // namespace Tavlo
