#ifndef TAVLO_KEPTLOGS_H
#define TAVLO_KEPTLOGS_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Tavlo {

// The logs that failed runs keep in a folder others share, the temporary
// folder: each named after the installation log with a part of its own
// ("InstallationLog-a1B2c3.txt"), and no more than the newest few of them.
class KeptLogs
{
public:
    static constexpr int DefaultLimit = 10;

    // logFileName: the installation log's name; folder: where they are kept
    // (default the temporary folder).
    explicit KeptLogs(const QString &logFileName, const QString &folder = QString());

    // A new empty log, readable by its owner alone; empty when none can be
    // made.
    QString create() const;
    // This user's kept logs, newest first: regular files whose names are the
    // log's name with a part of their own. Links are never counted.
    QStringList files() const;
    // Removes this user's kept logs past the newest limit ones; returns their
    // paths.
    QStringList prune(int limit = DefaultLimit) const;

private:
    QString m_folder;
    QString m_baseName;
    QString m_suffix;
};

} // namespace Tavlo

#endif // TAVLO_KEPTLOGS_H
