#include "updatesinfo_p.h"

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringList>
#include <QtCore/QXmlStreamReader>

#include <utility>

namespace LumoUpdater {

namespace {

// Moves to the next start element before the closing tag `end`; false at
// that tag, at the end of the input or at the first XML error.
bool readNextStartElementBefore(QXmlStreamReader &reader, QStringView end)
{
    forever {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            return false;
        if (token == QXmlStreamReader::EndElement && reader.name() == end)
            return false;
        if (token == QXmlStreamReader::StartElement)
            return true;
    }
}

} // namespace

UpdatesInfoData::UpdatesInfoData(bool postLoad)
    : postLoadComponentScript(postLoad)
{
}

void UpdatesInfoData::setInvalidContentError(const QString &detail)
{
    error = InvalidContentError;
    errorMessage = tr("Updates.xml contains invalid content: %1").arg(detail);
}

void UpdatesInfoData::parseFile()
{
    QFile file(updateXmlFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error = CouldNotReadUpdateInfoFileError;
        errorMessage = tr("Cannot read \"%1\"").arg(updateXmlFile);
        return;
    }
    keys.clear();
    texts.clear();
    tables.clear();
    const auto dropTables = qScopeGuard([this] {
        keys.clear();
        texts.clear();
        tables.clear();
        scriptParts = QList<TablePart>();
        licenceParts = QList<TablePart>();
        scratch = QString();
        tableKey = QString();
    });

    localeName = QLocale().name();
    QXmlStreamReader reader(&file);
    if (reader.readNextStartElement()) {
        if (reader.name() != u"Updates") {
            setInvalidContentError(tr("Root element %1 unexpected, should be \"Updates\".")
                                       .arg(reader.name()));
            return;
        }
        // Any XML error ends the loop; what was read so far is judged below.
        while (reader.readNextStartElement()) {
            const QStringView name = reader.name();
            if (name == u"ApplicationName") {
                applicationName = reader.readElementText();
            } else if (name == u"ApplicationVersion") {
                applicationVersion = reader.readElementText();
            } else if (name == u"PackageUpdate") {
                if (!parsePackageUpdate(reader))
                    return;
            } else {
                reader.skipCurrentElement();
            }
        }
    }

    if (applicationName.isEmpty()) {
        setInvalidContentError(tr("ApplicationName element is missing."));
        return;
    }
    if (applicationVersion.isEmpty()) {
        setInvalidContentError(tr("ApplicationVersion element is missing."));
        return;
    }
    errorMessage.clear();
    error = NoError;
}

bool UpdatesInfoData::parsePackageUpdate(QXmlStreamReader &reader)
{
    UpdateInfoTable info;
    info.reserve(16);
    scriptParts.clear();

    while (readNextStartElementBefore(reader, u"PackageUpdate")) {
        const QStringView name = reader.name();
        if (name == u"DisplayName" || name == u"Description") {
            processLocalizedTag(reader, info);
        } else if (name == u"Version") {
            info.insert(QStringLiteral("inheritVersionFrom"),
                        reader.attributes().value(QLatin1String("inheritVersionFrom")).toString());
            info.insert(QStringLiteral("Version"), readText(reader));
        } else if (name == u"TreeName") {
            const bool moveChildren = reader.attributes().value(QLatin1String("moveChildren"))
                                          .toString().toLower() == QLatin1String("true");
            const QString text = reader.readElementText();
            info.insert(QStringLiteral("TreeName"),
                        QVariant::fromValue(std::pair<QString, bool>(text, moveChildren)));
        } else if (name == u"UpdateFile") {
            const QXmlStreamAttributes attributes = reader.attributes();
            info.insert(QStringLiteral("CompressedSize"),
                        sharedText(attributes.value(QLatin1String("CompressedSize"))));
            info.insert(QStringLiteral("UncompressedSize"),
                        sharedText(attributes.value(QLatin1String("UncompressedSize"))));
        } else if (name == u"Licenses") {
            readLicenses(reader, info);
        } else if (name == u"Operations") {
            readOperations(reader, info);
        } else if (name == u"Script") {
            const QXmlStreamAttributes attributes = reader.attributes();
            bool postLoad = postLoadComponentScript;
            if (attributes.hasAttribute(QLatin1String("postLoad"))) {
                postLoad = attributes.value(QLatin1String("postLoad")).toString().toLower()
                    == QLatin1String("true");
            }
            const QString key = postLoad ? QStringLiteral("postLoadScript")
                                         : QStringLiteral("installScript");
            scriptParts.append({ key, readText(reader), QString() });
        } else {
            const QString key = sharedKey(name);
            info.insert(key, readText(reader));
        }
    }

    if (!scriptParts.isEmpty())
        info.insert(QStringLiteral("Script"), sharedTable(scriptParts, false));

    if (!info.contains(QLatin1String("Name"))) {
        setInvalidContentError(tr("PackageUpdate element without Name"));
        return false;
    }
    if (!info.contains(QLatin1String("Version"))) {
        setInvalidContentError(tr("PackageUpdate element without Version"));
        return false;
    }
    if (!info.contains(QLatin1String("ReleaseDate"))) {
        setInvalidContentError(tr("PackageUpdate element without ReleaseDate"));
        return false;
    }
    updateInfoList.append(UpdateInfo{ info });
    return true;
}

QString UpdatesInfoData::sharedText(QStringView text)
{
    if (text.size() > 64)
        return text.toString();
    const size_t hash = qHash(text);
    const auto it = texts.constFind(hash);
    if (it != texts.constEnd() && it.value() == text)
        return it.value();
    QString copy = text.toString();
    if (texts.size() < 4096 && it == texts.constEnd())
        texts.insert(hash, copy);
    return copy;
}

// readElementText, without its growing result string: the text is gathered
// in one reused buffer and recurring short texts are shared.
QString UpdatesInfoData::readText(QXmlStreamReader &reader)
{
    scratch.resize(0);
    forever {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            scratch.append(reader.text());
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::EndElement:
            return sharedText(scratch);
        case QXmlStreamReader::StartElement:
            reader.raiseError(QCoreApplication::translate("QXmlStream", "Expected character data."));
            return QString(scratch.constData(), scratch.size());
        default:
            if (!reader.hasError())
                reader.raiseError(QCoreApplication::translate("QXmlStream", "Unexpected element."));
            return QString(scratch.constData(), scratch.size());
        }
    }
}

QString UpdatesInfoData::sharedKey(QStringView name)
{
    // A file uses a handful of element names; comparing views allocates nothing.
    for (const QString &key : std::as_const(keys)) {
        if (key == name)
            return key;
    }
    keys.append(name.toString());
    return keys.constLast();
}

// A text in the default locale's language wins wherever it stands; otherwise
// the first text without a language is kept. An ignored element is left to
// the caller's loop, which passes over its text and end tag.
void UpdatesInfoData::processLocalizedTag(QXmlStreamReader &reader, UpdateInfoTable &info)
{
    const QString language = reader.attributes().value(QLatin1String("xml:lang"))
                                 .toString().toLower();
    const QString key = sharedKey(reader.name());
    if (language.isEmpty()) {
        if (!info.contains(key))
            info.insert(key, readText(reader));
        return;
    }
    if (localeName.startsWith(language, Qt::CaseInsensitive))
        info.insert(key, readText(reader));
}

void UpdatesInfoData::readLicenses(QXmlStreamReader &reader, UpdateInfoTable &info)
{
    licenceParts.clear();
    while (readNextStartElementBefore(reader, u"Licenses")) {
        if (reader.name() != u"License")
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        licenceParts.append({ sharedText(attributes.value(QLatin1String("name"))),
                       sharedText(attributes.value(QLatin1String("file"))),
                       attributes.hasAttribute(QLatin1String("priority"))
                           ? sharedText(attributes.value(QLatin1String("priority")))
                           : QStringLiteral("0") });
    }
    if (!licenceParts.isEmpty())
        info.insert(QStringLiteral("Licenses"), sharedTable(licenceParts, true));
}

// The script or licence table of the collected parts, in their order (a
// later entry of the same name wins). Packages of one repository mostly
// carry the same few tables, so each is built once and shared.
QVariant UpdatesInfoData::sharedTable(const QList<TablePart> &parts, bool licences)
{
    tableKey.resize(0);
    tableKey.append(licences ? QLatin1Char('L') : QLatin1Char('S'));
    for (const TablePart &part : std::as_const(parts)) {
        tableKey.append(part.name).append(QChar(0x1f)).append(part.value).append(QChar(0x1f))
            .append(part.extra).append(QChar(0x1e));
    }
    const auto it = tables.constFind(tableKey);
    if (it != tables.constEnd())
        return it.value();

    QVariantMap table;
    for (const TablePart &part : std::as_const(parts)) {
        if (!licences) {
            table.insert(part.name, part.value);
            continue;
        }
        QMap<QString, QVariant> license;
        license.insert(QStringLiteral("file"), part.value);
        license.insert(QStringLiteral("priority"), part.extra);
        table.insert(part.name, license);
    }
    const QVariant shared(table);
    if (tables.size() < 1024)
        tables.insert(tableKey, shared);
    return shared;
}

void UpdatesInfoData::readOperations(QXmlStreamReader &reader, UpdateInfoTable &info)
{
    QList<std::pair<QString, QVariant>> operations;
    while (readNextStartElementBefore(reader, u"Operations")) {
        if (reader.name() != u"Operation")
            continue;
        const QString operationName = reader.attributes().value(QLatin1String("name")).toString();
        QStringList arguments;
        while (readNextStartElementBefore(reader, u"Operation")) {
            if (reader.name() == u"Argument")
                arguments.append(reader.readElementText());
        }
        operations.append(std::make_pair(operationName, QVariant(arguments)));
        if (reader.tokenType() != QXmlStreamReader::EndElement)
            break;
    }
    info.insert(QStringLiteral("Operations"), QVariant::fromValue(operations));
}

UpdatesInfo::UpdatesInfo(bool postLoadComponentScript)
    : d(new UpdatesInfoData(postLoadComponentScript))
{
}

UpdatesInfo::UpdatesInfo(const UpdatesInfo &other) = default;
UpdatesInfo &UpdatesInfo::operator=(const UpdatesInfo &other) = default;
UpdatesInfo::~UpdatesInfo() = default;

bool UpdatesInfo::isValid() const
{
    return d->error == UpdatesInfoData::NoError;
}

QString UpdatesInfo::errorString() const
{
    return d->errorMessage;
}

QString UpdatesInfo::fileName() const
{
    return d->updateXmlFile;
}

void UpdatesInfo::setFileName(const QString &updateXmlFile)
{
    if (d->updateXmlFile == updateXmlFile)
        return;
    d->applicationName.clear();
    d->applicationVersion.clear();
    d->updateInfoList.clear();
    d->updateXmlFile = updateXmlFile;
}

void UpdatesInfo::parseFile()
{
    d->parseFile();
}

QString UpdatesInfo::applicationName() const
{
    return d->applicationName;
}

QString UpdatesInfo::applicationVersion() const
{
    return d->applicationVersion;
}

int UpdatesInfo::updateInfoCount() const
{
    return int(d->updateInfoList.size());
}

UpdateInfo UpdatesInfo::updateInfo(int index) const
{
    if (index < 0 || index >= d->updateInfoList.size())
        return UpdateInfo();
    return d->updateInfoList.at(index);
}

QList<UpdateInfo> UpdatesInfo::updatesInfo() const
{
    return d->updateInfoList;
}

} // namespace LumoUpdater
