#ifndef TAVLOTOOLS_PACKAGECOLLECTION_H
#define TAVLOTOOLS_PACKAGECOLLECTION_H

#include "packageinfo.h"

namespace TavloTools {

// The packages of the package directories (one subdirectory per package,
// described by meta/package.xml). The filter names that match a directory
// are removed from *packagesToFilter; the names in packagesUpdatedWithSha
// must all match one. Throws Tavlo::Error; "--ignore-invalid-packages" among
// the process's arguments skips invalid packages instead.
PackageInfoVector createListOfPackages(const QStringList &packagesDirectories,
                                       QStringList *packagesToFilter, FilterType filterType,
                                       QStringList packagesUpdatedWithSha);

// The packages of local repositories, one record per name: the greatest
// version wins, the first repository on equal versions. Throws Tavlo::Error;
// "--ignore-invalid-repositories" skips repositories without Updates.xml.
PackageInfoVector createListOfRepositoryPackages(const QStringList &repositoryDirectories,
                                                 const QStringList *packagesToFilter,
                                                 FilterType filterType);

// The repository packages followed by the package directories' packages,
// optionally only those newer than info.repositoryDir has. The directories
// of these packages in info.repositoryDir are removed, so that their data
// is written afresh.
PackageInfoVector collectPackages(RepositoryInfo info, QStringList *filteredPackages,
                                  FilterType filterType, bool updateNewComponents,
                                  QStringList packagesUpdatedWithSha);

// Removes the packages that repositoryDir's Updates.xml already has in the
// same or a greater version.
void filterNewComponents(const QString &repositoryDir, PackageInfoVector &packages);

// Whether a file name ends in ".sha1" or in a suffix the archive factory
// supports (case-sensitive, the bare ending).
bool isArchiveOrChecksum(const QString &fileName);

// base/name, or a Tavlo::Error when name is not one safe path component:
// package names come from repositories and become directories we write and
// remove.
QString packageDirectory(const QString &base, const QString &name);

} // namespace TavloTools

#endif // TAVLOTOOLS_PACKAGECOLLECTION_H
