#ifndef TAVLO_MEMORYLIMIT_H
#define TAVLO_MEMORYLIMIT_H

#include <QtCore/QString>

namespace Tavlo {

// The memory this process may use: the limit of its control group (the
// smallest on the way up to the root, v2 "memory.max" or v1
// "memory.limit_in_bytes") and the kernel's MemAvailable. Zero stands for
// unknown or unlimited.
class MemoryLimit
{
public:
    static MemoryLimit read(const QString &procRoot = QStringLiteral("/proc"),
                            const QString &cgroupRoot = QStringLiteral("/sys/fs/cgroup"));

    quint64 cgroupLimit() const { return m_cgroupLimit; }
    quint64 available() const { return m_available; }
    // The smaller of the two that are known; zero when neither is.
    quint64 usable() const;

private:
    quint64 m_cgroupLimit = 0;
    quint64 m_available = 0;
};

} // namespace Tavlo

#endif // TAVLO_MEMORYLIMIT_H
