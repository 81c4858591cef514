#ifndef TAVLO_PARSEPACKAGEUPDATE_H
#define TAVLO_PARSEPACKAGEUPDATE_H

#include <QtCore/QString>

QT_BEGIN_NAMESPACE
class QDomNodeList;
QT_END_NAMESPACE

namespace Tavlo {

// Reads the children of one PackageUpdate element: the package name, its
// version (when readVersion is set, else it becomes empty) and the SHA-1 of
// its metadata archive (when readChecksum is set). Outputs of tags that do
// not occur keep their values. True when a child names meta content
// (scMetaElements), that is when the package has a metadata archive.
bool parsePackageUpdate(const QDomNodeList &nodes, QString &name, QString &version,
                        QString &sha1, bool readVersion, bool readChecksum);

} // namespace Tavlo

#endif // TAVLO_PARSEPACKAGEUPDATE_H
