#ifndef LUMOUPDATER_SYSINFO_H
#define LUMOUPDATER_SYSINFO_H

#include <QtCore/QList>
#include <QtCore/QString>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

namespace LumoUpdater {

class VolumeInfo
{
public:
    static VolumeInfo fromPath(const QString &path);

    QString mountPath() const { return m_mountPath; }
    void setMountPath(const QString &path) { m_mountPath = path; }

    QString fileSystemType() const { return m_fileSystemType; }
    void setFileSystemType(const QString &type) { m_fileSystemType = type; }

    QString volumeDescriptor() const { return m_volumeDescriptor; }
    void setVolumeDescriptor(const QString &descriptor) { m_volumeDescriptor = descriptor; }

    quint64 size() const { return m_size; }
    void setSize(const quint64 &size) { m_size = size; }

    quint64 availableSize() const { return m_availableSize; }
    void setAvailableSize(const quint64 &available) { m_availableSize = available; }

    bool operator==(const VolumeInfo &other) const
    {
        return m_volumeDescriptor == other.m_volumeDescriptor;
    }

private:
    QString m_mountPath;
    QString m_fileSystemType;
    QString m_volumeDescriptor;
    quint64 m_size = 0;
    quint64 m_availableSize = 0;
};

struct ProcessInfo
{
    quint32 id = 0;
    QString name;
};

QList<VolumeInfo> mountedVolumes();
QList<ProcessInfo> runningProcesses();
quint64 installedMemory();
bool pathIsOnLocalDevice(const QString &path);
bool killProcess(const ProcessInfo &process, int msecs);

} // namespace LumoUpdater

QDebug operator<<(QDebug debug, const LumoUpdater::VolumeInfo &volume);
QDebug operator<<(QDebug debug, const LumoUpdater::ProcessInfo &process);

#endif // LUMOUPDATER_SYSINFO_H
