#ifndef TAVLO_MEMORYCGROUP_H
#define TAVLO_MEMORYCGROUP_H

// A control group with a memory limit below this process's own, for one
// command at a time: v1's memory controller, or v2 where this process's
// group hands the memory controller down. Needs the rights to make it
// (root); removed again at the end.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <unistd.h>

namespace TestSupport {

class MemoryCgroup
{
    Q_DISABLE_COPY(MemoryCgroup)

public:
    explicit MemoryCgroup(quint64 limit)
    {
        QFile self(QStringLiteral("/proc/self/cgroup"));
        if (!self.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read /proc/self/cgroup");
            return;
        }
        QString v1;
        QString v2;
        for (const QByteArray &line : self.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() < 3)
                continue;
            const QString path = QString::fromUtf8(fields.mid(2).join(':'));
            if (fields.at(1).split(',').contains("memory"))
                v1 = QStringLiteral("/sys/fs/cgroup/memory") + path;
            else if (fields.at(0) == "0" && fields.at(1).isEmpty())
                v2 = QStringLiteral("/sys/fs/cgroup") + path;
        }
        const QString name = QStringLiteral("/tavlo-memory-%1").arg(getpid());
        if (!v1.isEmpty() && QDir().mkdir(v1 + name)) {
            m_path = v1 + name;
            m_limitFile = QStringLiteral("memory.limit_in_bytes");
            m_peakFile = QStringLiteral("memory.max_usage_in_bytes");
            m_eventsFile = QStringLiteral("memory.oom_control");
        } else if (!v2.isEmpty() && QDir().mkdir(v2 + name)) {
            m_path = v2 + name;
            m_limitFile = QStringLiteral("memory.max");
            m_peakFile = QStringLiteral("memory.peak");
            m_eventsFile = QStringLiteral("memory.events");
        }
        if (m_path.isEmpty()) {
            m_error = QStringLiteral("cannot make a control group below %1")
                          .arg(v1.isEmpty() ? v2 : v1);
        } else if (!write(m_limitFile, QByteArray::number(limit))) {
            m_error = QStringLiteral("%1 takes no memory limit").arg(m_path);
        }
    }
    ~MemoryCgroup()
    {
        if (!m_path.isEmpty())
            QDir().rmdir(m_path);
    }

    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    // The command started inside the group.
    QStringList wrap(const QStringList &command) const
    {
        return QStringList{ QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("echo $$ > '%1/cgroup.procs' && exec \"$@\"").arg(m_path),
                            QStringLiteral("sh") }
            + command;
    }
    // The group's own peak: the processes and the page cache they filled.
    double peakMiB() const
    {
        QFile file(m_path + QLatin1Char('/') + m_peakFile);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return file.readAll().trimmed().toDouble() / 1048576.0;
    }

    // How many of its processes the kernel stopped for want of memory, -1
    // where the group does not say.
    int oomKills() const
    {
        QFile file(m_path + QLatin1Char('/') + m_eventsFile);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("oom_kill "))
                return line.mid(9).trimmed().toInt();
        }
        return -1;
    }

private:
    bool write(const QString &name, const QByteArray &value) const
    {
        QFile file(m_path + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly) && file.write(value) == value.size() && file.flush();
    }

    QString m_path;
    QString m_limitFile;
    QString m_peakFile;
    QString m_eventsFile;
    QString m_error;
};

} // namespace TestSupport

#endif // TAVLO_MEMORYCGROUP_H
