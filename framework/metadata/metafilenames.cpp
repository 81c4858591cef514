#include "metafilenames.h"

#include "parsepackageupdate.h"

#include <QtCore/QIODevice>
#include <QtCore/QStringList>
#include <QtCore/QXmlStreamReader>

namespace Tavlo {

bool readMetaFileNames(QIODevice *device, QList<LumoUpdater::PackageMetaFiles> *packages)
{
    QXmlStreamReader reader(device);
    reader.setNamespaceProcessing(false);

    // The text of the current element as the document gives it; false where
    // they could differ (nested elements, white-space-only pieces, entities).
    const auto readText = [&reader](QString *text) { return readPlainElementText(reader, text); };
    // Skips the rest of the current element.
    const auto skip = [&reader]() { reader.skipCurrentElement(); return !reader.hasError(); };

    bool inRoot = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return false;
        if (token == QXmlStreamReader::EndElement) {
            inRoot = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!inRoot) {
            inRoot = true;
            continue;
        }
        if (reader.qualifiedName() != QLatin1String("PackageUpdate")) {
            if (!skip())
                return false;
            continue;
        }

        QString name;
        QString version;
        bool hasMeta = false;
        QStringList scripts;
        QStringList licenses;
        QStringList interfaces;
        QStringList translations;
        bool seenLicenses = false;
        bool seenInterfaces = false;
        bool seenTranslations = false;
        // The file names of the first list element's children named child;
        // a repeated list element is skipped.
        const auto readList = [&](QLatin1String child, bool fromAttribute, bool *seen,
                                  QStringList *files) {
            hasMeta = true;
            if (*seen)
                return skip();
            *seen = true;
            while (reader.readNextStartElement()) {
                if (reader.qualifiedName() != child) {
                    if (!skip())
                        return false;
                    continue;
                }
                if (fromAttribute) {
                    files->append(reader.attributes().value(QLatin1String("file")).toString());
                    if (!skip())
                        return false;
                } else {
                    QString text;
                    if (!readText(&text))
                        return false;
                    files->append(text);
                }
            }
            return !reader.hasError();
        };
        while (reader.readNextStartElement()) {
            const QStringView tag = reader.qualifiedName();
            QString text;
            if (tag == QLatin1String("Name")) {
                if (!readText(&name))
                    return false;
            } else if (tag == QLatin1String("Version")) {
                if (!readText(&version))
                    return false;
            } else if (tag == QLatin1String("Script")) {
                hasMeta = true;
                if (!readText(&text))
                    return false;
                scripts.append(text);
            } else if (tag == QLatin1String("Licenses")) {
                if (!readList(QLatin1String("License"), true, &seenLicenses, &licenses))
                    return false;
            } else if (tag == QLatin1String("UserInterfaces")) {
                if (!readList(QLatin1String("UserInterface"), false, &seenInterfaces, &interfaces))
                    return false;
            } else if (tag == QLatin1String("Translations")) {
                if (!readList(QLatin1String("Translation"), false, &seenTranslations, &translations))
                    return false;
            } else if (!skip()) {
                return false;
            }
        }
        if (reader.hasError())
            return false;
        if (hasMeta)
            packages->append({ name, version, scripts + licenses + interfaces + translations });
    }
    return !reader.hasError();
}

} // namespace Tavlo
