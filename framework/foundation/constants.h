#ifndef TAVLO_CONSTANTS_H
#define TAVLO_CONSTANTS_H

#include <QtCore/QLatin1String>
#include <QtCore/QStringList>

namespace CommandLineOptions {

// Command words: the first positional argument of a headless run.
static constexpr QLatin1String scInstallShort("in");
static constexpr QLatin1String scInstallLong("install");
static constexpr QLatin1String scCheckUpdatesShort("ch");
static constexpr QLatin1String scCheckUpdatesLong("check-updates");
static constexpr QLatin1String scUpdateShort("up");
static constexpr QLatin1String scUpdateLong("update");
static constexpr QLatin1String scRemoveShort("rm");
static constexpr QLatin1String scRemoveLong("remove");
static constexpr QLatin1String scListShort("li");
static constexpr QLatin1String scListLong("list");
static constexpr QLatin1String scSearchShort("se");
static constexpr QLatin1String scSearchLong("search");
static constexpr QLatin1String scCreateOfflineShort("co");
static constexpr QLatin1String scCreateOfflineLong("create-offline");
static constexpr QLatin1String scPurgeShort("pr");
static constexpr QLatin1String scPurgeLong("purge");
static constexpr QLatin1String scClearCacheShort("cc");
static constexpr QLatin1String scClearCacheLong("clear-cache");

// Option names.
static constexpr QLatin1String scVerboseShort("d");
static constexpr QLatin1String scVerboseLong("verbose");
static constexpr QLatin1String scStartServerLong("start-server");

inline const QStringList scCommandLineInterfaceOptions = {
    scInstallShort, scInstallLong,
    scCheckUpdatesShort, scCheckUpdatesLong,
    scUpdateShort, scUpdateLong,
    scRemoveShort, scRemoveLong,
    scListShort, scListLong,
    scSearchShort, scSearchLong,
    scCreateOfflineShort, scCreateOfflineLong,
    scPurgeShort, scPurgeLong,
    scClearCacheShort, scClearCacheLong
};

} // namespace CommandLineOptions

namespace Tavlo {

// Package description elements whose files travel in the metadata archive.
inline const QStringList scMetaElements = {
    QLatin1String("Script"), QLatin1String("Licenses"),
    QLatin1String("UserInterfaces"), QLatin1String("Translations")
};

} // namespace Tavlo

// They separate the version number from the identifier in a package directory.
inline const QStringList scReservedCharsInComponentName = {
    QLatin1String(":"), QLatin1String("-")
};

#endif // TAVLO_CONSTANTS_H
