// The two files beside the maintenance tool that carry an installation's
// state to the tool's next start: the .ini file and network.xml.

#include "packagemanagercore_p.h"

#include "errors.h"
#include "fileutils.h"
#include "globals.h"
#include "installationsnapshot.h"
#include "packagemanagercoredata.h"
#include "passwordprotector.h"
#include "qsettingswrapper.h"
#include "repository.h"
#include "settings.h"
#include "updateoperation.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <QtNetwork/QNetworkProxy>

namespace Tavlo {

namespace {

const QString scVariables = QStringLiteral("Variables");
const QString scDefaultRepositories = QStringLiteral("DefaultRepositories");
const QString scFilesForDelayedDeletion = QStringLiteral("FilesForDelayedDeletion");

QString keyFilePath(const QString &directory)
{
    return directory + QLatin1Char('/') + PasswordProtector::keyFileName();
}

void writeProxy(QXmlStreamWriter &writer, const QString &element, const QNetworkProxy &proxy,
                PasswordProtector &protector)
{
    writer.writeStartElement(element);
    writer.writeTextElement(QStringLiteral("Host"), proxy.hostName());
    writer.writeTextElement(QStringLiteral("Port"), QString::number(proxy.port()));
    writer.writeTextElement(QStringLiteral("Username"), proxy.user());
    writer.writeTextElement(QStringLiteral("Password"), protector.protect(proxy.password()));
    writer.writeEndElement();
}

int decimal(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

static QNetworkProxy readProxy(QXmlStreamReader &reader)
{
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, QString(), 0, QString(), QString());
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Host"))
            proxy.setHostName(reader.readElementText());
        else if (reader.name() == QLatin1String("Port"))
            proxy.setPort(quint16(decimal(reader.readElementText())));
        else if (reader.name() == QLatin1String("Username"))
            proxy.setUser(reader.readElementText());
        else if (reader.name() == QLatin1String("Password"))
            proxy.setPassword(reader.readElementText());
        else
            reader.skipCurrentElement();
    }
    return proxy;
}

void PackageManagerCore::writeMaintenanceConfigFiles()
{
    d_func()->writeMaintenanceConfigFiles();
}

void PackageManagerCorePrivate::writeMaintenanceConfigFiles()
{
    const QString target = targetDir();
    Settings &settings = m_data->settings();
    PasswordProtector protector(keyFilePath(target));

    const QString iniPath = target + QLatin1Char('/') + settings.maintenanceToolIniFile();
    QSettingsWrapper cfg(iniPath, QSettings::IniFormat);

    QVariantHash variables;
    const QStringList keys = m_data->keys();
    for (const QString &key : keys) {
        if (key == QLatin1String("RunProgram") || key == QLatin1String("RunProgramArguments")
            || key == QLatin1String("RunProgramDescription")) {
            continue;
        }
        QVariant value = m_data->value(key, QVariant(), QSettings::Format(0));
        if (QMetaType::canConvert(value.metaType(), QMetaType::fromType<QString>()))
            value = replacePath(value.toString(), target, scRelocatable, true);
        variables.insert(key, value);
    }
    cfg.setValue(scVariables, variables);

    QVariantList repositories;
    if (settings.saveDefaultRepositories()) {
        const QSet<Repository> defaults = settings.defaultRepositories();
        for (Repository repository : defaults) {
            repository.setPassword(protector.protect(repository.password()));
            repositories.append(QVariant::fromValue(repository));
        }
    }
    cfg.setValue(scDefaultRepositories, repositories);
    cfg.setValue(scFilesForDelayedDeletion, m_filesForDelayedDeletion);

    cfg.sync();
    if (cfg.status() != QSettings::NoError) {
        const QString reason = cfg.status() == QSettings::AccessError
            ? PackageManagerCore::tr("Access error")
            : PackageManagerCore::tr("Format error");
        throw Error(PackageManagerCore::tr("Cannot write installer configuration to %1: %2")
                        .arg(iniPath, reason));
    }
    setDefaultFilePermissions(iniPath, RegularFile);

    QFile file(target + QLatin1String("/network.xml"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QString document;
        QXmlStreamWriter writer(&document);
        writer.setAutoFormatting(true);
        writer.writeStartDocument();
        writer.writeStartElement(QStringLiteral("Network"));
        writer.writeTextElement(QStringLiteral("ProxyType"), QString::number(settings.proxyType()));
        writeProxy(writer, QStringLiteral("Ftp"), settings.ftpProxy(), protector);
        writeProxy(writer, QStringLiteral("Http"), settings.httpProxy(), protector);

        writer.writeStartElement(QStringLiteral("Repositories"));
        const QSet<Repository> userRepositories = settings.userRepositories();
        for (const Repository &repository : userRepositories) {
            writer.writeStartElement(QStringLiteral("Repository"));
            writer.writeTextElement(QStringLiteral("Host"), repository.url().toString());
            writer.writeTextElement(QStringLiteral("Username"), repository.username());
            writer.writeTextElement(QStringLiteral("Password"),
                                    protector.protect(repository.password()));
            writer.writeTextElement(QStringLiteral("Enabled"),
                                    QString::number(repository.isEnabled() ? 1 : 0));
            writer.writeEndElement();
        }
        writer.writeEndElement();

        writer.writeTextElement(QStringLiteral("LocalCachePath"), settings.localCachePath());
        writer.writeEndElement();
        writer.writeEndDocument();
        file.write(document.toUtf8());
        file.close();
    }
    setDefaultFilePermissions(&file, RegularFile);
}

void PackageManagerCorePrivate::readMaintenanceConfigFiles(const QString &directory)
{
    Settings &settings = m_data->settings();
    PasswordProtector protector(keyFilePath(directory));

    QSettingsWrapper cfg(directory + QLatin1Char('/') + settings.maintenanceToolIniFile(),
                         QSettings::IniFormat);
    const QVariantHash variables = cfg.value(scVariables).toHash();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        const QString value = replacePath(it.value().toString(), scRelocatable, directory, true);
        if (!m_data->contains(it.key()) || m_data->value(it.key()).isNull()
            || it.key() == QLatin1String("StartMenuDir")) {
            m_data->setValue(it.key(), value);
        }
    }

    QSet<Repository> repositories;
    const QVariantList stored = cfg.value(scDefaultRepositories).toList();
    for (const QVariant &variant : stored) {
        Repository repository = variant.value<Repository>();
        repository.setPassword(protector.reveal(repository.password()));
        repositories.insert(repository);
    }
    if (!repositories.isEmpty())
        settings.setDefaultRepositories(repositories);

    m_filesForDelayedDeletion = cfg.value(scFilesForDelayedDeletion).toStringList();

    QFile file(directory + QLatin1String("/network.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return;

    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Invalid:
            qCWarning(lcInstallerInstallLog) << reader.errorString();
            return;
        case QXmlStreamReader::StartElement:
            if (reader.name() != QLatin1String("Network"))
                break;
            while (reader.readNextStartElement()) {
                const QStringView name = reader.name();
                if (name == QLatin1String("Ftp")) {
                    QNetworkProxy proxy = readProxy(reader);
                    proxy.setPassword(protector.reveal(proxy.password()));
                    settings.setFtpProxy(proxy);
                } else if (name == QLatin1String("Http")) {
                    QNetworkProxy proxy = readProxy(reader);
                    proxy.setPassword(protector.reveal(proxy.password()));
                    settings.setHttpProxy(proxy);
                } else if (name == QLatin1String("ProxyType")) {
                    settings.setProxyType(Settings::ProxyType(decimal(reader.readElementText())));
                } else if (name == QLatin1String("LocalCachePath")) {
                    settings.setLocalCachePath(reader.readElementText());
                } else if (name == QLatin1String("Repositories")) {
                    QSet<Repository> userRepositories;
                    while (reader.readNextStartElement()) {
                        if (reader.name() != QLatin1String("Repository")) {
                            reader.skipCurrentElement();
                            continue;
                        }
                        Repository repository(QUrl(), false, false);
                        while (reader.readNextStartElement()) {
                            const QStringView field = reader.name();
                            if (field == QLatin1String("Host"))
                                repository.setUrl(QUrl(reader.readElementText()));
                            else if (field == QLatin1String("Username"))
                                repository.setUsername(reader.readElementText());
                            else if (field == QLatin1String("Password"))
                                repository.setPassword(protector.reveal(reader.readElementText()));
                            else if (field == QLatin1String("DisplayName"))
                                repository.setDisplayName(reader.readElementText());
                            else if (field == QLatin1String("Enabled"))
                                repository.setEnabled(decimal(reader.readElementText()) != 0);
                            else
                                reader.skipCurrentElement();
                        }
                        userRepositories.insert(repository);
                    }
                    settings.addUserRepositories(userRepositories);
                } else {
                    reader.skipCurrentElement();
                }
            }
            break;
        default:
            break;
        }
    }
}

void PackageManagerCorePrivate::removeLeftoversOfKilledRuns(const QString &directory)
{
    const QDir dir(directory);
    const QString registry = QFileInfo(componentsXmlPath()).fileName();
    const QString ini = m_data->settings().maintenanceToolIniFile();

    // A lock whose owner is gone is stale: taking it removes it, and so does
    // the unlock. A lock that a running process holds stays.
    const QString iniLock = dir.filePath(ini + QLatin1String(".lock"));
    if (QFileInfo::exists(iniLock)) {
        QLockFile lock(iniLock);
        if (lock.tryLock(0))
            lock.unlock();
    }

    // A snapshot being made or deleted when its run was killed; a whole one
    // is the installation's last whole state and is restored, not removed.
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString &folder : folders) {
        if (InstallationSnapshot::isUnfinishedFolder(folder) && QDir(dir.filePath(folder)).removeRecursively()) {
            qCDebug(lcInstallerInstallLog).noquote()
                << "Removed" << QDir::toNativeSeparators(dir.filePath(folder)) << "that an earlier run left.";
        }
    }

    // The temporaries of files that are written beside the old one and
    // renamed over it; the single-instance lock keeps a second run away.
    const QRegularExpression temporary(QStringLiteral("^(%1|%2)\\.[A-Za-z0-9]{6}$")
        .arg(QRegularExpression::escape(registry), QRegularExpression::escape(ini)));
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &entry : entries) {
        if (!temporary.match(entry).hasMatch())
            continue;
        if (QFile::remove(dir.filePath(entry))) {
            qCDebug(lcInstallerInstallLog).noquote()
                << "Removed" << QDir::toNativeSeparators(dir.filePath(entry))
                << "that an earlier run left.";
        }
    }
}

} // namespace Tavlo
