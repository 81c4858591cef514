#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "adminrights.h"
#include "componentswitches.h"
#include "errors.h"
#include "filedownloaderfactory.h"
#include "globals.h"
#include "localpackagehub.h"
#include "loggingutils.h"
#include "packagemanagercoredata.h"
#include "packagemanagerproxyfactory.h"
#include "repository.h"
#include "settings.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

namespace {

// Process-wide switches set from command-line options before the first run;
// those the components read are kept by ComponentSwitches.
bool sCreateLocalRepositoryFromBinary = false;
int sMaxConcurrentOperations = 0;
bool sReadsOnly = false;

} // namespace

PackageManagerCore::PackageManagerCore(qint64 magicmaker, const QList<OperationBlob> &operations,
                                       const QString &datFileName, const QString &socketName,
                                       const QString &key, Protocol::Mode mode,
                                       const QHash<QString, QString> &params,
                                       bool commandLineInstance)
    : d_ptr(std::make_unique<PackageManagerCorePrivate>(this, magicmaker, operations, datFileName))
{
    Q_D(PackageManagerCore);
    d->rebuildStoredOperations(operations);
    d->m_commandLineInstance = commandLineInstance;

    Repository::registerMetaType();
    qRegisterMetaType<Tavlo::PackageManagerCore::Status>("Tavlo::PackageManagerCore::Status");
    qRegisterMetaType<Tavlo::PackageManagerCore::WizardPage>("Tavlo::PackageManagerCore::WizardPage");

    d->initialize(params);

    if (magicmaker != BinaryMarker::Updater) {
        AdminRights::initClient(socketName, key, mode,
                                d->m_data->settings().disableAuthorizationFallback());
    }

    d->runOperationsSanityCheck();
    d->connectProgressCoordinator();
}

PackageManagerCore::~PackageManagerCore()
{
    Q_D(PackageManagerCore);
    d->writeInstallationLog();

    // The downloaders must not keep asking a factory that reads this core.
    LumoUpdater::FileDownloaderFactory::setProxyFactory(nullptr);
    // Operations hand their leftover files to the core while they are
    // deleted, so the engine stays reachable until its destructor is done.
    delete d_ptr.get();
    (void)d_ptr.release();

    AdminRights::setClientActive(false);
    AdminRights::destroyClient();

    ComponentSwitches::resetVirtualComponentsFont();
}

bool PackageManagerCore::virtualComponentsVisible()
{
    return ComponentSwitches::virtualComponentsVisible();
}

void PackageManagerCore::setVirtualComponentsVisible(bool visible)
{
    ComponentSwitches::setVirtualComponentsVisible(visible);
}

bool PackageManagerCore::noForceInstallation()
{
    return ComponentSwitches::noForceInstallation();
}

void PackageManagerCore::setNoForceInstallation(bool value)
{
    ComponentSwitches::setNoForceInstallation(value);
}

bool PackageManagerCore::noDefaultInstallation()
{
    return ComponentSwitches::noDefaultInstallation();
}

void PackageManagerCore::setNoDefaultInstallation(bool value)
{
    ComponentSwitches::setNoDefaultInstallation(value);
}

bool PackageManagerCore::createLocalRepositoryFromBinary()
{
    return sCreateLocalRepositoryFromBinary;
}

void PackageManagerCore::setCreateLocalRepositoryFromBinary(bool create)
{
    sCreateLocalRepositoryFromBinary = create;
}

int PackageManagerCore::maxConcurrentOperations()
{
    return sMaxConcurrentOperations;
}

void PackageManagerCore::setMaxConcurrentOperations(int count)
{
    sMaxConcurrentOperations = count;
}

bool PackageManagerCore::readsOnly()
{
    return sReadsOnly;
}

void PackageManagerCore::setReadsOnly(bool readsOnly)
{
    sReadsOnly = readsOnly;
}

QFont PackageManagerCore::virtualComponentsFont()
{
    return ComponentSwitches::virtualComponentsFont();
}

void PackageManagerCore::setVirtualComponentsFont(const QFont &font)
{
    ComponentSwitches::setVirtualComponentsFont(font);
}

bool PackageManagerCore::isVerbose()
{
    return LoggingHandler::instance().isVerbose();
}

void PackageManagerCore::setVerbose(bool on)
{
    LoggingHandler::instance().setVerbose(on);
}

PackageManagerCore::Status PackageManagerCore::status() const
{
    return Status(d_func()->m_status);
}

QString PackageManagerCore::error() const
{
    return d_func()->m_error;
}

QString PackageManagerCore::keptLogFileName()
{
    return d_func()->keptLogFileName();
}

void PackageManagerCore::setReadOnlyCommand(bool readOnly)
{
    d_func()->m_readOnlyCommand = readOnly;
}

bool PackageManagerCore::isReadOnlyCommand() const
{
    return d_func()->m_readOnlyCommand;
}

QStringList PackageManagerCore::repositoryFailures() const
{
    return d_func()->m_repositoryFailures;
}

QStringList PackageManagerCore::commandFailures() const
{
    return d_func()->m_commandFailures;
}

QString PackageManagerCore::writeKeptLog()
{
    return d_func()->writeKeptLog();
}

bool PackageManagerCore::finishedWithSuccess() const
{
    Q_D(const PackageManagerCore);
    return d->m_status == Success || d->m_needToWriteMaintenanceTool;
}

bool PackageManagerCore::isRunCommitted() const
{
    return d_func()->m_runCommitted;
}

bool PackageManagerCore::isInterrupted() const
{
    return d_func()->m_interrupted;
}

QString PackageManagerCore::interruptionCause() const
{
    return d_func()->m_interruptionCause;
}

// values and variables

bool PackageManagerCore::containsValue(const QString &key) const
{
    // Only installer variables count; a configuration key of the same name
    // does not.
    return d_func()->m_data->keys().contains(key);
}

void PackageManagerCore::setValue(const QString &key, const QString &value)
{
    Q_D(PackageManagerCore);
    const QString normalized = replaceVariables(value);
    if (d->m_data->setValue(key, normalized))
        emit valueChanged(key, normalized);
}

QString PackageManagerCore::value(const QString &key, const QString &defaultValue,
                                  const int &format) const
{
    return d_func()->m_data->value(key, defaultValue, QSettings::Format(format)).toString();
}

QStringList PackageManagerCore::values(const QString &key, const QStringList &defaultValue) const
{
    return d_func()->m_data->value(key, defaultValue).toStringList();
}

QString PackageManagerCore::key(const QString &value) const
{
    return d_func()->m_data->key(value);
}

QString PackageManagerCore::replaceVariables(const QString &str) const
{
    return d_func()->replaceVariables(str);
}

QByteArray PackageManagerCore::replaceVariables(const QByteArray &str) const
{
    return d_func()->replaceVariables(str);
}

QStringList PackageManagerCore::replaceVariables(const QStringList &str) const
{
    QStringList result;
    result.reserve(str.size());
    for (const QString &s : str)
        result.append(d_func()->replaceVariables(s));
    return result;
}

Settings &PackageManagerCore::settings() const
{
    return d_func()->m_data->settings();
}

void PackageManagerCore::saveGivenArguments(const QStringList &args)
{
    m_arguments = args;
}

QStringList PackageManagerCore::givenArguments() const
{
    return m_arguments;
}

// paths

QString PackageManagerCore::maintenanceToolName() const
{
    return d_func()->maintenanceToolName();
}

QString PackageManagerCore::installerBinaryPath() const
{
    return d_func()->installerBinaryPath();
}

QString PackageManagerCore::offlineBinaryName() const
{
    return d_func()->offlineBinaryName();
}

void PackageManagerCore::setOfflineBinaryName(const QString &name)
{
    setValue(QStringLiteral("OfflineBinaryName"), name);
}

void PackageManagerCore::addFilesForDelayedDeletion(const QStringList &files)
{
    d_func()->m_filesForDelayedDeletion.append(files);
}

QStringList PackageManagerCore::filesForDelayedDeletion() const
{
    return d_func()->m_filesForDelayedDeletion;
}

// run mode

void PackageManagerCore::setInstaller()
{
    d_func()->setBinaryMarker(BinaryMarker::Installer, false);
}

bool PackageManagerCore::isInstaller() const
{
    return d_func()->isInstaller();
}

void PackageManagerCore::setUninstaller()
{
    d_func()->setBinaryMarker(BinaryMarker::Uninstaller, false);
}

bool PackageManagerCore::isUninstaller() const
{
    return d_func()->isUninstaller();
}

void PackageManagerCore::setUpdater()
{
    d_func()->setBinaryMarker(BinaryMarker::Updater, true);
}

bool PackageManagerCore::isUpdater() const
{
    return d_func()->isUpdater();
}

void PackageManagerCore::setPackageManager()
{
    d_func()->setBinaryMarker(BinaryMarker::PackageManager, true);
}

bool PackageManagerCore::isPackageManager() const
{
    return d_func()->isPackageManager();
}

bool PackageManagerCore::isMaintainer() const
{
    return isPackageManager() || isUpdater();
}

void PackageManagerCore::setOfflineGenerator()
{
    d_func()->setMarkerSupplement(BinaryMarkerSupplement::OfflineGenerator);
}

bool PackageManagerCore::isOfflineGenerator() const
{
    return d_func()->isOfflineGenerator();
}

void PackageManagerCore::setPackageViewer()
{
    d_func()->setMarkerSupplement(BinaryMarkerSupplement::PackageViewer);
}

bool PackageManagerCore::isPackageViewer() const
{
    return d_func()->isPackageViewer();
}

void PackageManagerCore::resetBinaryMarkerSupplement()
{
    d_func()->setMarkerSupplement(BinaryMarkerSupplement::NoSupplement);
}

void PackageManagerCore::setUserSetBinaryMarker(qint64 magicMarker)
{
    Q_D(PackageManagerCore);
    d->m_userSetBinaryMarker = true;
    d->m_magicBinaryMarker = magicMarker;
    emit installerBinaryMarkerChanged(magicMarker);
}

bool PackageManagerCore::isUserSetBinaryMarker() const
{
    return d_func()->m_userSetBinaryMarker;
}

void PackageManagerCore::setCommandLineInstance(bool commandLineInstance)
{
    d_func()->m_commandLineInstance = commandLineInstance;
}

bool PackageManagerCore::isCommandLineInstance() const
{
    return d_func()->m_commandLineInstance;
}

bool PackageManagerCore::isCommandLineDefaultInstall() const
{
    return d_func()->m_defaultInstall;
}

bool PackageManagerCore::isOfflineOnly() const
{
    return d_func()->isOfflineOnly();
}

// elevated rights

bool PackageManagerCore::gainAdminRights()
{
    if (AdminRights::processHasAdminRights())
        return true;
    if (isCommandLineInstance()) {
        throw Error(tr("Cannot elevate access rights while running from command line. "
                       "Please restart the application as administrator."));
    }
    AdminRights::setClientActive(true);
    if (!AdminRights::isClientActive())
        throw Error(tr("Error while elevating access rights."));
    return true;
}

void PackageManagerCore::dropAdminRights()
{
    AdminRights::setClientActive(false);
}

bool PackageManagerCore::hasAdminRights() const
{
    return AdminRights::processHasAdminRights() || AdminRights::isClientActive();
}

// flags with plain accessors

void PackageManagerCore::setCheckAvailableSpace(bool check)
{
    d_func()->m_checkAvailableSpace = check;
}

QString PackageManagerCore::availableSpaceMessage() const
{
    return m_availableSpaceMessage;
}

bool PackageManagerCore::foundEssentialUpdate() const
{
    return d_func()->m_foundEssentialUpdate;
}

void PackageManagerCore::setFoundEssentialUpdate(bool foundEssentialUpdate)
{
    d_func()->m_foundEssentialUpdate = foundEssentialUpdate;
}

bool PackageManagerCore::needsHardRestart() const
{
    return d_func()->m_needsHardRestart;
}

void PackageManagerCore::setNeedsHardRestart(bool needsHardRestart)
{
    d_func()->m_needsHardRestart = needsHardRestart;
}

void PackageManagerCore::setDependsOnLocalInstallerBinary()
{
    d_func()->m_dependsOnLocalInstallerBinary = true;
}

bool PackageManagerCore::localInstallerBinaryUsed()
{
    return true;
}

void PackageManagerCore::setTavloBaseBinary(const QString &path)
{
    d_func()->m_tavloBaseBinaryUnreplaced = path;
}

QString PackageManagerCore::tavloBaseBinary() const
{
    return d_func()->m_tavloBaseBinaryUnreplaced;
}

void PackageManagerCore::setOfflineBaseBinary(const QString &path)
{
    d_func()->m_offlineBaseBinaryUnreplaced = path;
}

void PackageManagerCore::addResourcesForOfflineGeneration(const QString &path)
{
    d_func()->m_offlineGeneratorResourceCollections.append(path);
}

bool PackageManagerCore::isHybridInstaller() const
{
    return d_func()->isHybridInstaller();
}

void PackageManagerCore::setAllowedRunningProcesses(const QStringList &processes)
{
    d_func()->m_allowedRunningProcesses = processes;
}

QStringList PackageManagerCore::allowedRunningProcesses() const
{
    return d_func()->m_allowedRunningProcesses;
}

void PackageManagerCore::disableWriteMaintenanceTool(bool disable)
{
    d_func()->m_disableWriteMaintenanceTool = disable;
}

void PackageManagerCore::setCompleteUninstallation(bool complete)
{
    d_func()->m_completeUninstall = complete;
}

// network

void PackageManagerCore::networkSettingsChanged()
{
    Q_D(PackageManagerCore);
    cancelMetaInfoJob();

    d->m_updates = false;
    d->m_aliases = false;
    d->m_repoFetched = false;
    d->m_updateSourcesAdded = false;

    if (!isInstaller()) {
        if (d->directoryWritable(d->targetDir())) {
            d->writeMaintenanceConfigFiles();
        } else {
            gainAdminRights();
            d->writeMaintenanceConfigFiles();
            dropAdminRights();
        }
    }

    LumoUpdater::FileDownloaderFactory::setProxyFactory(proxyFactory());
    emit coreNetworkSettingsChanged();
}

PackageManagerProxyFactory *PackageManagerCore::proxyFactory() const
{
    Q_D(const PackageManagerCore);
    if (d->m_proxyFactory)
        return d->m_proxyFactory->clone();
    return new PackageManagerProxyFactory(&d->m_proxyConfiguration);
}

void PackageManagerCore::setProxyFactory(PackageManagerProxyFactory *factory)
{
    Q_D(PackageManagerCore);
    delete d->m_proxyFactory;
    d->m_proxyFactory = factory;
    LumoUpdater::FileDownloaderFactory::setProxyFactory(proxyFactory());
}

// Asks through a copy of the current proxy factory and keeps the copy when
// the user gave credentials.
bool PackageManagerCore::askProxyCredentials(const QNetworkProxy &proxy)
{
    std::unique_ptr<PackageManagerProxyFactory> factory(proxyFactory());
    if (!factory->askProxyCredentials(proxy))
        return false;
    setProxyFactory(factory.release());
    return true;
}

LumoUpdater::FileDownloaderProxyFactory *PackageManagerCore::credentialedProxyFactory() const
{
    return proxyFactory();
}

void PackageManagerCore::cancelMetaInfoJob()
{
    d_func()->m_metadataJob.cancel();
}

bool PackageManagerCore::resetLocalCache(bool init)
{
    return d_func()->m_metadataJob.resetCache(init);
}

bool PackageManagerCore::isValidCache() const
{
    return d_func()->m_metadataJob.isValidCache();
}

bool PackageManagerCore::isLocalCacheHeldElsewhere() const
{
    return d_func()->m_metadataJob.isCacheHeldElsewhere();
}

// package sources

QList<LumoUpdater::Update *> PackageManagerCore::remotePackages()
{
    return d_func()->remotePackages();
}

QMap<QString, LumoUpdater::LocalPackage> PackageManagerCore::localInstalledPackages()
{
    return d_func()->localInstalledPackages();
}

// runs and status

bool PackageManagerCore::run()
{
    if (isOfflineGenerator())
        return runOfflineGenerator();
    if (isInstaller())
        return runInstaller();
    if (isUninstaller())
        return runUninstaller();
    if (isMaintainer())
        return runPackageUpdater();
    return false;
}

bool PackageManagerCore::runInstaller()
{
    return d_func()->runInstaller();
}

bool PackageManagerCore::runUninstaller()
{
    return d_func()->runUninstaller();
}

bool PackageManagerCore::runPackageUpdater()
{
    return d_func()->runPackageUpdater();
}

bool PackageManagerCore::runOfflineGenerator()
{
    return d_func()->runOfflineGenerator();
}

void PackageManagerCore::reset()
{
    Q_D(PackageManagerCore);
    d->m_status = Unfinished;
    d->m_interrupted = false;
    d->m_interruptionCause.clear();
    d->m_runCommitted = false;
    d->m_needsHardRestart = false;
    d->m_completeUninstall = false;
    d->m_tavloBaseBinaryUnreplaced.clear();
    d->m_coreCheckedHash.clear();
}

void PackageManagerCore::setCanceled()
{
    Q_D(PackageManagerCore);
    if (!d->m_repoFetched)
        cancelMetaInfoJob();
    d->setStatus(Canceled);
}

void PackageManagerCore::setDownloadsHeld(bool held)
{
    emit downloadsHeldChanged(held);
}

void PackageManagerCore::interrupt()
{
    d_func()->m_interrupted = true;
    setCanceled();
    emit installationInterrupted();
}

// automatic answers that live on the core itself

void PackageManagerCore::setFileDialogAutomaticAnswer(const QString &identifier, const QString &value)
{
    m_fileDialogAutomaticAnswers.insert(identifier, value);
}

void PackageManagerCore::removeFileDialogAutomaticAnswer(const QString &identifier)
{
    m_fileDialogAutomaticAnswers.remove(identifier);
}

bool PackageManagerCore::containsFileDialogAutomaticAnswer(const QString &identifier) const
{
    return m_fileDialogAutomaticAnswers.contains(identifier);
}

QHash<QString, QString> PackageManagerCore::fileDialogAutomaticAnswers() const
{
    return m_fileDialogAutomaticAnswers;
}

void PackageManagerCore::setAutoAcceptLicenses()
{
    d_func()->m_autoAcceptLicenses = true;
}

void PackageManagerCore::setAutoConfirmCommand()
{
    d_func()->m_autoConfirmCommand = true;
}

} // namespace Tavlo
