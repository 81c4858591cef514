#ifndef TAVLO_FILEIO_H
#define TAVLO_FILEIO_H

#include "range.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

QT_BEGIN_NAMESPACE
class QFile;
class QFileDevice;
QT_END_NAMESPACE

namespace Tavlo {

void openForRead(QFileDevice *device);
void openForWrite(QFileDevice *device);
void openForAppend(QFileDevice *device);
// Opens a plain file for reading with this process's own rights, from a
// handle, past any file engine handler: while the elevated-rights client is
// active a name alone would be read through the server. The opened file has
// no name (its object name holds it, for messages); the caller gives it back
// after closing. False, with the file as
// it was, when the name is not absolute or this process may not read it.
bool openForReadWithOwnRights(QFile *file);

qint64 blockingRead(QFileDevice *device, char *buffer, qint64 size);
// Why writing device failed, naming its file and folder.
QString writeFailureText(const QFileDevice *device);
qint64 blockingWrite(QFileDevice *device, const char *data, qint64 size);
qint64 blockingWrite(QFileDevice *device, const QByteArray &data);
// Copies go in chunks of 4096 bytes unless the caller names a larger chunk:
// a file written through the elevated-rights server pays one round trip for
// each of them.
constexpr qint64 DefaultCopyChunkSize = 4096;
constexpr qint64 LargeCopyChunkSize = 1024 * 1024;
// Plain files on both sides are copied by the kernel, file to file.
qint64 blockingCopy(QFileDevice *in, QFileDevice *out, qint64 size,
                    qint64 chunkSize = DefaultCopyChunkSize);
// Copies count bytes from the file at inOffset to the file at outOffset
// without passing them through user space, as far as the two files allow
// (not to a device, a file opened for appending, or across some file
// systems). Returns the bytes copied; the caller copies the rest itself.
qint64 copyFileRange(int in, qint64 inOffset, int out, qint64 outOffset, qint64 count);
// False while files are served with other rights: a handle() is then the
// server's number, not one of this process's files.
bool ownFileHandles();
qint64 appendData(QFileDevice *out, QFileDevice *in, qint64 size,
                  qint64 chunkSize = DefaultCopyChunkSize);

qint64 retrieveInt64(QFileDevice *device);
Range<qint64> retrieveInt64Range(QFileDevice *device);
QByteArray retrieveByteArray(QFileDevice *device);
QString retrieveString(QFileDevice *device);
QByteArray retrieveData(QFileDevice *device, qint64 size);

void appendInt64(QFileDevice *device, qint64 value);
void appendInt64Range(QFileDevice *device, const Range<qint64> &range);
void appendByteArray(QFileDevice *device, const QByteArray &data);
void appendString(QFileDevice *device, const QString &text);

// Checks for counts and ranges read from untrusted files; they throw
// Tavlo::Error before a damaged value can drive an allocation or a loop.

// Bytes between the position and the end of the device; the binary formats
// are read from random-access files only.
qint64 bytesLeft(QFileDevice *device);
// Throws unless count items of at least minimumItemSize bytes each fit into
// what is left of the device.
void checkCount(QFileDevice *device, qint64 count, qint64 minimumItemSize);
// The same against a number of bytes the caller knows to be available.
void checkCount(qint64 count, qint64 available, qint64 minimumItemSize);
// range shifted by offset; throws unless the result lies within 0 to limit.
Range<qint64> checkedShift(const Range<qint64> &range, qint64 offset, qint64 limit);

} // namespace Tavlo

#endif // TAVLO_FILEIO_H
