#ifndef TAVLO_METADATACACHECONTROL_H
#define TAVLO_METADATACACHECONTROL_H

#include "repository.h"

#include <QtCore/QList>

class Job;

namespace Tavlo {

class Metadata;
class MetadataCache;
class Settings;

// What the metadata job does with its cache between runs: pick the items of
// this run, reset, clear, unbind and look up. The settings are the core's;
// a null pointer stands for a job without a core.
class MetadataCacheControl
{
public:
    // The active items that come from a default repository or from a
    // repository of an enabled category. The items stay the cache's.
    static QList<Metadata *> activeItems(const MetadataCache &cache, const Settings *settings);

    // Empties a valid cache unless it is persistent, moves it to the
    // configured path and, with init, opens it there.
    static bool reset(MetadataCache &cache, const Settings *settings, bool init);

    // Clears the cache; a failure is stored on the job (code and text).
    static bool clear(MetadataCache &cache, Job *job);

    // Unbinds every cached item from its repository: none is active then.
    static void resetRepositories(MetadataCache &cache);

    // The repository of the cached item whose directory this is, if any.
    static Repository repositoryForDirectory(const MetadataCache &cache, const QString &directory);
};

} // namespace Tavlo

#endif // TAVLO_METADATACACHECONTROL_H
