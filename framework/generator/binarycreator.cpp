#include "binarycreator.h"

#include "componentdata.h"
#include "directoryutils.h"
#include "errors.h"
#include "fileutils.h"
#include "generatorstrings_p.h"
#include "globals.h"
#include "packagecollection.h"
#include "packagemetadata.h"
#include "resourcewriter.h"
#include "settings.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <iostream>

#include <sys/resource.h>

namespace TavloTools {

namespace {

const QLatin1String scFakeOnlineOnlyFilter("X_fake_filter_component_for_online_only_installer_X");

void raiseOpenFileLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

QString checkArguments(const BinaryCreatorArgs &args)
{
    for (const QString &directory : args.packageDirectories) {
        if (!QFileInfo::exists(directory))
            return tr("Error: Package directory not found at the specified location.");
    }
    for (const QString &directory : args.repositoryDirectories) {
        if (!QFileInfo::exists(directory))
            return tr("Error: Only local filesystem repositories now supported.");
    }
    if (!args.filteredPackages.isEmpty() && args.onlineOnly) {
        return tr("Error: 'online-only' option cannot be used in conjunction with the 'include' "
                  "or 'exclude' option. An 'online-only' installer will never contain any "
                  "components apart from the root component.");
    }
    if (!QFileInfo::exists(args.templateFile))
        return tr("Error: Template not found at the specified location.");
    const QFileInfo config(args.configFile);
    const QString configPath = args.configFile.isEmpty() ? QString() : config.absoluteFilePath();
    if (args.configFile.isEmpty() || !config.exists())
        return tr("Error: Config file %1 not found at the specified location.").arg(configPath);
    if (!config.isFile())
        return tr("Error: Configuration %1 is not a file.").arg(configPath);
    if (!config.isReadable())
        return tr("Error: Config file %1 is not readable.").arg(configPath);
    if (args.onlineOnly && args.offlineOnly)
        return tr("You cannot use --online-only and --offline-only at the same time.");
    const bool writesExecutable = !args.compileResource && !args.createMaintenanceTool;
    if (writesExecutable && args.target.isEmpty())
        return tr("Error: Target parameter missing.");
    // An online-only installer embeds no packages, so it needs no place to take them from.
    if (writesExecutable && !args.onlineOnly && args.packageDirectories.isEmpty()
            && args.repositoryDirectories.isEmpty())
        return tr("Error: Both Package directory and Repository parameters missing.");
    return QString();
}

QStringList unitedMetadataArchives(const QStringList &repositoryDirectories)
{
    QStringList archives;
    for (const QString &directory : repositoryDirectories) {
        QDirIterator it(directory, { QStringLiteral("*_meta.7z") }, QDir::Files | QDir::CaseSensitive);
        while (it.hasNext())
            archives.append(QFileInfo(it.next()).absoluteFilePath());
    }
    return archives;
}

void writeInternalConfig(const QString &metaDir, const BinaryCreatorArgs &args,
                         const Tavlo::Settings &settings)
{
    QSettings internal(metaDir + QLatin1String("/config/config-internal.ini"), QSettings::IniFormat);
    const bool offlineOnly = args.onlineOnly ? false
                                             : (settings.repositories().isEmpty() || args.offlineOnly);
    internal.setValue(QLatin1String("offlineOnly"), offlineOnly);
    internal.setValue(QLatin1String("hybridInstaller"), args.hybridInstaller);
    internal.sync();
    if (internal.status() != QSettings::NoError)
        throw Tavlo::Error(tr("Cannot write %1.").arg(QDir::toNativeSeparators(internal.fileName())));
}

int build(const BinaryCreatorArgs &args, const QString &metaDir, const QString &repositoryDir,
          Input &input)
{
    const Tavlo::Settings settings = Tavlo::Settings::fromFileAndPrefix(
        args.configFile, QFileInfo(args.configFile).absolutePath(), Tavlo::Settings::Strict);

    PackageInfoVector packages;
    QStringList unitedArchives;
    QStringList filter = args.filteredPackages;
    if (!args.repositoryDirectories.isEmpty()) {
        packages += createListOfRepositoryPackages(args.repositoryDirectories, &filter,
                                                   args.filterType);
        unitedArchives = unitedMetadataArchives(args.repositoryDirectories);
    }
    if (!args.packageDirectories.isEmpty()) {
        PackageInfoVector local = createListOfPackages(args.packageDirectories, &filter,
                                                       args.filterType, {});
        copyComponentData(args.packageDirectories, repositoryDir, &local, args.archiveSuffix,
                          args.compressionLevel);
        packages += local;
    }
    copyMetaData(metaDir, repositoryDir, packages, settings.applicationName(), settings.version(),
                 unitedArchives);
    copyConfigData(args, metaDir + QLatin1String("/installer-config"));
    writeInternalConfig(metaDir, args, settings);

    if (args.compileResource) {
        createDefaultResourceFile(metaDir, QDir::currentPath() + QLatin1String("/update.rcc"));
        return 0;
    }
    Tavlo::ResourceCollection resources("QResources");
    resources.appendResource(createDefaultResourceFile(metaDir, Tavlo::generateTemporaryFileName()));
    resources.appendResources(createBinaryResourceFiles(args.resources));
    input.collections.insertCollection(resources);

    input.packageInfos = packages;
    input.outputPath = args.createMaintenanceTool ? settings.maintenanceToolName() : args.target;
    input.templatePath = args.templateFile;
    qCDebug(Tavlo::lcInstallerInstallLog) << "Creating the binary";
    return assemble(input, args);
}

void removeOutput(const Input &input)
{
    if (!input.outputPath.isEmpty())
        QFile::remove(input.outputPath);
}

} // namespace

QSharedPointer<Tavlo::Resource> createDefaultResourceFile(const QString &directory,
                                                          const QString &binaryFile)
{
    QString error;
    if (!compileResourceDirectory(directory, binaryFile, &error)) {
        qCDebug(Tavlo::lcInstallerInstallLog).noquote() << error;
        throw Tavlo::Error(tr("Cannot compile rcc project file."));
    }
    return QSharedPointer<Tavlo::Resource>::create(binaryFile, binaryFile.toUtf8());
}

QList<QSharedPointer<Tavlo::Resource>> createBinaryResourceFiles(const QStringList &resources)
{
    QList<QSharedPointer<Tavlo::Resource>> result;
    for (const QString &resource : resources) {
        const QFileInfo info(resource);
        if (!info.exists())
            continue;
        const QString binaryFile = Tavlo::generateTemporaryFileName();
        QString error;
        if (compileResourceProject(info.absoluteFilePath(), binaryFile, &error))
            result.append(QSharedPointer<Tavlo::Resource>::create(binaryFile, binaryFile.toUtf8()));
        else
            qCDebug(Tavlo::lcInstallerInstallLog).noquote() << error;
    }
    return result;
}

int createBinary(BinaryCreatorArgs args, QString &errorMessage)
{
    raiseOpenFileLimit();
    const QString argumentError = checkArguments(args);
    if (!argumentError.isEmpty()) {
        errorMessage = argumentError;
        return 1;
    }
    if (args.onlineOnly) {
        args.filteredPackages.append(scFakeOnlineOnlyFilter);
        args.filterType = Include;
    }

    qCDebug(Tavlo::lcInstallerInstallLog) << "Parsed arguments, ok.";
    Input input;
    QTemporaryDir metaDir;
    QTemporaryDir repositoryDir;
    metaDir.setAutoRemove(false);
    repositoryDir.setAutoRemove(false);

    int result = 1;
    try {
        if (!metaDir.isValid() || !repositoryDir.isValid())
            throw Tavlo::Error(tr("Cannot create a temporary directory: %1")
                                   .arg(metaDir.isValid() ? repositoryDir.errorString()
                                                          : metaDir.errorString()));
        result = build(args, metaDir.path(), repositoryDir.path(), input);
    } catch (const Tavlo::Error &error) {
        removeOutput(input);
        std::cerr << "Caught exception: " << error.message().toLocal8Bit().constData() << std::endl;
        result = 1;
    } catch (...) {
        removeOutput(input);
        std::cerr << "Unknown exception caught" << std::endl;
        result = 1;
    }

    qCDebug(Tavlo::lcInstallerInstallLog) << "Cleaning up...";
    const QList<QSharedPointer<Tavlo::Resource>> resources =
        input.collections.collectionByName("QResources").resources();
    for (const QSharedPointer<Tavlo::Resource> &resource : resources)
        QFile::remove(QString::fromUtf8(resource->name()));
    if (metaDir.isValid())
        Tavlo::removeDirectory(metaDir.path(), true);
    if (repositoryDir.isValid())
        Tavlo::removeDirectory(repositoryDir.path(), true);
    return result;
}

} // namespace TavloTools
