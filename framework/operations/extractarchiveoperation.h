#ifndef TAVLO_EXTRACTARCHIVEOPERATION_H
#define TAVLO_EXTRACTARCHIVEOPERATION_H

#include "updateoperation.h"

#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QStringList>

#include <memory>

namespace Tavlo {

class AbstractArchive;
struct ArchiveEntry;
class ExtractCancelState;

// "Extract": unpacks one archive into a directory on a thread of its own and
// records what it wrote, so that a later run can remove exactly that.
class ExtractArchiveOperation : public QObject, public LumoUpdater::UpdateOperation
{
    Q_OBJECT
    Q_DISABLE_COPY(ExtractArchiveOperation)

public:
    class Callback;
    class Receiver;
    class Worker;

    explicit ExtractArchiveOperation(AbstractPackageManager *core = nullptr);
    ~ExtractArchiveOperation() override;

    void backup() override;
    bool performOperation() override;
    bool undoOperation() override;
    bool testOperation() override;
    quint64 sizeHint() override;

    // Where perform records the written paths of archivePath.
    static QString dataFilePath(const QString &installDir, const QString &archivePath);

Q_SIGNALS:
    void outputTextChanged(const QString &progress);
    void progressChanged(double progress);

public Q_SLOTS:
    // Safe from any thread: reaches the running extraction between entries.
    void cancelOperation();

private:
    std::unique_ptr<AbstractArchive> openArchive(const QString &archivePath);
    QList<ArchiveEntry> listEntries(AbstractArchive *archive, const QString &archivePath);
    void moveAsideListedFiles(const QString &archivePath, const QString &targetDir);
    QString generateBackupName(const QString &path);
    bool prepareForFile(const QString &path);
    void addParentFolders(const QString &directory, QStringList &list);
    bool readDataFileContents(QString &targetDir, QStringList *list);
    void deleteDataFile(const QString &path);
    void startUndoProcess(const QStringList &paths);
    void restoreBackups(QStringList *paths);
    void deleteBackups();
    // Opens the list this operation writes: dataFile, or the first free
    // name after it. False when none can be opened.
    bool openOwnDataFile(QFile *file, const QString &dataFile);
    QString installDirectory() const;

    friend class WorkerThread;
    // Patches only what this operation wrote.
    friend class QtPatchOperation;

    QString m_dataFile;
    QList<QPair<QString, QString>> m_backupFiles;
    quint64 m_totalEntries = 0;
    std::shared_ptr<ExtractCancelState> m_cancelState;
};

} // namespace Tavlo

#endif // TAVLO_EXTRACTARCHIVEOPERATION_H
