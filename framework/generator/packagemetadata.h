#ifndef TAVLOTOOLS_PACKAGEMETADATA_H
#define TAVLOTOOLS_PACKAGEMETADATA_H

#include "packageinfo.h"

#include <QtXml/QDomNodeList>

namespace TavloTools {

// Writes Updates.xml and each package's meta files into targetDir. An
// existing <repositoryDir>/Updates.xml keeps every element but the
// regenerated packages. Throws Tavlo::Error; Updates.xml is written last.
void copyMetaData(const QString &targetDir, const QString &repositoryDir,
                  const PackageInfoVector &packages, const QString &appName,
                  const QString &appVersion, const QStringList &uniteMetadatas);

// Checks and copies the component scripts; sets *mentionsArchives when a
// script manages its own archive list.
void copyScriptFiles(const QDomNodeList &childNodes, const PackageInfo &info,
                     bool &mentionsArchives, const QString &targetDir);

// Copies one file without overwriting; kind names the file in messages.
void copyWithException(const QString &source, const QString &target, const QString &kind);

QString makePathAbsolute(const QString &path);

} // namespace TavloTools

#endif // TAVLOTOOLS_PACKAGEMETADATA_H
