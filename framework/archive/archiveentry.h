/*
 * Describes one archive member as a plain value that can be compared, written to and read from a
 * QDataStream, and carried in a QVariant.
 */
#ifndef TAVLO_ARCHIVEENTRY_H
#define TAVLO_ARCHIVEENTRY_H

#include <QtCore/QDateTime>
#include <QtCore/QFileDevice>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>

QT_BEGIN_NAMESPACE
class QDataStream;
QT_END_NAMESPACE

namespace Tavlo {

// One entry of an archive listing.
struct ArchiveEntry
{
    QString path;
    QDateTime modificationTime;
    bool isDirectory = false;
    bool isSymbolicLink = false;
    quint64 compressedSize = 0;
    quint64 uncompressedSize = 0;
    quint32 permissionsMode = 0;
    // All bits set matches any value in comparisons.
    QFileDevice::Permissions permissions;
};

QDataStream &operator<<(QDataStream &stream, const ArchiveEntry &entry);
// Has to read the fields in the order and types that operator<< wrote, as QDataStream stores no
// field names.
QDataStream &operator>>(QDataStream &stream, ArchiveEntry &entry);
bool operator==(const ArchiveEntry &lhs, const ArchiveEntry &rhs);
inline bool operator!=(const ArchiveEntry &lhs, const ArchiveEntry &rhs) { return !(lhs == rhs); }

} // namespace Tavlo

// Stays outside the namespace, since the macro specializes a Qt template.
Q_DECLARE_METATYPE(Tavlo::ArchiveEntry)

#endif // TAVLO_ARCHIVEENTRY_H
