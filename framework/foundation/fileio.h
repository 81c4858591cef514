#ifndef TAVLO_FILEIO_H
#define TAVLO_FILEIO_H

#include "range.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

QT_BEGIN_NAMESPACE
class QFileDevice;
QT_END_NAMESPACE

namespace Tavlo {

void openForRead(QFileDevice *device);
void openForWrite(QFileDevice *device);
void openForAppend(QFileDevice *device);

qint64 blockingRead(QFileDevice *device, char *buffer, qint64 size);
qint64 blockingWrite(QFileDevice *device, const char *data, qint64 size);
qint64 blockingWrite(QFileDevice *device, const QByteArray &data);
qint64 blockingCopy(QFileDevice *in, QFileDevice *out, qint64 size);
qint64 appendData(QFileDevice *out, QFileDevice *in, qint64 size);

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
