#ifndef TAVLOTOOLS_COMPONENTDATA_H
#define TAVLOTOOLS_COMPONENTDATA_H

#include "abstractarchive.h"
#include "packageinfo.h"

namespace TavloTools {

// Writes each package's directory <repositoryDir>/<name>: a package
// directory's data/ packed into <version><entry>.<suffix> archives (loose
// files into <version>content.<suffix>, archives copied as they are), each
// with its .sha1 file, recorded in copiedFiles; a repository package's
// copiedFiles copied over. Throws Tavlo::Error.
void copyComponentData(const QStringList &packageDirs, const QString &repositoryDir,
                       PackageInfoVector *infos, const QString &archiveSuffix,
                       Tavlo::AbstractArchive::CompressionLevel compression);

// Packs files (and directories, recursively) into archivePath, whose suffix
// chooses the format. Throws Tavlo::Error.
void createArchive(const QString &archivePath, const QStringList &files,
                   Tavlo::AbstractArchive::CompressionLevel compression);

} // namespace TavloTools

#endif // TAVLOTOOLS_COMPONENTDATA_H
