#ifndef TAVLO_CONFIGURATIONCOPY_H
#define TAVLO_CONFIGURATIONCOPY_H

#include <QtCore/QString>
#include <QtCore/QStringList>

QT_BEGIN_NAMESPACE
class QDomDocument;
class QDomNodeList;
QT_END_NAMESPACE

namespace Tavlo {

// Copies config.xml for a generated installer: drops the elements named in
// elementsToRemove and copies every file an element names next to the copy.
void trimmedCopyConfigData(const QString &source, const QString &target,
                           const QStringList &elementsToRemove);

// The same without the files: only config.xml is copied and trimmed, its
// elements keep their texts.
void trimmedCopyConfigFile(const QString &source, const QString &target,
                           const QStringList &elementsToRemove);
void copyConfigChildElements(QDomDocument &dom, const QDomNodeList &objects,
                             const QString &sourceDir, const QString &targetDir);

} // namespace Tavlo

#endif // TAVLO_CONFIGURATIONCOPY_H
