#ifndef TAVLO_EXTRACTARCHIVEOPERATION_P_H
#define TAVLO_EXTRACTARCHIVEOPERATION_P_H

#include "extractarchiveoperation.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <atomic>
#include <memory>

namespace Tavlo {

class AbstractArchive;


// Collects, on the calling thread, what the extraction thread reports.
class ExtractArchiveOperation::Callback : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Callback)

public:
    Callback() = default;

    QStringList extractedPaths() const { return m_paths; }
    // What the extraction moved aside, with where it went, in that order.
    QList<QPair<QString, QString>> movedAside() const { return m_movedAside; }

public Q_SLOTS:
    void onCurrentEntryChanged(const QString &path);
    void onMovedAside(const QString &path, const QString &backupPath);
    void onCompletedChanged(quint64 completed, quint64 total);

Q_SIGNALS:
    void progressChanged(double progress);

private:
    QStringList m_paths;
    QList<QPair<QString, QString>> m_movedAside;
    int m_lastPercentage = 0;
};

class ExtractArchiveOperation::Receiver : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Receiver)

public:
    Receiver() = default;

    bool success() const { return m_success; }
    QString errorString() const { return m_errorString; }

public Q_SLOTS:
    void workerFinished(bool success, const QString &errorString);

Q_SIGNALS:
    void finished();

private:
    bool m_success = false;
    QString m_errorString;
};

// Shared by the operation and its worker, so that a cancel from any thread
// reaches the handler while it exists and is remembered before it does.
class ExtractCancelState
{
public:
    void cancel();
    // False when a cancel came first.
    bool attach(AbstractArchive *archive);
    void detach();

private:
    QMutex m_mutex;
    AbstractArchive *m_archive = nullptr;
    bool m_canceled = false;
};

// What the operation asks of the core; every function takes a non-null core.
namespace CoreAccess {
QString targetDir(AbstractPackageManager *core);
bool hasAdminRights(AbstractPackageManager *core);
// The stub binary from which the maintenance tool is written.
QString toolPath(AbstractPackageManager *core);
// The installation's own files, which no archive may write.
QStringList protectedPaths(AbstractPackageManager *core);
// The component's declared UncompressedSize; false when it declares none.
bool declaredUncompressedSize(AbstractPackageManager *core, const QString &component, quint64 *size);
// Failure and Canceled of the core cancel the extraction, from any thread.
QMetaObject::Connection connectStatus(AbstractPackageManager *core,
                                      const std::shared_ptr<ExtractCancelState> &state);
} // namespace CoreAccess

// Lives on the extraction thread.
class ExtractArchiveOperation::Worker : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Worker)

public:
    Worker(const QString &archivePath, const QString &targetDir, quint64 totalEntries,
           Callback *callback, std::shared_ptr<ExtractCancelState> cancelState);

    void setProtectedPaths(const QStringList &paths) { m_protectedPaths = paths; }
    void setMaximumExtractedSize(quint64 bytes) { m_maximumExtractedSize = bytes; }
    void setMoveAsideSuffix(const QString &suffix) { m_moveAsideSuffix = suffix; }
    void setPlacementOwner(const QString &owner) { m_placementOwner = owner; }
    ~Worker() override;

public Q_SLOTS:
    void run();

Q_SIGNALS:
    void finished(bool success, const QString &errorString);

private:
    QString m_archivePath;
    QString m_targetDir;
    quint64 m_totalEntries;
    QStringList m_protectedPaths;
    quint64 m_maximumExtractedSize = 0;
    QString m_moveAsideSuffix;
    QString m_placementOwner;
    std::unique_ptr<AbstractArchive> m_archive;
    Callback *m_callback;
    std::shared_ptr<ExtractCancelState> m_cancelState;
};

// Removes extracted paths off the calling thread: files first, then the
// directories, deepest first.
class WorkerThread : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY(WorkerThread)

public:
    WorkerThread(ExtractArchiveOperation *operation, const QStringList &paths,
                 QObject *parent = nullptr);

    // Deeper paths first; at equal depth by code units.
    static bool removalOrder(const QString &lhs, const QString &rhs);
    // The folders the paths were written below (the installation and the
    // extraction's target): a path below one of them whose folder resolves
    // outside it is left alone, with a warning.
    void setRoots(const QStringList &roots);

Q_SIGNALS:
    void currentFileChanged(const QString &path);
    void progressChanged(double progress);

protected:
    void run() override;

private:
    struct Root
    {
        QString named;
        QString canonical;
    };

    bool staysInside(const QString &path);

    QStringList m_paths;
    ExtractArchiveOperation *m_operation;
    QList<Root> m_roots;
    // Per folder: whether it resolves inside its root.
    QHash<QString, bool> m_folders;
};

} // namespace Tavlo

#endif // TAVLO_EXTRACTARCHIVEOPERATION_P_H
