#ifndef TAVLO_UPDATECACHETASK_H
#define TAVLO_UPDATECACHETASK_H

#include "abstracttask.h"

#include <QtCore/QHash>

namespace Tavlo {

class Metadata;
class MetadataCache;

// Moves the metadata items fetched in a run into the persistent cache,
// removes the items they make obsolete and writes the manifest. Failures
// reach the waiting job as a CacheTaskException in the future.
class UpdateCacheTask : public AbstractTask<void>
{
    Q_OBJECT
    Q_DISABLE_COPY(UpdateCacheTask)

public:
    // updates: item directory to new item; registered items leave the hash.
    UpdateCacheTask(MetadataCache *cache, QHash<QString, Metadata *> *updates);
    ~UpdateCacheTask() override;

    void doTask(QFutureInterface<void> &fi) override;

private:
    MetadataCache *m_cache;
    QHash<QString, Metadata *> *m_updates;
};

} // namespace Tavlo

#endif // TAVLO_UPDATECACHETASK_H
