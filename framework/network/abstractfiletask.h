#ifndef TAVLO_ABSTRACTFILETASK_H
#define TAVLO_ABSTRACTFILETASK_H

#include "abstracttask.h"
#include "filetaskitem.h"
#include "filetaskresult.h"

#include <QtCore/QList>
#include <QtCore/QScopedPointer>

namespace Tavlo {

class AbstractFileTaskPrivate;

// Base of the file tasks: a list of items that the caller fills in its
// thread while doTask reads it on a pool thread.
class AbstractFileTask : public AbstractTask<FileTaskResult>
{
    Q_OBJECT
    Q_DISABLE_COPY(AbstractFileTask)

public:
    AbstractFileTask();
    explicit AbstractFileTask(const QString &source);
    explicit AbstractFileTask(const FileTaskItem &item);
    AbstractFileTask(const QString &source, const QString &target);
    ~AbstractFileTask() override;

    static void registerMetaTypes();

    QList<FileTaskItem> taskItems() const;
    void clearTaskItems();
    void addTaskItem(const FileTaskItem &item);
    void addTaskItems(const QList<FileTaskItem> &items);
    void setTaskItem(const FileTaskItem &item);
    void setTaskItems(const QList<FileTaskItem> &items);

private:
    QScopedPointer<AbstractFileTaskPrivate> d_ptr;
    Q_DECLARE_PRIVATE(AbstractFileTask)
};

} // namespace Tavlo

#endif // TAVLO_ABSTRACTFILETASK_H
