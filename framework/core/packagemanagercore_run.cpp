// The installation run: from a calculated selection to an installed target
// directory with its maintenance tool, or back to where it started.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"
#include "scriptengine.h"

#include "binaryformatenginehandler.h"
#include "component.h"
#include "errors.h"
#include "fileutils.h"
#include "globals.h"
#include "localpackagehub.h"
#include "messageboxhandler.h"
#include "packagemanagercoredata.h"
#include "progresscoordinator.h"
#include "repository.h"
#include "settings.h"
#include "sysinfo.h"
#include "updateoperation.h"
#include "updateoperationfactory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace Tavlo {

using LumoUpdater::UpdateOperation;

namespace {

// Performs the operation and, when that fails, once more with
// administrator rights; gainAdminRights throws when they cannot be had.
void performWithRights(PackageManagerCore *core, UpdateOperation *operation, bool *rightsGained)
{
    if (PackageManagerCorePrivate::performOperationThreaded(operation))
        return;
    *rightsGained = core->gainAdminRights();
    if (!PackageManagerCorePrivate::performOperationThreaded(operation))
        throw Error(operation->errorString());
}

bool isTrue(const QString &value)
{
    return QVariant(value).toBool();
}

} // namespace

UpdateOperation *PackageManagerCorePrivate::createOwnedOperation(const QString &type)
{
    UpdateOperation *operation = LumoUpdater::UpdateOperationFactory::instance().create(type, m_core);
    m_ownedOperations.append(operation);
    return operation;
}

UpdateOperation *PackageManagerCorePrivate::takeOwnedOperation(UpdateOperation *operation)
{
    if (!m_ownedOperations.contains(operation))
        return nullptr;
    m_ownedOperations.removeAll(operation);
    return operation;
}

void PackageManagerCorePrivate::callBeginInstallation(const QList<Component *> &components)
{
    for (Component *component : components)
        component->beginInstallation();
}

void PackageManagerCorePrivate::stopProcessesForUpdates(const QList<Component *> &components)
{
    QStringList processes;
    for (const Component *component : components)
        processes << m_core->replaceVariables(component->stopProcessForUpdateRequests());
    processes.sort();
    processes.removeDuplicates();
    if (processes.isEmpty())
        return;

    int retries = 5;
    while (true) {
        const QList<LumoUpdater::ProcessInfo> running = LumoUpdater::runningProcesses();
        QStringList runningNames;
        for (const QString &process : std::as_const(processes)) {
            if (!process.isEmpty() && isProcessRunning(process, running))
                runningNames.append(process);
        }
        if (runningNames.isEmpty())
            return;

        const QMessageBox::StandardButton button = MessageBoxHandler::warning(
            MessageBoxHandler::currentBestSuitParent(), QStringLiteral("stopProcessesForUpdates"),
            PackageManagerCore::tr("Stop Processes"),
            PackageManagerCore::tr("These processes need to be terminated to continue setup:<br><br>%1")
                .arg(QDir::toNativeSeparators(runningNames.join(QLatin1String("<br>")))),
            QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Cancel, QMessageBox::Cancel);
        if (button == QMessageBox::Ignore)
            return;
        if (button == QMessageBox::Cancel) {
            m_core->setCanceled();
            throw Error(PackageManagerCore::tr("Installation canceled by user"));
        }
        if (m_core->isCommandLineInstance() && --retries == 0)
            throw Error(PackageManagerCore::tr("Retry count exceeded"));
    }
}

void PackageManagerCorePrivate::cleanUpComponentEnvironment()
{
    m_componentReplaces.clear();
    m_autoDependencyComponentHash.clear();
    m_localDependencyComponentHash.clear();
    m_localVirtualComponents.clear();
    clearComponentByNameHash();
    if (m_core->isMaintainer())
        BinaryFormatEngineHandler::instance()->clear();
    // The next use makes a fresh engine for the next components.
    delete m_componentScriptEngine;
    m_componentScriptEngine = nullptr;
    clearInstallerCalculator();
    clearUninstallerCalculator();
}

void PackageManagerCorePrivate::prepareInstalledRegistry()
{
    m_localPackageHub->setFileName(componentsXmlPath());
    m_localPackageHub->clearPackageInfos();
    m_localPackageHub->setApplicationName(m_core->value(QStringLiteral("ProductName"),
        m_data->settings().applicationName()));
    m_localPackageHub->setApplicationVersion(QStringLiteral("1.0.0"));
}

bool PackageManagerCorePrivate::runInstaller()
{
    bool adminRightsGained = false;
    ProgressCoordinator *progress = ProgressCoordinator::instance();

    m_runCommitted = false;
    bool toolFailureReported = false;
    try {
        if (canceledBeforeStart())
            throw Error(PackageManagerCore::tr("Installation canceled by user"));
        setStatus(PackageManagerCore::Running);
        emit installationStarted();
        progress->addReservePercentagePoints(1);

        const QString target = QDir::cleanPath(targetDir().replace(QLatin1Char('\\'),
                                                                   QLatin1Char('/')));
        if (target.isEmpty())
            throw Error(PackageManagerCore::tr("Variable 'TargetDir' not set."));

        if (!QDir(target).exists()) {
            const QString parent = target.section(QLatin1Char('/'), 0, -2);
            if (!QDir(parent).exists()) {
                UpdateOperation *mkdir = createOwnedOperation(QStringLiteral("Mkdir"));
                mkdir->setArguments(QStringList() << parent);
                performWithRights(m_core, mkdir, &adminRightsGained);
            }
        } else if (!directoryWritable(target)) {
            adminRightsGained = m_core->gainAdminRights();
        }

        UpdateOperation *mkdir = createOwnedOperation(QStringLiteral("Mkdir"));
        mkdir->setValue(QStringLiteral("forceremoval"), true);
        mkdir->setValue(QStringLiteral("uninstall-only"), true);
        mkdir->setArguments(QStringList() << target);
        performOperationThreaded(mkdir, Backup);
        performWithRights(m_core, mkdir, &adminRightsGained);
        setDefaultFilePermissions(target, ExecutableFile);

        if (isTrue(m_core->value(QStringLiteral("RemoveTargetDir"))))
            m_performedOperationsCurrentSession.append(takeOwnedOperation(mkdir));

        progress->addManualPercentagePoints(1);
        progress->emitLabelAndDetailTextChanged(
            PackageManagerCore::tr("Preparing the installation..."));

        const QList<Component *> components = m_core->orderedComponentsToInstall();
        qCDebug(lcInstallerInstallLog) << "Install size:" << components.size() << "components";

        callBeginInstallation(components);
        stopProcessesForUpdates(components);

        if (m_dependsOnLocalInstallerBinary
            && !LumoUpdater::pathIsOnLocalDevice(QCoreApplication::applicationFilePath())) {
            throw Error(PackageManagerCore::tr("It is not possible to install from network location"));
        }

        if (!m_core->hasAdminRights()) {
            for (const Component *component : components) {
                if (component->value(QStringLiteral("RequiresAdminRights"), QStringLiteral("false"))
                    != QLatin1String("false")) {
                    m_core->gainAdminRights();
                    m_core->dropAdminRights();
                    break;
                }
            }
        }

        const double downloadPart = 1.0 / 3.0;
        const bool createLocalRepository = PackageManagerCore::createLocalRepositoryFromBinary();
        double operationShare = 0.0;
        if (!canOverlapDownloads(components)
            || !downloadAndUnpackComponents(components, downloadPart, 2.0 / 3.0,
                                            createLocalRepository ? 1 : 0, &operationShare)) {
            const double installPart = m_core->downloadNeededArchives(downloadPart) == 0
                ? 1.0 : 2.0 / 3.0;
            prepareInstalledRegistry();
            int operationCount = countProgressOperations(components);
            if (createLocalRepository)
                ++operationCount;
            operationShare = operationCount > 0 ? installPart / operationCount : 0.0;
            unpackComponents(components, operationShare);
        }
        installComponents(components, operationShare);

        if (isOfflineOnly() && createLocalRepository) {
            emit m_core->titleMessageChanged(PackageManagerCore::tr("Creating local repository"));
            progress->emitLabelAndDetailTextChanged(QString());
            progress->emitLabelAndDetailTextChanged(
                PackageManagerCore::tr("Creating local repository"));

            if (UpdateOperation *operation
                = createOwnedOperation(QStringLiteral("CreateLocalRepository"))) {
                operation->setValue(QStringLiteral("uninstall-only"), true);
                operation->setArguments(QStringList() << installerBinaryPath()
                                                      << target + QLatin1String("/repository"));
                connectOperationToInstaller(operation, operationShare);

                bool success = performOperationThreaded(operation);
                if (!success) {
                    adminRightsGained = m_core->gainAdminRights();
                    success = performOperationThreaded(operation);
                }
                if (success) {
                    QSet<Repository> repositories;
                    const QSet<Repository> defaults = m_data->settings().defaultRepositories();
                    for (Repository repository : defaults) {
                        repository.setEnabled(false);
                        repositories.insert(repository);
                    }
                    repositories.insert(Repository(QUrl::fromUserInput(
                        operation->value(QStringLiteral("local-repo")).toString()), true, false));
                    m_data->settings().setDefaultRepositories(repositories);
                    m_performedOperationsCurrentSession.append(takeOwnedOperation(operation));
                } else {
                    // Without its copy an offline installation is not whole:
                    // the run fails and rolls back like at any other step.
                    const QString message = operation->errorString();
                    operation->undoOperation();
                    throw Error(message);
                }
            }
        }

        // A cancel still waiting in the event queue is taken before the
        // maintenance tool makes the installation final.
        QCoreApplication::processEvents();
        if (statusCanceledOrFailed())
            throw Error(PackageManagerCore::tr("Installation canceled by user"));

        emit m_core->titleMessageChanged(PackageManagerCore::tr("Creating Maintenance Tool"));
        m_needToWriteMaintenanceTool = true;
        m_core->writeMaintenanceTool();
        // The writer reports its own failure and returns; an installation
        // without its maintenance tool is no success and rolls back.
        const bool toolWritten = m_status != PackageManagerCore::Failure;

        // A cancel that came while the tool was written still rolls back:
        // the tool's files go first, the roll-back takes the rest.
        QCoreApplication::processEvents();
        if (m_status == PackageManagerCore::Canceled || !toolWritten) {
            const QDir targetDirectory(target);
            const Settings &settings = m_data->settings();
            for (const QString &name : { settings.maintenanceToolName(),
                                         settings.maintenanceToolName() + QLatin1String(".dat"),
                                         settings.maintenanceToolIniFile(),
                                         QStringLiteral("network.xml"),
                                         QStringLiteral("installer.dat") }) {
                QFile::remove(targetDirectory.absoluteFilePath(name));
            }
            // Writing the tool committed the run's operations; an installer
            // has no older ones, so all of them are this run's again.
            m_performedOperationsCurrentSession = m_performedOperationsOld
                + m_performedOperationsCurrentSession;
            m_performedOperationsOld.clear();
            if (!toolWritten) {
                toolFailureReported = true;
                throw Error(PackageManagerCore::tr("Error writing Maintenance Tool"));
            }
            throw Error(PackageManagerCore::tr("Installation canceled by user"));
        }
        // The installation is whole from here; it only finishes.
        m_runCommitted = true;

        const int percentage = progress->progressInPercentage();
        if (percentage <= 99)
            progress->addManualPercentagePoints(100 - percentage);
        progress->emitLabelAndDetailTextChanged(QLatin1Char('\n')
            + PackageManagerCore::tr("Installation finished!"));

        if (adminRightsGained)
            m_core->dropAdminRights();
        setStatus(PackageManagerCore::Success);
        emit installationFinished();
        return true;
    } catch (const Error &error) {
        if (m_status != PackageManagerCore::Canceled) {
            setStatus(PackageManagerCore::Failure);
            noteCommandFailure(error.message());
            // The tool's writer has shown its own message.
            if (!toolFailureReported) {
                MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                    QStringLiteral("installationError"), PackageManagerCore::tr("Error"),
                    error.message(), QMessageBox::Ok, QMessageBox::NoButton);
            }
            qCDebug(lcInstallerInstallLog) << "ROLLING BACK operations="
                                           << m_performedOperationsCurrentSession.count();
        }

        m_core->rollBackInstallation();

        progress->emitLabelAndDetailTextChanged(QLatin1Char('\n')
            + PackageManagerCore::tr("Installation aborted!"));
        if (adminRightsGained)
            m_core->dropAdminRights();
        emit installationFinished();
        return false;
    }
}

} // namespace Tavlo
