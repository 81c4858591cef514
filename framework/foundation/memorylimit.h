#ifndef TAVLO_MEMORYLIMIT_H
#define TAVLO_MEMORYLIMIT_H

#include <QtCore/QString>

namespace Tavlo {

// The memory this process may use: the limit of its control group (the
// smallest on the way up to the root, v2 "memory.max" or v1
// "memory.limit_in_bytes") and the kernel's MemAvailable, and what is held
// against that limit already. Zero stands for unknown or unlimited.
class MemoryLimit
{
public:
    MemoryLimit() = default;
    MemoryLimit(quint64 cgroupLimit, quint64 available, quint64 held)
        : m_cgroupLimit(cgroupLimit), m_available(available), m_held(held) {}

    static MemoryLimit read(const QString &procRoot = QStringLiteral("/proc"),
                            const QString &cgroupRoot = QStringLiteral("/sys/fs/cgroup"));

    quint64 cgroupLimit() const { return m_cgroupLimit; }
    quint64 available() const { return m_available; }
    // The smaller of the two that are known; zero when neither is.
    quint64 usable() const;
    // What the limit already holds: the usage of the group whose limit it is
    // less the page cache the kernel gives back under it ("memory.current"
    // or "memory.usage_in_bytes" less the file pages of "memory.stat"), or
    // this process's resident anonymous and shared memory where that is
    // larger.
    quint64 held() const { return m_held; }
    // What is left: the limit less what it holds, or what is available
    // where that is less. Meaningful where usable() is not zero.
    quint64 unused() const;

private:
    quint64 m_cgroupLimit = 0;
    quint64 m_available = 0;
    quint64 m_held = 0;
};

} // namespace Tavlo

#endif // TAVLO_MEMORYLIMIT_H
