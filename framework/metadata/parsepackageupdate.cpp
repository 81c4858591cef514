#include "parsepackageupdate.h"

#include "constants.h"

#include <QtCore/QXmlStreamReader>
#include <QtXml/QDomElement>
#include <QtXml/QDomNodeList>

namespace Tavlo {

bool parsePackageUpdate(const QDomNodeList &nodes, QString &name, QString &version,
                        QString &sha1, bool readVersion, bool readChecksum)
{
    bool found = false;
    for (int i = 0; i < nodes.count(); ++i) {
        const QDomElement element = nodes.at(i).toElement();
        const QString tag = element.tagName();
        if (tag == QLatin1String("Name")) {
            name = element.text();
        } else if (tag == QLatin1String("Version")) {
            version = readVersion ? element.text() : QString();
        } else if (readChecksum && tag == QLatin1String("SHA1")) {
            sha1 = element.text();
        } else if (scMetaElements.contains(tag)) {
            found = true;
        }
    }
    return found;
}

bool readPlainElementText(QXmlStreamReader &reader, QString *text)
{
    text->clear();
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
            if (reader.isWhitespace())
                return false;
            text->append(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            return true;
        default:
            return false;
        }
    }
    return false;
}

} // namespace Tavlo
