#include "updatesinfo_p.h"
#include "xmlpartdevice.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include <unistd.h>

namespace LumoUpdater {

namespace {

// Moves to the next start element before the closing tag `end`; false at
// that tag, at the end of the input or at the first XML error. passedEnd
// tells whether another closing tag came on the way.
bool readNextStartElementBefore(QXmlStreamReader &reader, QStringView end, bool *passedEnd = nullptr)
{
    if (passedEnd)
        *passedEnd = false;
    forever {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            return false;
        if (token == QXmlStreamReader::EndElement) {
            if (reader.name() == end)
                return false;
            if (passedEnd)
                *passedEnd = true;
        }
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

void UpdatesInfoData::checkStartTag(QXmlStreamReader &reader, bool open, bool passedEnd)
{
    if ((open && !passedEnd) || !reader.prefix().isEmpty())
        metaFilesExact = false;
}

void UpdatesInfoData::parseFile()
{
    metaFileList.clear();
    metaFilesExact = recordMetaFiles;
    parsedFileName.clear();
    QFile file(updateXmlFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error = CouldNotReadUpdateInfoFileError;
        errorMessage = tr("Cannot read \"%1\"").arg(updateXmlFile);
        return;
    }
    localeName = QLocale().name();

    bool goOn = file.size() >= 2 * PartBytes && parseInParts(file);
    if (!goOn) {
        // The reader takes the file block by block; nothing holds it whole.
        file.seek(0);
        QXmlStreamReader reader(&file);
        goOn = readDocument(reader, false);
    }
    if (!goOn)
        return;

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
    parsedFileName = updateXmlFile;
}

namespace {

const qint64 ScanBlock = 1024 * 1024;

// The file's bytes [from, from + size), fewer at its end; empty when the
// read failed.
QByteArray readAt(int fd, qint64 from, qint64 size, QByteArray *buffer)
{
    buffer->resize(size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t count = ::pread(fd, buffer->data() + done, size_t(size - done), off_t(from + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return QByteArray();
        if (count == 0)
            break;
        done += count;
    }
    buffer->resize(done);
    return *buffer;
}

// Where needle starts at or after from, or -1.
qint64 findInFile(int fd, qint64 fileSize, const QByteArray &needle, qint64 from)
{
    QByteArray buffer;
    for (qint64 at = from; at < fileSize; at += ScanBlock) {
        // Overlapping by the needle less one byte, so that none is cut.
        const QByteArray block = readAt(fd, at, ScanBlock + needle.size() - 1, &buffer);
        if (block.isEmpty())
            return -1;
        const qsizetype found = block.indexOf(needle);
        if (found >= 0)
            return at + found;
    }
    return -1;
}

// Whether a declaration ("<!": a type declaration, a comment, a character
// data section) stands anywhere or a processing instruction after the root
// tag; also true when the file cannot be read.
bool hasMarkupThatJoinsParts(int fd, qint64 fileSize, qint64 rootEnd)
{
    QByteArray buffer;
    for (qint64 at = 0; at < fileSize; at += ScanBlock) {
        // One byte more: the character after a '<' at the block's end.
        const QByteArray block = readAt(fd, at, ScanBlock + 1, &buffer);
        if (block.isEmpty())
            return true;
        const char *data = block.constData();
        const qsizetype scanned = std::min<qsizetype>(block.size(), ScanBlock);
        const char *p = data;
        const char *const stop = data + scanned;
        while ((p = static_cast<const char *>(std::memchr(p, '<', size_t(stop - p))))) {
            const qsizetype index = p - data;
            if (index + 1 < block.size()) {
                const char next = data[index + 1];
                if (next == '!' || (next == '?' && at + index >= rootEnd))
                    return true;
            }
            if (++p >= stop)
                break;
        }
    }
    return false;
}

} // namespace

// A large file is cut before PackageUpdate start tags into parts that are
// read side by side, each as a document of the file's own prolog and root
// tag, each straight from the file. Only a file without anything that makes
// the reading of one part depend on another is cut, and the parts are taken
// only when each was read to its end without any error; else the file is
// read in one pass.
bool UpdatesInfoData::parseInParts(QFile &file)
{
    const qint64 size = file.size();
    const int fd = file.handle();
    const qsizetype partCount = std::min<qsizetype>({ qsizetype(QThread::idealThreadCount()),
                                                      qsizetype(size / PartBytes), MaxParts });
    if (partCount < 2 || fd < 0)
        return false;
    // The root start tag ends the prolog that every part repeats.
    QByteArray buffer;
    const QByteArray head = readAt(fd, 0, std::min<qint64>(size, 64 * 1024), &buffer);
    qsizetype rootStart = head.indexOf('<');
    while (rootStart >= 0 && rootStart + 1 < head.size() && head.at(rootStart + 1) == '?')
        rootStart = head.indexOf('<', rootStart + 1);
    const qsizetype rootEnd = rootStart < 0 ? -1 : head.indexOf('>', rootStart) + 1;
    if (rootEnd <= 0 || hasMarkupThatJoinsParts(fd, size, rootEnd))
        return false;
    const QByteArray prolog = head.left(rootEnd);

    static const QByteArray partStartTag = QByteArrayLiteral("<PackageUpdate>");
    QList<qint64> starts = { 0 };
    for (qsizetype i = 1; i < partCount; ++i) {
        const qint64 from = std::max(size / partCount * i, starts.constLast() + 1);
        const qint64 start = findInFile(fd, size, partStartTag, std::max<qint64>(from, rootEnd));
        if (start < 0)
            break;
        starts.append(start);
    }
    if (starts.size() < 2)
        return false;
    starts.append(size);

    static const QByteArray rootEndTag = QByteArrayLiteral("</Updates>");
    std::vector<std::unique_ptr<UpdatesInfoData>> parts;
    // One flag a part, each written by its own thread.
    std::vector<char> clean(starts.size() - 1, 0);
    for (qsizetype i = 0; i + 1 < starts.size(); ++i) {
        auto part = std::make_unique<UpdatesInfoData>(postLoadComponentScript);
        part->recordMetaFiles = recordMetaFiles;
        part->metaFilesExact = recordMetaFiles;
        part->localeName = localeName;
        parts.push_back(std::move(part));
    }
    const auto readPart = [&](const qsizetype &i) {
        const bool first = i == 0;
        const bool last = i + 2 == starts.size();
        XmlPartDevice device(fd, starts.at(i), starts.at(i + 1), first ? QByteArray() : prolog,
                             last ? QByteArray() : rootEndTag);
        device.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&device);
        clean[i] = parts[i]->readDocument(reader, true) && !device.failed();
    };
    // On the shared pool, which the descriptions of several repositories are
    // read on already: this thread reads parts too, so a full pool waits on
    // nothing.
    QList<qsizetype> indexes(qsizetype(parts.size()));
    std::iota(indexes.begin(), indexes.end(), 0);
    QtConcurrent::blockingMap(indexes, readPart);
    if (std::find(clean.cbegin(), clean.cend(), 0) != clean.cend())
        return false;

    qsizetype records = 0;
    for (const std::unique_ptr<UpdatesInfoData> &part : parts)
        records += part->updateInfoList.size();
    updateInfoList.reserve(updateInfoList.size() + records);
    for (std::unique_ptr<UpdatesInfoData> &part : parts) {
        // In document order: a later application element wins, as in one pass.
        if (part->sawApplicationName)
            applicationName = part->applicationName;
        if (part->sawApplicationVersion)
            applicationVersion = part->applicationVersion;
        updateInfoList.append(std::move(part->updateInfoList));
        metaFileList.append(std::move(part->metaFileList));
        metaFilesExact = metaFilesExact && part->metaFilesExact;
        // Each part goes as soon as its records are taken.
        part.reset();
    }
    return true;
}

// False when a content error ended the reading. toEnd (for a part) reads
// everything after the root as well and is false at any XML error.
bool UpdatesInfoData::readDocument(QXmlStreamReader &reader, bool toEnd)
{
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

    // readNextStartElement, noting a type declaration on the way: its
    // entities could make texts that a plain reading takes differently.
    bool hasRoot = false;
    while (reader.readNext() != QXmlStreamReader::Invalid) {
        if (reader.isDTD())
            metaFilesExact = false;
        if (reader.isEndElement() || reader.isEndDocument())
            break;
        if (reader.isStartElement()) {
            hasRoot = true;
            break;
        }
    }
    if (hasRoot) {
        if (reader.name() != u"Updates") {
            setInvalidContentError(tr("Root element %1 unexpected, should be \"Updates\".")
                                       .arg(reader.name()));
            return false;
        }
        // Any XML error ends the loop; what was read so far is judged below.
        while (reader.readNextStartElement()) {
            checkStartTag(reader, false, false);
            const QStringView name = reader.name();
            if (name == u"ApplicationName") {
                applicationName = reader.readElementText();
                sawApplicationName = true;
            } else if (name == u"ApplicationVersion") {
                applicationVersion = reader.readElementText();
                sawApplicationVersion = true;
            } else if (name == u"PackageUpdate") {
                if (!parsePackageUpdate(reader))
                    return false;
            } else {
                reader.skipCurrentElement();
            }
        }
        // Whatever follows the root may still be an error of the document.
        while ((toEnd || metaFilesExact) && !reader.atEnd())
            reader.readNext();
    }
    if (reader.hasError())
        metaFilesExact = false;
    return !toEnd || (hasRoot && !reader.hasError());
}

bool UpdatesInfoData::parsePackageUpdate(QXmlStreamReader &reader)
{
    UpdateInfoTable info;
    info.reserve(16);
    scriptParts.clear();

    PackageMetaFiles meta;
    bool hasMeta = false;
    QStringList licenceFiles;
    bool seenLicenses = false;
    // A child whose end tag is still to come; a start tag before it would
    // be taken as the package's own.
    bool open = false;
    bool passedEnd = false;
    while (readNextStartElementBefore(reader, u"PackageUpdate", &passedEnd)) {
        checkStartTag(reader, open, passedEnd);
        open = false;
        const QStringView name = reader.name();
        if (name == u"DisplayName" || name == u"Description") {
            open = !processLocalizedTag(reader, info);
        } else if (name == u"Version") {
            info.insert(QStringLiteral("inheritVersionFrom"),
                        reader.attributes().value(QLatin1String("inheritVersionFrom")).toString());
            const QString version = readText(reader);
            info.insert(QStringLiteral("Version"), version);
            meta.version = version;
            metaFilesExact = metaFilesExact && plainText;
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
            open = true;
        } else if (name == u"Licenses") {
            hasMeta = true;
            readLicenses(reader, info, seenLicenses ? nullptr : &licenceFiles);
            seenLicenses = true;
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
            const QString file = readText(reader);
            scriptParts.append({ key, file, QString() });
            hasMeta = true;
            meta.files.append(file);
            metaFilesExact = metaFilesExact && plainText;
        } else {
            const QString key = sharedKey(name);
            const QString text = readText(reader);
            info.insert(key, text);
            if (name == u"Name") {
                meta.name = text;
                metaFilesExact = metaFilesExact && plainText;
            } else if (name == u"UserInterfaces" || name == u"Translations") {
                // Their files are child elements, which a text cannot have.
                hasMeta = true;
            }
        }
    }

    if (!scriptParts.isEmpty())
        info.insert(QStringLiteral("Script"), sharedTable(scriptParts, false));
    if (recordMetaFiles && hasMeta) {
        meta.files.append(licenceFiles);
        metaFileList.append(meta);
    }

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
    // Its room for more values goes back to the allocator, for every record.
    info.squeeze();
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
    plainText = true;
    forever {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
            plainText = plainText && !reader.isWhitespace();
            scratch.append(reader.text());
            break;
        case QXmlStreamReader::EntityReference:
            plainText = false;
            scratch.append(reader.text());
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            plainText = false;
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
// the caller's loop, which passes over its text and end tag: false then.
bool UpdatesInfoData::processLocalizedTag(QXmlStreamReader &reader, UpdateInfoTable &info)
{
    const QString language = reader.attributes().value(QLatin1String("xml:lang"))
                                 .toString().toLower();
    const QString key = sharedKey(reader.name());
    if (language.isEmpty()) {
        if (info.contains(key))
            return false;
        info.insert(key, readText(reader));
        return true;
    }
    if (!localeName.startsWith(language, Qt::CaseInsensitive))
        return false;
    info.insert(key, readText(reader));
    return true;
}

// files, where given, receives the file attribute of each License child.
void UpdatesInfoData::readLicenses(QXmlStreamReader &reader, UpdateInfoTable &info, QStringList *files)
{
    licenceParts.clear();
    bool open = false;
    bool passedEnd = false;
    while (readNextStartElementBefore(reader, u"Licenses", &passedEnd)) {
        checkStartTag(reader, open, passedEnd);
        // A nested Licenses would end this loop at its own end tag.
        metaFilesExact = metaFilesExact && reader.name() != u"Licenses";
        open = true;
        if (reader.name() != u"License")
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        licenceParts.append({ sharedText(attributes.value(QLatin1String("name"))),
                       sharedText(attributes.value(QLatin1String("file"))),
                       attributes.hasAttribute(QLatin1String("priority"))
                           ? sharedText(attributes.value(QLatin1String("priority")))
                           : QStringLiteral("0") });
        if (files)
            files->append(licenceParts.constLast().value);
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
    // Only Operation children holding Argument children keep both loops on
    // the element structure.
    QList<std::pair<QString, QVariant>> operations;
    while (readNextStartElementBefore(reader, u"Operations")) {
        checkStartTag(reader, false, false);
        if (reader.name() != u"Operation") {
            metaFilesExact = false;
            continue;
        }
        const QString operationName = reader.attributes().value(QLatin1String("name")).toString();
        QStringList arguments;
        while (readNextStartElementBefore(reader, u"Operation")) {
            checkStartTag(reader, false, false);
            if (reader.name() == u"Argument")
                arguments.append(reader.readElementText());
            else
                metaFilesExact = false;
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
    d->metaFileList.clear();
    d->updateXmlFile = updateXmlFile;
}

void UpdatesInfo::parseFile()
{
    d->parseFile();
}

void UpdatesInfo::setRecordMetaFiles(bool record)
{
    d->recordMetaFiles = record;
    if (!record)
        d->metaFileList = QList<PackageMetaFiles>();
}

bool UpdatesInfo::metaFiles(QList<PackageMetaFiles> *packages) const
{
    if (!d->recordMetaFiles || !d->metaFilesExact || d->error != UpdatesInfoData::NoError)
        return false;
    *packages = d->metaFileList;
    return true;
}

bool UpdatesInfo::isParsedAs(const QString &fileName, bool postLoadComponentScript) const
{
    return d->error == UpdatesInfoData::NoError && d->parsedFileName == fileName
        && d->updateXmlFile == fileName
        && d->postLoadComponentScript == postLoadComponentScript && d->localeName == QLocale().name();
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
