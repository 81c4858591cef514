#ifndef COPYFILETASK_H
#define COPYFILETASK_H

#include "abstractfiletask.h"

namespace Tavlo {

// "Downloads" from the local file system: copies each item's source to its
// target on a pool thread and reports the SHA-1 of what it copied, in the same
// form as the network download task.
class CopyFileTask : public AbstractFileTask
{
    Q_OBJECT
    Q_DISABLE_COPY(CopyFileTask)

public:
    explicit CopyFileTask(const FileTaskItem &item);
    explicit CopyFileTask(const QList<FileTaskItem> &items);
    explicit CopyFileTask(const QString &source);
    CopyFileTask(const QString &source, const QString &target);

    void setProgressValueInBytes(bool bytes);

    void doTask(QFutureInterface<FileTaskResult> &fi) override;

Q_SIGNALS:
    void fileDownloaded(const QString &fileName, const QString &componentName);
    void progressChanged(quint64 progress);

private:
    bool m_progressValueInBytes = false;
};

} // namespace Tavlo

#endif // COPYFILETASK_H
