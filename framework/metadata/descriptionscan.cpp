#include "descriptionscan.h"

#include "constants.h"
#include "parsepackageupdate.h"

#include <QtCore/QIODevice>
#include <QtCore/QXmlStreamReader>
#include <QtXml/QDomElement>

namespace Tavlo {

namespace {

bool skip(QXmlStreamReader &reader)
{
    reader.skipCurrentElement();
    return !reader.hasError();
}

bool readPackage(QXmlStreamReader &reader, DescriptionScan::Package *package)
{
    while (reader.readNextStartElement()) {
        const QStringView tag = reader.qualifiedName();
        bool read = true;
        if (tag == QLatin1String("Name"))
            read = readPlainElementText(reader, &package->name);
        else if (tag == QLatin1String("Version"))
            read = readPlainElementText(reader, &package->version);
        else if (tag == QLatin1String("SHA1"))
            read = readPlainElementText(reader, &package->sha1);
        else
            read = skip(reader);
        if (scMetaElements.contains(tag))
            package->hasMeta = true;
        if (!read)
            return false;
    }
    return !reader.hasError();
}

} // namespace

bool DescriptionScan::read(QIODevice *device)
{
    *this = DescriptionScan();
    QXmlStreamReader reader(device);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
        if (reader.tokenType() == QXmlStreamReader::DTD
            || reader.tokenType() == QXmlStreamReader::EntityReference) {
            return false;
        }
    }
    if (reader.tokenType() != QXmlStreamReader::StartElement)
        return false;

    bool seenChecksum = false;
    while (reader.readNextStartElement()) {
        const QStringView tag = reader.qualifiedName();
        bool read = true;
        if (tag == QLatin1String("PackageUpdate")) {
            Package package;
            read = readPackage(reader, &package);
            packages.append(package);
        } else if (tag == QLatin1String("RepositoryUpdate")) {
            return false;
        } else if (tag == QLatin1String("Checksum") && !seenChecksum) {
            QString text;
            read = readPlainElementText(reader, &text);
            testChecksum = text.toLower() == QLatin1String("true");
            seenChecksum = true;
        } else if (tag == QLatin1String("SHA1") && !hasSha1) {
            read = readPlainElementText(reader, &sha1);
            hasSha1 = true;
        } else if (tag == QLatin1String("MetadataName") && !hasMetadataName) {
            read = readPlainElementText(reader, &metadataName);
            hasMetadataName = true;
        } else {
            read = skip(reader);
        }
        if (!read)
            return false;
    }
    // What follows the root must be well-formed too, as for the document.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::EntityReference)
            return false;
    }
    return !reader.hasError();
}

DescriptionScan DescriptionScan::fromDocument(const QDomElement &root)
{
    DescriptionScan scan;
    const QDomElement checksum = root.firstChildElement(QStringLiteral("Checksum"));
    scan.testChecksum = checksum.isNull() || checksum.text().toLower() == QLatin1String("true");
    const QDomElement sha1 = root.firstChildElement(QStringLiteral("SHA1"));
    scan.hasSha1 = !sha1.isNull();
    scan.sha1 = sha1.text();
    const QDomElement name = root.firstChildElement(QStringLiteral("MetadataName"));
    scan.hasMetadataName = !name.isNull();
    scan.metadataName = name.text();
    for (QDomElement update = root.firstChildElement(QStringLiteral("PackageUpdate"));
         !update.isNull(); update = update.nextSiblingElement(QStringLiteral("PackageUpdate"))) {
        Package package;
        package.hasMeta = parsePackageUpdate(update.childNodes(), package.name, package.version,
                                             package.sha1, true, true);
        scan.packages.append(package);
    }
    return scan;
}

} // namespace Tavlo
