#include "updatecachetask.h"

#include "cachetaskexception.h"
#include "resultlock.h"
#include "metadatacache.h"

#include <QtCore/QFileInfo>

namespace Tavlo {

UpdateCacheTask::UpdateCacheTask(MetadataCache *cache, QHash<QString, Metadata *> *updates)
    : m_cache(cache)
    , m_updates(updates)
{
}

UpdateCacheTask::~UpdateCacheTask() = default;

void UpdateCacheTask::doTask(QFutureInterface<void> &fi)
{
    fi.reportStarted();
    fi.setExpectedResultCount(1);

    const auto failure = [this]() {
        return CacheTaskException(m_cache->errorString() + QLatin1Char(' ')
            + tr("Clearing the cache directory and restarting the application may solve this."));
    };

    QStringList registered;
    for (auto it = m_updates->cbegin(); it != m_updates->cend(); ++it) {
        Metadata *item = it.value();
        if (!m_cache->registerItem(item, true, MetadataCache::Move)) {
            // The cache owns what it took; the rest stays with the job.
            for (const QString &key : std::as_const(registered))
                m_updates->remove(key);
            ResultLock::reportException(fi, failure());
            m_cache->sync();
            fi.reportFinished();
            return;
        }
        item->setPersistentRepositoryPath(item->repository().url());
        registered.append(it.key());
    }

    for (const QString &key : std::as_const(registered))
        m_updates->remove(key);

    // By the directory name, which is the item's key: an obsolete item whose
    // Updates.xml is gone has no checksum to compute any more.
    const QList<Metadata *> obsolete = m_cache->obsoleteItems();
    for (Metadata *item : obsolete)
        m_cache->removeItem(QFileInfo(item->path()).fileName().toLatin1());

    if (!m_cache->sync())
        ResultLock::reportException(fi, failure());
    fi.reportFinished();
}

} // namespace Tavlo
