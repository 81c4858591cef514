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
    const auto dropKeys = qScopeGuard([this] { keys.clear(); });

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
    QVariantMap scripts;

    while (readNextStartElementBefore(reader, u"PackageUpdate")) {
        const QStringView name = reader.name();
        if (name == u"DisplayName" || name == u"Description") {
            processLocalizedTag(reader, info);
        } else if (name == u"Version") {
            info.insert(QStringLiteral("inheritVersionFrom"),
                        reader.attributes().value(QLatin1String("inheritVersionFrom")).toString());
            info.insert(QStringLiteral("Version"), reader.readElementText());
        } else if (name == u"TreeName") {
            const bool moveChildren = reader.attributes().value(QLatin1String("moveChildren"))
                                          .toString().toLower() == QLatin1String("true");
            const QString text = reader.readElementText();
            info.insert(QStringLiteral("TreeName"),
                        QVariant::fromValue(std::pair<QString, bool>(text, moveChildren)));
        } else if (name == u"UpdateFile") {
            const QXmlStreamAttributes attributes = reader.attributes();
            info.insert(QStringLiteral("CompressedSize"),
                        attributes.value(QLatin1String("CompressedSize")).toString());
            info.insert(QStringLiteral("UncompressedSize"),
                        attributes.value(QLatin1String("UncompressedSize")).toString());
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
            scripts.insert(key, reader.readElementText());
        } else {
            const QString key = sharedKey(name);
            info.insert(key, reader.readElementText());
        }
    }

    if (!scripts.isEmpty())
        info.insert(QStringLiteral("Script"), scripts);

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
    info.squeeze();
    updateInfoList.append(UpdateInfo{ info });
    return true;
}

QString UpdatesInfoData::sharedKey(QStringView name)
{
    const QString key = name.toString();
    const auto it = keys.constFind(key);
    if (it != keys.constEnd())
        return it.value();
    keys.insert(key, key);
    return key;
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
            info.insert(key, reader.readElementText());
        return;
    }
    if (localeName.startsWith(language, Qt::CaseInsensitive))
        info.insert(key, reader.readElementText());
}

void UpdatesInfoData::readLicenses(QXmlStreamReader &reader, UpdateInfoTable &info)
{
    QVariantMap licenses;
    while (readNextStartElementBefore(reader, u"Licenses")) {
        if (reader.name() != u"License")
            continue;

        const QXmlStreamAttributes attributes = reader.attributes();
        QMap<QString, QVariant> license;
        license.insert(QStringLiteral("file"), attributes.value(QLatin1String("file")).toString());
        license.insert(QStringLiteral("priority"),
                       attributes.hasAttribute(QLatin1String("priority"))
                           ? attributes.value(QLatin1String("priority")).toString()
                           : QStringLiteral("0"));
        licenses.insert(attributes.value(QLatin1String("name")).toString(), license);
    }
    if (!licenses.isEmpty())
        info.insert(QStringLiteral("Licenses"), licenses);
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
