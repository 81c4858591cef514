/*
 * Gives the generic cache of Metadata items its fixed type name and version, whichever constructor
 * builds it.
 */
#include "metadatacache.h"

namespace Tavlo {

namespace {
const QString CacheType = QStringLiteral("Metadata");
const QString CacheVersion = QStringLiteral("1.2.0");
}

MetadataCache::MetadataCache()
{
    setType(CacheType);
    setVersion(CacheVersion);
}

MetadataCache::MetadataCache(const QString &path)
    : GenericDataCache<Metadata>(path, CacheType, CacheVersion)
{
}

} // namespace Tavlo
