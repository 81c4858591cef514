#include "fileio.h"

#include "committedfile.h"
#include "errors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileDevice>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <QtCore/QVarLengthArray>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavlo {

namespace {

// Smaller copies are not worth the system calls around a kernel copy.
constexpr qint64 KernelCopyThreshold = 64 * 1024;
constexpr qint64 KernelCopyChunk = qint64(1) << 30;

QString tr(const char *text)
{
    return QCoreApplication::translate("Tavlo", text);
}

void openWithMode(QFileDevice *device, QIODevice::OpenMode mode, const char *message)
{
    if (!device->open(mode)) {
        throw Error(tr(message).arg(QDir::toNativeSeparators(device->fileName()),
                                    device->errorString()));
    }
}

} // namespace

void openForRead(QFileDevice *device)
{
    openWithMode(device, QIODevice::ReadOnly, QT_TRANSLATE_NOOP("Tavlo",
        "Cannot open file \"%1\" for reading: %2"));
}

void openForWrite(QFileDevice *device)
{
    openWithMode(device, QIODevice::WriteOnly, QT_TRANSLATE_NOOP("Tavlo",
        "Cannot open file \"%1\" for writing: %2"));
}

void openForAppend(QFileDevice *device)
{
    openWithMode(device, QIODevice::WriteOnly | QIODevice::Append, QT_TRANSLATE_NOOP("Tavlo",
        "Cannot open file \"%1\" for writing: %2"));
}

bool openForReadWithOwnRights(QFile *file)
{
    const QString name = file->fileName();
    if (file->isOpen() || !name.startsWith(QLatin1Char('/')))
        return false;
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    // A handle, unlike a name, takes Qt's own engine.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        file->setFileName(name);
        return false;
    }
    // For messages: opened by handle, the file has no name of its own.
    file->setObjectName(name);
    return true;
}

qint64 blockingRead(QFileDevice *device, char *buffer, qint64 size)
{
    if (device->atEnd())
        return 0;

    qint64 wanted = size;
    qint64 done = 0;
    while (wanted > 0) {
        const qint64 read = device->read(buffer + done, wanted);
        if (read <= 0) {
            throw Error(tr(QT_TRANSLATE_NOOP("Tavlo", "Read failed after %1 bytes: %2"))
                            .arg(done).arg(device->errorString()));
        }
        done += read;
        wanted -= read;
    }
    return size;
}

QString writeFailureText(const QFileDevice *device)
{
    // A handle opened past the file engines keeps its name as object name.
    const QString name = device->fileName().isEmpty() ? device->objectName() : device->fileName();
    const QFileInfo file(name);
    if (name.isEmpty())
        return tr(QT_TRANSLATE_NOOP("Tavlo", "Cannot write: %1")).arg(device->errorString());
    return tr(QT_TRANSLATE_NOOP("Tavlo", "Cannot write \"%1\" in \"%2\": %3"))
        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()), device->errorString());
}

qint64 blockingWrite(QFileDevice *device, const char *data, qint64 size)
{
    qint64 left = size;
    qint64 done = 0;
    while (left > 0) {
        const qint64 written = device->write(data + done, left);
        if (written < 0) {
            throw Error(writeFailureText(device));
        }
        done += written;
        left -= written;
    }
    return size;
}

qint64 blockingWrite(QFileDevice *device, const QByteArray &data)
{
    return blockingWrite(device, data.constData(), data.size());
}

qint64 copyFileRange(int in, qint64 inOffset, int out, qint64 outOffset, qint64 count)
{
    loff_t from = inOffset;
    loff_t to = outOffset;
    qint64 done = 0;
    while (done < count) {
        const ssize_t copied = ::copy_file_range(in, &from, out, &to,
                                                 size_t(qMin(count - done, KernelCopyChunk)), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied <= 0)
            break;
        done += copied;
    }
    return done;
}

bool ownFileHandles()
{
    const CommittedFile::Route *route = CommittedFile::route();
    return !route || !route->isActive();
}

namespace {

// From the positions of both files on; a file of the elevated-rights server
// or of a resource engine has no handle and is copied through the buffer.
qint64 copyInKernel(QFileDevice *in, QFileDevice *out, qint64 count)
{
    if (count < KernelCopyThreshold || !ownFileHandles() || in->handle() < 0 || out->handle() < 0
        || in->isSequential() || out->isSequential() || !out->flush()) {
        return 0;
    }
    const qint64 inPos = in->pos();
    const qint64 outPos = out->pos();
    const qint64 copied = copyFileRange(in->handle(), inPos, out->handle(), outPos, count);
    if (copied > 0 && !(in->seek(inPos + copied) && out->seek(outPos + copied))) {
        throw Error(tr(QT_TRANSLATE_NOOP("Tavlo", "Cannot seek after %1 bytes: %2"))
                        .arg(copied).arg(out->errorString()));
    }
    return copied;
}

} // namespace

qint64 blockingCopy(QFileDevice *in, QFileDevice *out, qint64 size, qint64 chunkSize)
{
    if (size <= 0)
        return size;

    chunkSize = qMax(chunkSize, qint64(1));
    qint64 copied = 0;
    try {
        copied = copyInKernel(in, out, size);
        size -= copied;
        if (size <= 0)
            return size;
        QVarLengthArray<char, DefaultCopyChunkSize> buffer(qMin(size, chunkSize));
        while (size > 0) {
            const qint64 chunk = qMin(size, chunkSize);
            // blockingRead reads nothing at the end of input; writing the
            // buffer then would put stale bytes of an earlier chunk out.
            if (blockingRead(in, buffer.data(), chunk) != chunk) {
                throw Error(tr(QT_TRANSLATE_NOOP("Tavlo",
                    "Unexpected end of input after %1 bytes.")).arg(copied));
            }
            blockingWrite(out, buffer.constData(), chunk);
            copied += chunk;
            size -= chunk;
        }
    } catch (const Error &error) {
        throw Error(tr(QT_TRANSLATE_NOOP("Tavlo", "Copy failed: %1")).arg(error.message()));
    }
    return size;
}

qint64 appendData(QFileDevice *out, QFileDevice *in, qint64 size, qint64 chunkSize)
{
    return blockingCopy(in, out, size, chunkSize);
}

qint64 retrieveInt64(QFileDevice *device)
{
    uchar bytes[sizeof(qint64)] = {};
    blockingRead(device, reinterpret_cast<char *>(bytes), sizeof(bytes));
    return qFromLittleEndian<qint64>(bytes);
}

Range<qint64> retrieveInt64Range(QFileDevice *device)
{
    const qint64 start = retrieveInt64(device);
    const qint64 length = retrieveInt64(device);
    qint64 end = 0;
    if (qAddOverflow(start, length, &end)) {
        throw Error(tr(QT_TRANSLATE_NOOP("Tavlo", "Invalid range with start %1 and length %2."))
                        .arg(start).arg(length));
    }
    return Range<qint64>::fromStartEnd(start, end);
}

QByteArray retrieveByteArray(QFileDevice *device)
{
    return retrieveData(device, retrieveInt64(device));
}

QString retrieveString(QFileDevice *device)
{
    return QString::fromUtf8(retrieveByteArray(device));
}

QByteArray retrieveData(QFileDevice *device, qint64 size)
{
    if (size <= 0)
        return QByteArray();

    const qint64 left = bytesLeft(device);
    if (size > left) {
        throw Error(tr(QT_TRANSLATE_NOOP("Tavlo",
            "Cannot read %1 bytes, only %2 bytes are left.")).arg(size).arg(left));
    }
    QByteArray data(size, '\0');
    blockingRead(device, data.data(), size);
    return data;
}

void appendInt64(QFileDevice *device, qint64 value)
{
    uchar bytes[sizeof(qint64)];
    qToLittleEndian<qint64>(value, bytes);
    blockingWrite(device, reinterpret_cast<const char *>(bytes), sizeof(bytes));
}

void appendInt64Range(QFileDevice *device, const Range<qint64> &range)
{
    appendInt64(device, range.start());
    appendInt64(device, range.length());
}

void appendByteArray(QFileDevice *device, const QByteArray &data)
{
    appendInt64(device, data.size());
    blockingWrite(device, data);
}

void appendString(QFileDevice *device, const QString &text)
{
    appendByteArray(device, text.toUtf8());
}

qint64 bytesLeft(QFileDevice *device)
{
    return qMax<qint64>(0, device->size() - device->pos());
}

void checkCount(QFileDevice *device, qint64 count, qint64 minimumItemSize)
{
    checkCount(count, bytesLeft(device), minimumItemSize);
}

void checkCount(qint64 count, qint64 available, qint64 minimumItemSize)
{
    if (count < 0 || count > qMax<qint64>(0, available) / minimumItemSize) {
        throw Error(tr(QT_TRANSLATE_NOOP("Tavlo", "Invalid count %1, only %2 bytes are left."))
                        .arg(count).arg(qMax<qint64>(0, available)));
    }
}

Range<qint64> checkedShift(const Range<qint64> &range, qint64 offset, qint64 limit)
{
    qint64 start = 0;
    qint64 end = 0;
    if (qAddOverflow(range.start(), offset, &start) || qAddOverflow(range.end(), offset, &end)
        || start < 0 || end < start || end > limit) {
        throw Error(tr(QT_TRANSLATE_NOOP("Tavlo",
            "The range from %1 to %2 lies outside the %3 bytes that hold it."))
                        .arg(range.start()).arg(range.end()).arg(limit));
    }
    return Range<qint64>::fromStartEnd(start, end);
}

} // namespace Tavlo
