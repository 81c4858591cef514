#ifndef TAVLO_DESCRIPTIONSCAN_H
#define TAVLO_DESCRIPTIONSCAN_H

#include <QtCore/QList>
#include <QtCore/QString>

QT_BEGIN_NAMESPACE
class QDomElement;
class QIODevice;
QT_END_NAMESPACE

namespace Tavlo {

// What the metadata fetch needs of a repository's Updates.xml. A document of
// thousands of packages costs many times its size in memory, so it is read in
// one streamed pass; the document is built only where that pass cannot tell.
struct DescriptionScan
{
    struct Package
    {
        QString name;
        QString version;
        QString sha1;
        bool hasMeta = false;

        bool operator==(const Package &other) const
        {
            return name == other.name && version == other.version && sha1 == other.sha1
                && hasMeta == other.hasMeta;
        }
    };

    // The root's first Checksum element is absent or says "true".
    bool testChecksum = true;
    // The root's first SHA1 and MetadataName elements: one archive holds
    // the meta files of all packages.
    bool hasSha1 = false;
    bool hasMetadataName = false;
    QString sha1;
    QString metadataName;
    // The PackageUpdate children of the root, in document order. Versions
    // and checksums are given whether or not the caller uses them.
    QList<Package> packages;

    bool operator==(const DescriptionScan &other) const
    {
        return testChecksum == other.testChecksum && hasSha1 == other.hasSha1
            && hasMetadataName == other.hasMetadataName && sha1 == other.sha1
            && metadataName == other.metadataName && packages == other.packages;
    }

    // The streamed pass. False where its result could differ from the
    // document's, or where the caller needs the document anyway: a DTD or
    // entity reference, a text that is not plain characters, a parse error,
    // or repository updates.
    bool read(QIODevice *device);
    // The same from a document's root element.
    static DescriptionScan fromDocument(const QDomElement &root);
};

} // namespace Tavlo

#endif // TAVLO_DESCRIPTIONSCAN_H
