#ifndef TAVLO_CREATIONTIME_H
#define TAVLO_CREATIONTIME_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

QT_BEGIN_NAMESPACE
class QDateTime;
QT_END_NAMESPACE

namespace Tavlo {

// The creation-time stamp every program carries in its read-only data. A
// freshly built program holds a fixed slot text; an installer writer
// replaces that text, wherever it stands in the file, by the moment it wrote
// the installer.

// The running program's stamp: the slot's text up to its first NUL byte.
QByteArray creationTimeStamp();

// The stamp as a time in "yyyy-MM-dd - HH:mm:ss"; empty when it is none.
QString installerCreationTime();

// The text a writer puts into the slot for the given moment.
QByteArray creationTimeText(const QDateTime &moment);

extern const QLatin1String scCreationTimeFormat;

} // namespace Tavlo

#endif // TAVLO_CREATIONTIME_H
