#ifndef TAVLO_UNZIPARCHIVETASK_H
#define TAVLO_UNZIPARCHIVETASK_H

#include "abstracttask.h"
#include "archiveentry.h"

namespace Tavlo {

// Unpacks one archive into a directory on a pool thread. Failures reach the
// waiting job as an UnzipArchiveException in the future.
class UnzipArchiveTask : public AbstractTask<void>
{
    Q_OBJECT
    Q_DISABLE_COPY(UnzipArchiveTask)

public:
    UnzipArchiveTask(const QString &archivePath, const QString &targetDirectory);
    ~UnzipArchiveTask() override;

    // Delete the archive after a successful unpack.
    void setRemoveArchive(bool remove) { m_removeArchive = remove; }
    // Leave an empty "<sha1 of the file>.sha1" marker beside every unpacked file.
    void setStoreChecksums(bool store) { m_storeChecksums = store; }

    QString archivePath() const { return m_archivePath; }
    QString targetDirectory() const { return m_targetDirectory; }

    void doTask(QFutureInterface<void> &fi) override;

private:
    void writeChecksumMarkers(const QList<ArchiveEntry> &entries);

    QString m_archivePath;
    QString m_targetDirectory;
    bool m_removeArchive = false;
    bool m_storeChecksums = false;
};

} // namespace Tavlo

#endif // TAVLO_UNZIPARCHIVETASK_H
