// The offline generation run: the selected components' archives, a base
// binary and a trimmed configuration become a new installer that needs no
// network.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "binarycreator.h"
#include "binaryformat.h"
#include "component.h"
#include "configurationcopy.h"
#include "errors.h"
#include "fileio.h"
#include "fileutils.h"
#include "globals.h"
#include "messageboxhandler.h"
#include "progresscoordinator.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace Tavlo {

namespace {

void removeTemporaryFile(QFile *file)
{
    if (file->exists() && !file->remove()) {
        qCWarning(lcInstallerInstallLog).noquote()
            << PackageManagerCorePrivate::tr("Cannot remove temporary file \"%1\": %2")
                   .arg(file->fileName(), file->errorString());
    }
}

// The components' download folders, each once, in installation order.
QStringList repositoryDirectories(const QList<Component *> &components)
{
    QStringList directories;
    for (const Component *component : components) {
        if (!directories.contains(component->localTempPath()))
            directories.append(component->localTempPath());
    }
    return directories;
}

QStringList componentNames(const QList<Component *> &components)
{
    QStringList names;
    for (const Component *component : components)
        names.append(component->name());
    return names;
}

} // namespace

void PackageManagerCorePrivate::writeOfflineBaseBinary()
{
    QFile input(installerBinaryPath());
    openForRead(&input);
    const BinaryLayout layout = BinaryContent::binaryLayout(&input, BinaryContent::BinaryCookie);
    input.close();

    const QString target = offlineBinaryName() + QLatin1String(".new");
    qCDebug(lcInstallerInstallLog).noquote() << "Writing offline base binary:" << target;
    ProgressCoordinator::instance()->emitLabelAndDetailTextChanged(
        tr("Writing offline base binary."));

    QFile out(target);
    if (out.exists() && !out.remove())
        throw Error(tr("Cannot remove file \"%1\": %2").arg(out.fileName(), out.errorString()));
    const QDir directory = QFileInfo(target).dir();
    if (!directory.exists() && !QDir().mkpath(directory.absolutePath()))
        throw Error(tr("Cannot create directory \"%1\".").arg(directory.absolutePath()));

    // The code part of the running executable, copied straight from file to
    // file.
    Resource code(input.fileName(), Range<qint64>::fromStartLength(0, layout.contentStart));
    if (!code.open())
        throw Error(tr("Cannot write offline binary to \"%1\": %2").arg(target, code.errorString()));
    if (!out.open(QIODevice::WriteOnly))
        throw Error(tr("Cannot write offline binary to \"%1\": %2").arg(target, out.errorString()));
    try {
        Resource::copyData(&code, &out);
        if (!out.flush())
            throw Error(out.errorString());
    } catch (const Error &error) {
        out.close();
        removeTemporaryFile(&out);
        throw Error(tr("Cannot write offline binary to \"%1\": %2").arg(target, error.message()));
    }
}

bool PackageManagerCorePrivate::runOfflineGenerator()
{
    const QString baseBinaryTemp = offlineBinaryName() + QLatin1String(".new");
    QString configTemp;
    ProgressCoordinator *progress = ProgressCoordinator::instance();

    setStatus(PackageManagerCore::Running);
    emit offlineGenerationStarted();
    // The generator writes no maintenance tool: the call after the run
    // finds nothing to do.
    m_needToWriteMaintenanceTool = false;
    progress->addReservePercentagePoints(1);

    bool adminRightsGained = false;
    try {
        // A temporary folder that cannot be had is the run's error, not the
        // caller's.
        configTemp = generateTemporaryFileName() + QLatin1String("/config.xml");
        const QString target = QDir::cleanPath(targetDir().replace(QLatin1Char('\\'),
                                                                   QLatin1Char('/')));
        if (target.isEmpty())
            throw Error(tr("Variable 'TargetDir' not set."));

        if (!QDir(target).exists()) {
            if (!QDir().mkpath(target)) {
                adminRightsGained = m_core->gainAdminRights();
                if (!QDir().mkpath(target))
                    throw Error(tr("Cannot create target directory for installer."));
            }
        } else if (!directoryWritable(target)) {
            adminRightsGained = m_core->gainAdminRights();
        }
        setDefaultFilePermissions(target, ExecutableFile);

        progress->addManualPercentagePoints(1);
        progress->emitLabelAndDetailTextChanged(tr("Preparing offline generation..."));

        const QList<Component *> components = m_core->orderedComponentsToInstall();
        qCDebug(lcInstallerInstallLog) << "Included components:" << components.size();

        m_core->downloadNeededArchives(1.0);

        const QString replacement = replaceVariables(m_offlineBaseBinaryUnreplaced);
        if (!replacement.isEmpty() && QFileInfo::exists(replacement)) {
            qCDebug(lcInstallerInstallLog) << "Got a replacement installer base binary:"
                                           << baseBinaryTemp;
            // The offline installer's folder may not exist yet; the copy
            // needs it as much as the base binary written below does.
            QDir().mkpath(QFileInfo(baseBinaryTemp).path());
            QFile::remove(baseBinaryTemp);
            if (!QFile::copy(replacement, baseBinaryTemp)) {
                qCWarning(lcInstallerInstallLog).noquote()
                    << QString::fromLatin1("Cannot copy replacemement binary to temporary location "
                                           "\"%1\" from \"%2\".").arg(baseBinaryTemp, replacement);
            }
        } else {
            writeOfflineBaseBinary();
        }

        progress->emitLabelAndDetailTextChanged(tr("Preparing installer configuration..."));
        const QStringList elementsToRemove = isHybridInstaller()
            ? QStringList()
            : QStringList { QStringLiteral("RemoteRepositories"),
                            QStringLiteral("RepositoryCategories") };
        trimmedCopyConfigData(QStringLiteral(":/metadata/installer-config/config.xml"), configTemp,
                              elementsToRemove);

        TavloTools::BinaryCreatorArgs args;
        args.target = offlineBinaryName();
        args.configFile = configTemp;
        args.templateFile = baseBinaryTemp;
        args.repositoryDirectories = repositoryDirectories(components);
        args.archiveSuffix = QStringLiteral("7z");
        args.compressionLevel = AbstractArchive::Normal;
        args.onlineOnly = false;
        args.offlineOnly = true;
        args.hybridInstaller = isHybridInstaller();
        args.resources = m_offlineGeneratorResourceCollections;
        args.filteredPackages = componentNames(components);
        args.filterType = TavloTools::Include;

        progress->emitLabelAndDetailTextChanged(tr("Creating the installer..."));
        QString creatorError;
        if (TavloTools::createBinary(args, creatorError) == 1)
            throw Error(tr("Failed to create offline installer. %1").arg(creatorError));

        setStatus(PackageManagerCore::Success);
        const int percentage = progress->progressInPercentage();
        if (percentage < 100)
            progress->addManualPercentagePoints(100 - percentage);
    } catch (const Error &error) {
        if (m_status != PackageManagerCore::Canceled) {
            setStatus(PackageManagerCore::Failure);
            MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                QStringLiteral("installationError"), tr("Error"), error.message(),
                QMessageBox::Ok, QMessageBox::NoButton);
        }
    }

    QFile baseBinary(baseBinaryTemp);
    removeTemporaryFile(&baseBinary);
    const QString configDirectory = QFileInfo(configTemp).path();
    if (!configTemp.isEmpty() && QFileInfo::exists(configDirectory)
        && !QDir(configDirectory).removeRecursively()) {
        qCWarning(lcInstallerInstallLog).noquote()
            << tr("Cannot remove temporary directory \"%1\".").arg(configDirectory);
    }

    const bool success = m_status == PackageManagerCore::Success;
    if (adminRightsGained)
        m_core->dropAdminRights();
    progress->emitLabelAndDetailTextChanged(QLatin1Char('\n')
        + (success ? tr("Offline generation completed successfully.")
                   : tr("Offline generation aborted!")));
    emit offlineGenerationFinished();
    return success;
}

} // namespace Tavlo
