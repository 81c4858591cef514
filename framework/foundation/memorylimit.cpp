#include "memorylimit.h"

#include <QtCore/QFile>
#include <QtCore/QList>

#include <algorithm>
#include <optional>

namespace Tavlo {

namespace {

// Kernel files are small; nothing longer is taken for one.
const qint64 MaxFileSize = 64 * 1024;
// v1 writes "no limit" as the largest page-aligned signed value.
const quint64 Unlimited = quint64(1) << 62;

// The smaller of two sizes where zero means unknown.
quint64 smallerKnown(quint64 a, quint64 b)
{
    return a == 0 || b == 0 ? std::max(a, b) : std::min(a, b);
}

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(MaxFileSize);
}

// Zero for "max", garbage, an absent file and v1's huge "no limit".
quint64 parseLimit(const QByteArray &text)
{
    bool ok = false;
    const quint64 value = text.trimmed().toULongLong(&ok);
    return ok && value < Unlimited ? value : 0;
}

// The smallest limit from the folder up to the root: a parent's limit
// holds for its children too.
quint64 smallestLimit(const QString &root, QString path, const QString &file)
{
    quint64 smallest = 0;
    for (;;) {
        smallest = smallerKnown(smallest,
                                parseLimit(readSmallFile(root + path + QLatin1Char('/') + file)));
        if (path.isEmpty())
            return smallest;
        path.truncate(std::max<qsizetype>(0, path.lastIndexOf(QLatin1Char('/'))));
    }
}

// The process's folders of the v2 hierarchy and of v1's memory controller,
// from lines "id:controllers:path".
void cgroupPaths(const QByteArray &text, std::optional<QString> *unified,
                 std::optional<QString> *memory)
{
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        // The path may itself hold colons.
        QString path = QString::fromUtf8(line.mid(fields.at(0).size() + fields.at(1).size() + 2));
        // A path that climbs out of the root is no path of ours.
        if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("/..")))
            continue;
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (fields.at(0) == "0" && fields.at(1).isEmpty())
            *unified = path;
        else if (fields.at(1).split(',').contains("memory"))
            *memory = path;
    }
}

quint64 memAvailable(const QByteArray &meminfo)
{
    for (const QByteArray &line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> fields = line.mid(13).simplified().split(' ');
        bool ok = false;
        const quint64 kib = fields.value(0).toULongLong(&ok);
        if (!ok || kib >= Unlimited / 1024)
            return 0;
        return fields.value(1) == "kB" || fields.size() == 1 ? kib * 1024 : 0;
    }
    return 0;
}

} // namespace

MemoryLimit MemoryLimit::read(const QString &procRoot, const QString &cgroupRoot)
{
    MemoryLimit limit;
    std::optional<QString> unified;
    std::optional<QString> memory;
    cgroupPaths(readSmallFile(procRoot + QLatin1String("/self/cgroup")), &unified, &memory);
    if (unified)
        limit.m_cgroupLimit = smallestLimit(cgroupRoot, *unified, QStringLiteral("memory.max"));
    if (memory) {
        limit.m_cgroupLimit = smallerKnown(limit.m_cgroupLimit,
            smallestLimit(cgroupRoot + QLatin1String("/memory"), *memory,
                          QStringLiteral("memory.limit_in_bytes")));
    }
    limit.m_available = memAvailable(readSmallFile(procRoot + QLatin1String("/meminfo")));
    return limit;
}

quint64 MemoryLimit::usable() const
{
    return smallerKnown(m_cgroupLimit, m_available);
}

} // namespace Tavlo
