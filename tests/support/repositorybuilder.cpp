#include "repositorybuilder.h"

#include "libarchivearchive.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

namespace {

struct Failure
{
    QString message;
};

void fail(const QString &message)
{
    throw Failure{ message };
}

// Relative, without "." or ".." elements: a table cannot write elsewhere.
void checkRelative(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (path.isEmpty() || QDir::isAbsolutePath(path) || parts.contains(QLatin1String(".."))
            || parts.contains(QLatin1String("."))) {
        fail(QStringLiteral("Invalid path in repository table: \"%1\"").arg(path));
    }
}

void writeBytes(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        fail(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
}

void stageFile(const QString &root, const RepositoryFile &entry)
{
    checkRelative(entry.path);
    const QString path = root + QLatin1Char('/') + entry.path;
    if (!entry.symlinkTarget.isEmpty()) {
        QDir().mkpath(QFileInfo(path).path());
        if (::symlink(QFile::encodeName(entry.symlinkTarget).constData(),
                      QFile::encodeName(path).constData()) != 0) {
            fail(QStringLiteral("Cannot create link \"%1\"").arg(path));
        }
        return;
    }
    writeBytes(path, entry.data);
    if (::chmod(QFile::encodeName(path).constData(), mode_t(entry.mode)) != 0) {
        fail(QStringLiteral("Cannot set the mode of \"%1\"").arg(path));
    }
}

// Packs every top-level entry of the staging directory.
void pack(const QString &archivePath, const QString &stagingDir)
{
    QStringList paths;
    const QFileInfoList entries = QDir(stagingDir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries)
        paths.append(entry.absoluteFilePath());

    Tavlo::LibArchiveArchive archive(archivePath);
    if (!archive.create(paths))
        fail(QStringLiteral("Cannot create \"%1\": %2").arg(archivePath, archive.errorString()));
}

void writeChecksumFile(const QString &archivePath)
{
    writeBytes(archivePath + QLatin1String(".sha1"), RepositoryBuilder::sha1Hex(archivePath));
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString element(const QString &tag, const QString &text)
{
    return QStringLiteral("  <%1>%2</%1>\n").arg(tag, escaped(text));
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

WrittenPackage writePackage(const RepositoryPackage &package, const QString &directory,
                            QString *xml)
{
    checkRelative(package.name);
    if (package.name.contains(QLatin1Char('/')))
        fail(QStringLiteral("Invalid package name: \"%1\"").arg(package.name));

    WrittenPackage written;
    const QString packageDir = directory + QLatin1Char('/') + package.name;
    QDir().mkpath(packageDir);

    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
    QStringList archiveNames;
    for (const RepositoryArchive &archive : package.archives) {
        checkRelative(archive.name);
        QTemporaryDir staging;
        for (const RepositoryFile &file : archive.files) {
            stageFile(staging.path(), file);
            uncompressedSize += file.data.size();
        }
        const QString archivePath = packageDir + QLatin1Char('/') + package.version + archive.name;
        pack(archivePath, staging.path());
        writeChecksumFile(archivePath);
        compressedSize += QFileInfo(archivePath).size();
        archiveNames.append(archive.name);
        written.contentArchives.append(archivePath);
    }

    if (package.hasMeta()) {
        QTemporaryDir staging;
        const QString metaRoot = staging.path() + QLatin1Char('/') + package.name;
        QDir().mkpath(metaRoot);
        if (!package.scriptFile.isEmpty())
            stageFile(metaRoot, RepositoryFile{ package.scriptFile, package.scriptText, 0644, {} });
        for (const RepositoryLicense &license : package.licenses)
            stageFile(metaRoot, RepositoryFile{ license.file, license.text, 0644, {} });
        for (const RepositoryFile &file : package.metaFiles)
            stageFile(metaRoot, file);
        written.metaArchive = packageDir + QLatin1Char('/') + package.version
                + QLatin1String("meta.7z");
        pack(written.metaArchive, staging.path());
        written.metaSha1 = RepositoryBuilder::sha1Hex(written.metaArchive);
    }

    QString &out = *xml;
    out += QLatin1String(" <PackageUpdate>\n");
    out += element(QStringLiteral("Name"), package.name);
    out += element(QStringLiteral("DisplayName"),
                   package.displayName.isEmpty() ? package.name : package.displayName);
    out += element(QStringLiteral("Description"), package.description);
    out += element(QStringLiteral("Version"), package.version);
    out += element(QStringLiteral("ReleaseDate"), package.releaseDate);
    out += element(QStringLiteral("Default"),
                   package.defaultText.isEmpty() ? boolText(package.isDefault) : package.defaultText);
    if (package.isVirtual)
        out += element(QStringLiteral("Virtual"), boolText(true));
    if (!package.dependencies.isEmpty())
        out += element(QStringLiteral("Dependencies"), package.dependencies.join(QLatin1String(", ")));
    if (!package.autoDependOn.isEmpty())
        out += element(QStringLiteral("AutoDependOn"), package.autoDependOn.join(QLatin1String(", ")));
    if (!package.scriptFile.isEmpty())
        out += element(QStringLiteral("Script"), package.scriptFile);
    if (!package.licenses.isEmpty()) {
        out += QLatin1String("  <Licenses>\n");
        for (const RepositoryLicense &license : package.licenses) {
            const QString priority = license.priority.isEmpty()
                ? QString() : QStringLiteral(" priority=\"%1\"").arg(escaped(license.priority));
            out += QStringLiteral("   <License name=\"%1\" file=\"%2\"%3/>\n")
                       .arg(escaped(license.name), escaped(license.file), priority);
        }
        out += QLatin1String("  </Licenses>\n");
    }
    out += QStringLiteral("  <UpdateFile CompressedSize=\"%1\" UncompressedSize=\"%2\" OS=\"Any\"/>\n")
               .arg(compressedSize).arg(uncompressedSize);
    if (!archiveNames.isEmpty())
        out += element(QStringLiteral("DownloadableArchives"), archiveNames.join(QLatin1Char(',')));
    for (const auto &extra : package.extraElements)
        out += element(extra.first, extra.second);
    out += package.extraXml;
    if (!written.metaSha1.isEmpty())
        out += element(QStringLiteral("SHA1"), QString::fromLatin1(written.metaSha1));
    out += QLatin1String(" </PackageUpdate>\n");
    return written;
}

// -- JSON

QString stringOf(const QJsonObject &object, const char *key, const QString &fallback = QString())
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

QStringList listOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        return value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list.append(item.toString().trimmed());
    return list;
}

RepositoryFile fileOf(const QJsonObject &object)
{
    RepositoryFile file;
    file.path = stringOf(object, "path");
    if (object.contains(QLatin1String("base64")))
        file.data = QByteArray::fromBase64(stringOf(object, "base64").toLatin1());
    else
        file.data = stringOf(object, "text").toUtf8();
    const QJsonValue mode = object.value(QLatin1String("mode"));
    if (mode.isString()) {
        bool ok = false;
        file.mode = mode.toString().toInt(&ok, 8);
        if (!ok)
            fail(QStringLiteral("Invalid mode \"%1\" of \"%2\"").arg(mode.toString(), file.path));
    } else if (mode.isDouble()) {
        file.mode = mode.toInt();
    }
    file.symlinkTarget = stringOf(object, "symlink");
    return file;
}

QList<RepositoryFile> filesOf(const QJsonValue &value)
{
    QList<RepositoryFile> files;
    for (const QJsonValue &item : value.toArray())
        files.append(fileOf(item.toObject()));
    return files;
}

RepositoryPackage packageOf(const QJsonObject &object)
{
    RepositoryPackage package;
    package.name = stringOf(object, "name");
    if (package.name.isEmpty())
        fail(QStringLiteral("A package without \"name\""));
    package.version = stringOf(object, "version", package.version);
    package.displayName = stringOf(object, "displayName");
    package.description = stringOf(object, "description");
    package.releaseDate = stringOf(object, "releaseDate", package.releaseDate);
    package.isDefault = object.value(QLatin1String("default")).toBool();
    package.isVirtual = object.value(QLatin1String("virtual")).toBool();
    package.dependencies = listOf(object, "dependencies");
    package.autoDependOn = listOf(object, "autoDependOn");
    const QJsonObject script = object.value(QLatin1String("script")).toObject();
    package.scriptFile = stringOf(script, "file");
    package.scriptText = stringOf(script, "text").toUtf8();
    for (const QJsonValue &item : object.value(QLatin1String("licenses")).toArray()) {
        const QJsonObject license = item.toObject();
        package.licenses.append({ stringOf(license, "name"), stringOf(license, "file"),
                                  stringOf(license, "text").toUtf8() });
    }
    package.metaFiles = filesOf(object.value(QLatin1String("metaFiles")));
    const QJsonObject extra = object.value(QLatin1String("extraElements")).toObject();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        package.extraElements.append({ it.key(), it.value().toString() });
    package.extraXml = stringOf(object, "extraXml");
    if (object.contains(QLatin1String("archives"))) {
        package.archives.clear();
        for (const QJsonValue &item : object.value(QLatin1String("archives")).toArray()) {
            const QJsonObject archive = item.toObject();
            RepositoryArchive written;
            written.name = stringOf(archive, "name", written.name);
            written.files = filesOf(archive.value(QLatin1String("files")));
            package.archives.append(written);
        }
    }
    return package;
}

} // namespace

bool RepositoryPackage::hasMeta() const
{
    return !scriptFile.isEmpty() || !licenses.isEmpty() || !metaFiles.isEmpty();
}

RepositoryPackage RepositoryBuilder::singleFilePackage(const QString &name,
                                                     const QString &archiveName,
                                                     const QString &filePath,
                                                     const QByteArray &bytes)
{
    RepositoryPackage package;
    package.name = name;
    package.displayName = name;
    package.isDefault = true;
    RepositoryArchive archive;
    archive.name = archiveName;
    archive.files = { { filePath, bytes, 0644, {} } };
    package.archives = { archive };
    return package;
}

QByteArray RepositoryBuilder::sha1Hex(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result().toHex();
}

bool RepositoryBuilder::write(const RepositorySpec &spec, const QString &directory,
                              QString *errorString, QList<WrittenPackage> *written)
{
    try {
        if (!QDir().mkpath(directory))
            fail(QStringLiteral("Cannot create directory \"%1\"").arg(directory));

        QString xml = QStringLiteral("<Updates>\n");
        xml += element(QStringLiteral("ApplicationName"), spec.applicationName);
        xml += element(QStringLiteral("ApplicationVersion"), spec.applicationVersion);
        xml += element(QStringLiteral("Checksum"), QStringLiteral("true"));
        for (const RepositoryPackage &package : spec.packages) {
            const WrittenPackage files = writePackage(package, directory, &xml);
            if (written)
                written->append(files);
        }
        xml += spec.extraXml;
        xml += QLatin1String("</Updates>\n");
        writeBytes(directory + QLatin1String("/Updates.xml"), xml.toUtf8());
    } catch (const Failure &failure) {
        if (errorString)
            *errorString = failure.message;
        return false;
    }
    return true;
}

bool RepositoryBuilder::fromJson(const QJsonObject &object, RepositorySpec *spec,
                                 QString *errorString)
{
    try {
        RepositorySpec result;
        result.applicationName = stringOf(object, "applicationName", result.applicationName);
        result.applicationVersion = stringOf(object, "applicationVersion", result.applicationVersion);
        result.extraXml = stringOf(object, "extraXml");
        for (const QJsonValue &item : object.value(QLatin1String("packages")).toArray())
            result.packages.append(packageOf(item.toObject()));
        *spec = result;
    } catch (const Failure &failure) {
        if (errorString)
            *errorString = failure.message;
        return false;
    }
    return true;
}

} // namespace TestSupport
