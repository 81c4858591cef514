#ifndef TAVLO_METADATACACHE_H
#define TAVLO_METADATACACHE_H

#include "genericdatacache.h"
#include "metadata.h"

namespace Tavlo {

// The persistent cache of repository metadata, type "Metadata", version "1.2.0".
class MetadataCache : public GenericDataCache<Metadata>
{
public:
    // Not initialised: the owner sets the path and calls initialize().
    MetadataCache();
    // Initialised at once; ask isValid() and errorString().
    explicit MetadataCache(const QString &path);
};

} // namespace Tavlo

#endif // TAVLO_METADATACACHE_H
