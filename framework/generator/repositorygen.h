#ifndef TAVLOTOOLS_REPOSITORYGEN_H
#define TAVLOTOOLS_REPOSITORYGEN_H

#include "abstractarchive.h"
#include "packageinfo.h"

#include <QtCore/QHash>
#include <QtXml/QDomDocument>

namespace TavloTools {

using PathToVersionMap = QHash<QString, QString>;

// Creates or updates the repository info.repositoryDir from the packages:
// data archives, Updates.xml and the metadata archives. The metadata is
// built in metaDir and placed last, Updates.xml by one rename. Throws
// Tavlo::Error.
void createRepository(RepositoryInfo info, PackageInfoVector *packages, const QString &metaDir,
                      bool createComponentMetadata, bool createUnifiedMetadata,
                      const QString &archiveSuffix = QLatin1String("7z"),
                      Tavlo::AbstractArchive::CompressionLevel compression
                          = Tavlo::AbstractArchive::Normal);

void compressMetaDirectories(const QString &metaDir, const QString &existingUnite7zUrl,
                             const PathToVersionMap &versionMapping,
                             bool createSplitMetadata, bool createUnifiedMetadata);
QStringList unifyMetadata(const QString &metaDir, const QString &existingUnite7zUrl,
                          QDomDocument doc);
void splitMetadata(const QStringList &entryList, const QString &metaDir, QDomDocument doc,
                   const PathToVersionMap &versionMapping);
QString existingUniteMeta7z(const QString &repositoryDir);
// Writes sha1sum as the SHA1 child of the elements, or only of the one whose
// Name is name; an equal checksum already there is kept.
void writeSHA1ToNodeWithName(QDomDocument &doc, QDomNodeList &elements, const QByteArray &sha1sum,
                             const QString &name);
PathToVersionMap buildPathToVersionMapping(const PackageInfoVector &info);
void printRepositoryGenOptions();

} // namespace TavloTools

#endif // TAVLOTOOLS_REPOSITORYGEN_H
