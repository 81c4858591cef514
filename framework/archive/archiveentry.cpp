/*
 * Streams archive entries and compares them. The two stream operators mirror each other field by
 * field, so a change of order or width in one has to be made in the other and at both ends of the
 * connection.
 */
#include "archiveentry.h"

#include <QtCore/QDataStream>

namespace Tavlo {

// The stream form is what the elevated-rights protocol carries: the symbolic
// link flag and the compressed size stay out of it.
QDataStream &operator<<(QDataStream &stream, const ArchiveEntry &entry)
{
    stream << entry.path;
    stream << entry.modificationTime;
    stream << entry.isDirectory;
    stream << qint64(entry.uncompressedSize);
    stream << qint32(entry.permissionsMode);
    stream << qint32(entry.permissions.toInt());
    return stream;
}

// Fields outside the stream keep what entry held before, so read into a fresh one. Read errors
// show only in stream.status().
QDataStream &operator>>(QDataStream &stream, ArchiveEntry &entry)
{
    qint64 size = 0;
    qint32 mode = 0;
    qint32 permissions = 0;
    stream >> entry.path;
    stream >> entry.modificationTime;
    stream >> entry.isDirectory;
    stream >> size;
    stream >> mode;
    stream >> permissions;
    // Undoes the signed cast of the writer: a size above the qint64 range travels as a negative
    // number and comes back unchanged.
    entry.uncompressedSize = quint64(size);
    entry.permissionsMode = quint32(mode);
    entry.permissions = QFileDevice::Permissions::fromInt(QFileDevice::Permissions::Int(permissions));
    return stream;
}

bool operator==(const ArchiveEntry &lhs, const ArchiveEntry &rhs)
{
    // All bits set stands for unknown permissions and matches any value on either side. Equality
    // is therefore not transitive: two entries with different permissions can both equal a third.
    const auto anyPermissions = ~QFileDevice::Permissions::Int(0);
    const bool permissionsMatch = lhs.permissions == rhs.permissions
            || lhs.permissions.toInt() == anyPermissions
            || rhs.permissions.toInt() == anyPermissions;
    return lhs.path == rhs.path
            && lhs.modificationTime == rhs.modificationTime
            && lhs.isDirectory == rhs.isDirectory
            && lhs.compressedSize == rhs.compressedSize
            && lhs.uncompressedSize == rhs.uncompressedSize
            && lhs.permissionsMode == rhs.permissionsMode
            && permissionsMatch;
}

} // namespace Tavlo
