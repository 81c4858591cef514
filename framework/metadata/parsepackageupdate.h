#ifndef TAVLO_PARSEPACKAGEUPDATE_H
#define TAVLO_PARSEPACKAGEUPDATE_H

#include <QtCore/QString>

QT_BEGIN_NAMESPACE
class QDomNodeList;
class QXmlStreamReader;
QT_END_NAMESPACE

namespace Tavlo {

// Reads the children of one PackageUpdate element: the package name, its
// version (when readVersion is set, else it becomes empty) and the SHA-1 of
// its metadata archive (when readChecksum is set). Outputs of tags that do
// not occur keep their values. True when a child names meta content
// (scMetaElements), that is when the package has a metadata archive.
bool parsePackageUpdate(const QDomNodeList &nodes, QString &name, QString &version,
                        QString &sha1, bool readVersion, bool readChecksum);

// Reads the text of the element the reader has just entered, up to its end.
// False where a document reader could see it otherwise: a nested element, a
// white-space-only piece, a comment, an entity or the end of the input.
bool readPlainElementText(QXmlStreamReader &reader, QString *text);

} // namespace Tavlo

#endif // TAVLO_PARSEPACKAGEUPDATE_H
