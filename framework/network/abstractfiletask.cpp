#include "abstractfiletask.h"

#include "taskexception.h"

#include <QtCore/QReadWriteLock>

namespace Tavlo {

class AbstractFileTaskPrivate
{
public:
    QList<FileTaskItem> items;
    mutable QReadWriteLock lock { QReadWriteLock::NonRecursive };
};

AbstractFileTask::AbstractFileTask()
    : d_ptr(new AbstractFileTaskPrivate)
{
    registerMetaTypes();
}

AbstractFileTask::AbstractFileTask(const QString &source)
    : AbstractFileTask(FileTaskItem(source))
{
}

AbstractFileTask::AbstractFileTask(const FileTaskItem &item)
    : AbstractFileTask()
{
    setTaskItem(item);
}

AbstractFileTask::AbstractFileTask(const QString &source, const QString &target)
    : AbstractFileTask(FileTaskItem(source, target))
{
}

AbstractFileTask::~AbstractFileTask() = default;

void AbstractFileTask::registerMetaTypes()
{
    // qRegisterMetaType is idempotent and cheap after the first call.
    qRegisterMetaType<FileTaskItem>("Tavlo::FileTaskItem");
    qRegisterMetaType<FileTaskResult>("Tavlo::FileTaskResult");
    qRegisterMetaType<TaskException>("Tavlo::TaskException");
}

QList<FileTaskItem> AbstractFileTask::taskItems() const
{
    Q_D(const AbstractFileTask);
    QReadLocker locker(&d->lock);
    return d->items;
}

void AbstractFileTask::clearTaskItems()
{
    Q_D(AbstractFileTask);
    QWriteLocker locker(&d->lock);
    d->items.clear();
}

void AbstractFileTask::addTaskItem(const FileTaskItem &item)
{
    Q_D(AbstractFileTask);
    QWriteLocker locker(&d->lock);
    d->items.append(item);
}

void AbstractFileTask::addTaskItems(const QList<FileTaskItem> &items)
{
    Q_D(AbstractFileTask);
    QWriteLocker locker(&d->lock);
    d->items.append(items);
}

void AbstractFileTask::setTaskItem(const FileTaskItem &item)
{
    setTaskItems({ item });
}

// One lock for both steps, so that a reader never sees the list emptied.
void AbstractFileTask::setTaskItems(const QList<FileTaskItem> &items)
{
    Q_D(AbstractFileTask);
    QWriteLocker locker(&d->lock);
    d->items = items;
}

} // namespace Tavlo
