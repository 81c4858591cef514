/*
 * Stateless helpers that work on a cache and settings passed in by the caller. An item counts as
 * active while it is bound to a valid repository, so resetRepositories() empties the result of
 * activeItems() without removing an item from the cache. Null settings leave activeItems() with
 * the default repositories' items and make reset() fail.
 */
#include "metadatacachecontrol.h"

#include "globals.h"
#include "job.h"
#include "joberror.h"
#include "metadatacache.h"
#include "settings.h"

#include <QtConcurrent/QtConcurrentFilter>
#include <QtCore/QDir>

namespace Tavlo {

QList<Metadata *> MetadataCacheControl::activeItems(const MetadataCache &cache,
                                                    const Settings *settings)
{
    QSet<Repository> enabled;
    if (settings) {
        const QSet<RepositoryCategory> categories = settings->repositoryCategories();
        for (const RepositoryCategory &category : categories) {
            if (category.isEnabled())
                enabled.unite(category.repositories());
        }
    }

    // The predicate runs on pool threads while this call blocks, so it may only read the shared
    // set.
    return QtConcurrent::blockingFiltered(cache.items(), [&enabled](Metadata *item) {
        if (!item->isActive())
            return false;
        return item->isAvailableFromDefaultRepository() || enabled.contains(item->repository());
    });
}

bool MetadataCacheControl::reset(MetadataCache &cache, const Settings *settings, bool init)
{
    if (!settings) {
        qCWarning(lcInstallerInstallLog)
            << "Cannot reset metadata cache: missing package manager core engine.";
        return false;
    }
    // Clearing comes before setPath(), so that it empties the location in use and not the one
    // being moved to.
    if (cache.isValid() && !settings->persistentLocalCache())
        cache.clear();
    cache.setPath(settings->localCachePath());
    if (init) {
        if (!cache.initialize())
            return false;
        qCDebug(lcInstallerInstallLog) << "Using metadata cache from" << cache.path();
        qCDebug(lcInstallerInstallLog) << "Found" << cache.items().count() << "cached items.";
    }
    return true;
}

bool MetadataCacheControl::clear(MetadataCache &cache, Job *job)
{
    if (cache.clear())
        return true;
    if (job) {
        job->setError(MetadataCacheError);
        job->setErrorString(cache.errorString());
    }
    return false;
}

void MetadataCacheControl::resetRepositories(MetadataCache &cache)
{
    const QList<Metadata *> items = cache.items();
    for (Metadata *item : items)
        item->setRepository(Repository());
}

Repository MetadataCacheControl::repositoryForDirectory(const MetadataCache &cache,
                                                        const QString &directory)
{
    const QString normalized = QDir::fromNativeSeparators(directory);
    if (!normalized.startsWith(QDir::fromNativeSeparators(cache.path())))
        return Repository();
    // The last part of the path, as QFileInfo names it, without building one
    // for each of the thousands of components that ask.
    const QStringView fileName = QStringView(normalized).sliced(normalized.lastIndexOf(u'/') + 1);
    // Items are looked up by checksum, so the folder name serves as the key: "/cache/ab12" asks
    // for "ab12". A path with a closing slash gives an empty key.
    const Metadata *item = cache.itemByChecksum(fileName.toUtf8());
    return item ? item->repository() : Repository();
}

} // namespace Tavlo
