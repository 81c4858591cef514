#include "memorylimit.h"

#include <QtCore/QFile>
#include <QtCore/QList>

#include <algorithm>
#include <optional>
#include <utility>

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

// The smallest limit from the folder up to the root, and the folder that
// sets it: a parent's limit holds for its children too.
std::pair<quint64, QString> smallestLimit(const QString &root, QString path, const QString &file)
{
    std::pair<quint64, QString> smallest;
    for (;;) {
        const quint64 limit = parseLimit(readSmallFile(root + path + QLatin1Char('/') + file));
        if (limit > 0 && (smallest.first == 0 || limit < smallest.first))
            smallest = { limit, root + path };
        if (path.isEmpty())
            return smallest;
        path.truncate(std::max<qsizetype>(0, path.lastIndexOf(QLatin1Char('/'))));
    }
}

// A value of "memory.stat" (bytes) or of a /proc file ("kB"), zero when
// absent or garbled.
quint64 field(const QByteArray &text, const QByteArray &key, bool kib)
{
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.constFirst() != key)
            continue;
        bool ok = false;
        const quint64 value = fields.value(1).toULongLong(&ok);
        if (!ok || value >= Unlimited / 1024)
            return 0;
        if (!kib)
            return value;
        return fields.value(2) == "kB" || fields.size() == 2 ? value * 1024 : 0;
    }
    return 0;
}

// The process's resident memory that the kernel cannot give back without
// swap: its anonymous and shared pages. The pages of its libraries and
// files are page cache, as they are in the group's usage; kernels before
// 4.5 give only the whole resident size.
quint64 unreclaimable(const QByteArray &status)
{
    const quint64 anonymous = field(status, "RssAnon:", true);
    if (anonymous == 0)
        return field(status, "VmRSS:", true);
    return anonymous + field(status, "RssShmem:", true);
}

// The group's usage less the file pages the kernel reclaims before it
// stops anything for want of memory; shared memory stays, there is no swap
// to move it to.
quint64 groupHeld(const QString &folder, const QString &usageFile, const QByteArray &fileKey,
                  const QByteArray &shmemKey)
{
    const quint64 usage = parseLimit(readSmallFile(folder + QLatin1Char('/') + usageFile));
    const QByteArray stat = readSmallFile(folder + QLatin1String("/memory.stat"));
    const quint64 file = field(stat, fileKey, false);
    const quint64 cache = file - std::min(file, field(stat, shmemKey, false));
    return usage - std::min(usage, cache);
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

} // namespace

MemoryLimit MemoryLimit::read(const QString &procRoot, const QString &cgroupRoot)
{
    MemoryLimit limit;
    std::optional<QString> unified;
    std::optional<QString> memory;
    cgroupPaths(readSmallFile(procRoot + QLatin1String("/self/cgroup")), &unified, &memory);
    std::pair<quint64, QString> v2;
    std::pair<quint64, QString> v1;
    if (unified)
        v2 = smallestLimit(cgroupRoot, *unified, QStringLiteral("memory.max"));
    if (memory) {
        v1 = smallestLimit(cgroupRoot + QLatin1String("/memory"), *memory,
                           QStringLiteral("memory.limit_in_bytes"));
    }
    quint64 groupUsage = 0;
    if (v1.first > 0 && (v2.first == 0 || v1.first < v2.first)) {
        limit.m_cgroupLimit = v1.first;
        groupUsage = groupHeld(v1.second, QStringLiteral("memory.usage_in_bytes"), "total_cache",
                               "total_shmem");
    } else if (v2.first > 0) {
        limit.m_cgroupLimit = v2.first;
        groupUsage = groupHeld(v2.second, QStringLiteral("memory.current"), "file", "shmem");
    }
    limit.m_available = field(readSmallFile(procRoot + QLatin1String("/meminfo")), "MemAvailable:", true);
    limit.m_held = std::max(groupUsage,
                            unreclaimable(readSmallFile(procRoot + QLatin1String("/self/status"))));
    return limit;
}

quint64 MemoryLimit::usable() const
{
    return smallerKnown(m_cgroupLimit, m_available);
}

quint64 MemoryLimit::unused() const
{
    if (m_cgroupLimit == 0)
        return m_available;
    const quint64 left = m_cgroupLimit - std::min(m_cgroupLimit, m_held);
    return m_available == 0 ? left : std::min(left, m_available);
}

} // namespace Tavlo
