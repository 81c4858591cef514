#include "mountinfo.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>

namespace MountInfo {

// The fifth field of a mountinfo line is the mount point.
bool rootIsMountPoint()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && fields.at(4) == "/")
            return true;
    }
    return false;
}

} // namespace MountInfo
