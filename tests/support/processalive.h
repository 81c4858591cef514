#ifndef PROCESSALIVE_H
#define PROCESSALIVE_H

#include <QtCore/QFile>
#include <QtCore/QString>

namespace TestSupport {

// Whether the process runs. A zombie has ended; only its parent has not
// reaped it yet, which for a daemon that forked may be an init that takes
// its time.
inline bool isProcessAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end > 0 && line.mid(end + 2, 1) != "Z";
}

} // namespace TestSupport

#endif // PROCESSALIVE_H
