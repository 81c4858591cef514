/*
 * Sets up and tears down the state behind the public core, tells which run mode is in force,
 * derives the paths of a run and writes its log. The constructor leaves m_data unset, so
 * initialize() has to come before anything that replaces variables or reads settings. The mode
 * comes from one marker plus a separate supplement, and start-up, paths, the registry of installed
 * packages and logging all branch on it. State changes reach the outside as signals of m_core. At
 * the end, the status and mode decide which file gets the log, and the destructor frees what is
 * still owned here.
 */
#include "packagemanagercore_p.h"

#include "adminrights.h"
#include "aliasfinder.h"
#include "componentmodel.h"
#include "errors.h"
#include "filedownloaderfactory.h"
#include "globals.h"
#include "installationlock.h"
#include "keptlogs.h"
#include "localpackagehub.h"
#include "packagemanagercoredata.h"
#include "packagemanagerproxyfactory.h"
#include "progresscoordinator.h"
#include "settings.h"
#include "updatefinder.h"
#include "updateoperation.h"
#include "updateoperationfactory.h"
#include "verbosewriter.h"
#include "verbosewriteradminoutput.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryFile>
#include <QtConcurrent/QtConcurrentMap>

#include <unistd.h>

namespace Tavlo {

PackageManagerCorePrivate::PackageManagerCorePrivate(PackageManagerCore *core,
                                                     qint64 magicInstallerMaker,
                                                     const QList<OperationBlob> &performedOperations,
                                                     const QString &datFileName)
    : m_localPackageHub(std::make_shared<LumoUpdater::LocalPackageHub>())
    , m_adminRightsAtStart(AdminRights::processHasAdminRights())
    , m_core(core)
    , m_magicBinaryMarker(magicInstallerMaker)
    , m_proxyConfiguration(core)
    , m_datFileName(datFileName)
{
    // The stored operations are not built here: creating one needs a usable core, so
    // rebuildStoredOperations() gets the same list in a later call.
    Q_UNUSED(performedOperations)
    m_remoteFileEngineHandler = AdminRights::createFileEngineHandler();

    // Run signals are emitted on this object and passed on, signal to signal, by the public core.
    // Code in here can therefore listen to its own signals, as connectProgressReset() does,
    // without going through m_core.
    connect(this, &PackageManagerCorePrivate::installationStarted,
            m_core, &PackageManagerCore::installationStarted);
    connect(this, &PackageManagerCorePrivate::installationFinished,
            m_core, &PackageManagerCore::installationFinished);
    connect(this, &PackageManagerCorePrivate::uninstallationStarted,
            m_core, &PackageManagerCore::uninstallationStarted);
    connect(this, &PackageManagerCorePrivate::uninstallationFinished,
            m_core, &PackageManagerCore::uninstallationFinished);
    connect(this, &PackageManagerCorePrivate::offlineGenerationStarted,
            m_core, &PackageManagerCore::offlineGenerationStarted);
    connect(this, &PackageManagerCorePrivate::offlineGenerationFinished,
            m_core, &PackageManagerCore::offlineGenerationFinished);
}

PackageManagerCorePrivate::~PackageManagerCorePrivate()
{
    clearAllComponentLists();
    clearUpdaterComponentLists();
    clearInstallerCalculator();
    clearUninstallerCalculator();

    // An operation may stand in only one of these three lists, or it would be deleted twice. Code
    // that moves one between them has to take it out of the old list first.
    qDeleteAll(m_ownedOperations);
    qDeleteAll(m_performedOperationsOld);
    qDeleteAll(m_performedOperationsCurrentSession);

    delete m_updateFinder;
    delete m_aliasFinder;
    delete m_proxyFactory;
    deleteOwnedModels();
    AdminRights::destroyFileEngineHandler(m_remoteFileEngineHandler);
    // This comes after the operations are deleted, because an operation can still report leftover
    // files through addPathForDeletion() while it goes. m_tmpPathDeleter is a member, so it
    // outlives this body and handles whatever remains afterwards.
    removeTemporaryFilesInParallel();
}

// Each removed download makes the kernel drop its cached pages, which takes
// about a millisecond per 4 MiB: many archives go faster on several threads.
// A folder is not unlinked; the deleter then removes it and whatever else is
// left, and reports what cannot go.
void PackageManagerCorePrivate::removeTemporaryFilesInParallel()
{
    // unlink() acts with the rights of this process alone, so while the admin client is active
    // every path is left to the deleter.
    if (AdminRights::isClientActive())
        return;
    // The names are encoded before the threads start, so each thread only reads its own finished
    // byte array. The list outlives them because blockingMap() returns after the last one.
    QList<QByteArray> paths;
    for (const QString &path : m_tmpPathDeleter.paths())
        paths.append(QFile::encodeName(path));
    // A single path gains nothing from threads and stays with the deleter. The result of unlink()
    // is ignored on purpose: a folder or a file that cannot go is still in the deleter's list.
    if (paths.size() > 1)
        QtConcurrent::blockingMap(paths, [](const QByteArray &path) { ::unlink(path.constData()); });
}

void PackageManagerCorePrivate::initialize(const QHash<QString, QString> &params)
{
    m_coreCheckedHash.clear();
    // Everything below that reads settings or replaces variables goes through this object, so it
    // is made first. A repeated call replaces it and drops the values of the earlier one.
    m_data = std::make_unique<PackageManagerCoreData>(params, isInstaller());

    // A configuration without an admin target keeps its target directory
    // instead of losing it to an empty text.
    const QString adminTargetDir = m_data->settings().adminTargetDir();
    if (m_adminRightsAtStart && isInstaller() && !adminTargetDir.isEmpty())
        m_data->setValue(QStringLiteral("TargetDir"), replaceVariables(adminTargetDir));

    if (!isInstaller()) {
        // What is left of a run that another process is still making is not a leftover.
        if (!InstallationLock::instance().isHeldElsewhere()) {
            // Both steps come before the configuration files and the registry are read, so that
            // what is loaded below is the state after the clean-up and not the half-done one.
            removeLeftoversOfKilledRuns(QCoreApplication::applicationDirPath());
            restoreInterruptedRun(QCoreApplication::applicationDirPath());
        }
        readMaintenanceConfigFiles(QCoreApplication::applicationDirPath());
        InstallationLock::instance().watch(componentsXmlPath());
        // The parameters are applied once more after the files are read, as those may hold values
        // for the same names that the caller has given.
        m_data->setUserDefinedVariables(params);
    }

    processFilesForDelayedDeletion();
    connectProgressReset();

    // The file name has to be set before the two checks below, which ask whether the registry
    // already supplies a name and a version. An installer has no registry to read at this point.
    if (!isInstaller())
        m_localPackageHub->setFileName(componentsXmlPath());

    const Settings &settings = m_data->settings();
    // A maintenance run keeps the name stored with the installation and takes the one from the
    // settings only if that is empty. An installer always uses its settings. The version follows
    // the same rule with a fixed default.
    if (isInstaller() || m_localPackageHub->applicationName().isEmpty())
        m_localPackageHub->setApplicationName(settings.applicationName());
    if (isInstaller() || m_localPackageHub->applicationVersion().isEmpty())
        m_localPackageHub->setApplicationVersion(QStringLiteral("1.0.0"));

    if (isInstaller())
        m_packageSources.insert(PackageSource(QUrl(QStringLiteral("resource://metadata/")), 1));

    addAliasDefinitionsSource(settings.aliasDefinitionsFile());
    wireMetadataJob();
    LumoUpdater::FileDownloaderFactory::setProxyFactory(m_core->proxyFactory());
}

void PackageManagerCorePrivate::wireMetadataJob()
{
    // Dropping the old connections first keeps a second initialize() from delivering each message
    // twice.
    m_metadataJob.disconnect();
    // The job is a member of this object, so it must not delete itself when it ends.
    m_metadataJob.setAutoDelete(false);
    m_metadataJob.setPackageManagerCore(m_core);
    connect(&m_metadataJob, &Job::infoMessage, this, &PackageManagerCorePrivate::infoMessage);
    connect(&m_metadataJob, &Job::progress, this, &PackageManagerCorePrivate::infoProgress);
    connect(&m_metadataJob, &Job::totalProgress, this, &PackageManagerCorePrivate::totalProgress);
}

// The error text is replaced on every call, so a call without one clears the earlier text. The
// signal is sent only when the status changes: Failure with "a" and then Failure with "b" logs
// both texts and keeps "b", but announces Failure once.
void PackageManagerCorePrivate::setStatus(int status, const QString &error)
{
    m_error = error;
    if (!error.isEmpty())
        qCWarning(lcInstallerInstallLog).noquote() << m_error;
    if (m_status != status) {
        m_status = status;
        emit m_core->statusChanged(PackageManagerCore::Status(m_status));
    }
}

// Reasons are kept in the order they first came up. Empty and repeated ones are dropped, so a
// cause met along several paths is listed once.
void PackageManagerCorePrivate::noteCommandFailure(const QString &reason)
{
    if (!reason.isEmpty() && !m_commandFailures.contains(reason))
        m_commandFailures.append(reason);
}

void PackageManagerCorePrivate::logCommandFailure(const QString &reason)
{
    qCDebug(lcInstallerInstallLog).noquote() << reason;
    noteCommandFailure(reason);
}

bool PackageManagerCorePrivate::statusCanceledOrFailed() const
{
    return m_status == PackageManagerCore::Canceled || m_status == PackageManagerCore::Failure;
}

bool PackageManagerCorePrivate::canceledBeforeStart()
{
    // The flag stays set here, so each later fetch or run that asks is turned away as well, until
    // reset() clears it.
    if (!m_interrupted)
        return false;
    setStatus(PackageManagerCore::Canceled);
    return true;
}

void PackageManagerCorePrivate::setBinaryMarker(qint64 marker, bool dropComponentCache)
{
    m_magicBinaryMarker = marker;
    // The index is dropped before the signal goes out, so a listener that looks up a component by
    // name gets one built for the new mode.
    if (dropComponentCache)
        clearComponentByNameHash();
    emit m_core->installerBinaryMarkerChanged(m_magicBinaryMarker);
}

void PackageManagerCorePrivate::setMarkerSupplement(int supplement)
{
    m_magicMarkerSupplement = supplement;
    // The signal carries the main marker, which has not changed here. It serves as the notice that
    // the mode has to be asked for again.
    emit m_core->installerBinaryMarkerChanged(m_magicBinaryMarker);
}

// The tests on the main marker exclude each other, since it holds one value at a time. The
// supplement is compared separately, so an installer can be an offline generator as well.
bool PackageManagerCorePrivate::isInstaller() const
{
    return m_magicBinaryMarker == BinaryMarker::Installer;
}

bool PackageManagerCorePrivate::isUninstaller() const
{
    return m_magicBinaryMarker == BinaryMarker::Uninstaller;
}

bool PackageManagerCorePrivate::isUpdater() const
{
    return m_magicBinaryMarker == BinaryMarker::Updater;
}

bool PackageManagerCorePrivate::isPackageManager() const
{
    return m_magicBinaryMarker == BinaryMarker::PackageManager;
}

bool PackageManagerCorePrivate::isOfflineGenerator() const
{
    return m_magicMarkerSupplement == BinaryMarkerSupplement::OfflineGenerator;
}

bool PackageManagerCorePrivate::isPackageViewer() const
{
    return m_magicMarkerSupplement == BinaryMarkerSupplement::PackageViewer;
}

bool PackageManagerCorePrivate::isOfflineOnly() const
{
    if (!isInstaller())
        return false;
    // The generator writes it into the metadata, which start-up serves below
    // ":/metadata".
    QSettings confInternal(QStringLiteral(":/metadata/config/config-internal.ini"),
                           QSettings::IniFormat);
    // A missing file or key gives false, so an installer without this entry counts as one that may
    // go online.
    return confInternal.value(QStringLiteral("offlineOnly"), false).toBool();
}

QString PackageManagerCorePrivate::replaceVariables(const QString &str) const
{
    // m_data is empty until initialize() has made it, so neither overload may be called before
    // that.
    return m_data->replaceVariables(str);
}

QByteArray PackageManagerCorePrivate::replaceVariables(const QByteArray &str) const
{
    return m_data->replaceVariables(str);
}

QString PackageManagerCorePrivate::targetDir() const
{
    return m_core->value(QStringLiteral("TargetDir"));
}

QString PackageManagerCorePrivate::configurationFileName() const
{
    return m_core->value(QStringLiteral("TargetConfigurationFile"), QStringLiteral("components.xml"));
}

QString PackageManagerCorePrivate::componentsXmlPath() const
{
    // The target directory is cleaned before joining: "/opt/demo/" with "components.xml" gives
    // "/opt/demo/components.xml". If the configured file name is an absolute path, QDir returns it
    // as it is and the target directory plays no part.
    return QDir::toNativeSeparators(QDir(QDir::cleanPath(targetDir()))
        .absoluteFilePath(configurationFileName()));
}

QString PackageManagerCorePrivate::maintenanceToolName() const
{
    // An installer is not the tool itself and has to take the name from its settings. In the other
    // modes the running program is the tool, so its own name is used, even after the user has
    // renamed it.
    const QString name = isInstaller() ? m_data->settings().maintenanceToolName()
                                       : QCoreApplication::applicationName();
    return QStringLiteral("%1/%2").arg(targetDir(), name);
}

QString PackageManagerCorePrivate::maintenanceToolAliasPath() const
{
    return QString();
}

QString PackageManagerCorePrivate::offlineBinaryName() const
{
    const QString defaultName = QCoreApplication::applicationName() + QLatin1String("_offline-")
        + QDate::currentDate().toString(Qt::ISODate);
    // With the target directory "/opt/demo", the value "setup" gives "/opt/demo/setup", while
    // "/tmp/x/../setup" gives "/tmp/setup".
    const QString name = m_core->value(QStringLiteral("OfflineBinaryName"), defaultName);
    // A full path names the file itself; joined to the target directory it
    // would point into a folder that nobody asked for.
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    return QStringLiteral("%1/%2").arg(targetDir(), name);
}

QString PackageManagerCorePrivate::datFileName()
{
    // The name is worked out once and then kept, so a target directory changed after the first
    // call has no effect on it. A name passed to the constructor takes precedence. For "/opt/demo"
    // and a tool called "tool" the result is "/opt/demo/tool.dat".
    if (m_datFileName.isEmpty()) {
        m_datFileName = targetDir() + QLatin1Char('/') + m_data->settings().maintenanceToolName()
            + QLatin1String(".dat");
    }
    return m_datFileName;
}

QString PackageManagerCorePrivate::installerBinaryPath() const
{
    return m_installerBinaryPath.isEmpty() ? QCoreApplication::applicationFilePath()
                                           : m_installerBinaryPath;
}

void PackageManagerCorePrivate::processFilesForDelayedDeletion()
{
    if (m_filesForDelayedDeletion.isEmpty())
        return;

    // The list is emptied before the loop, so the loop can put failed files back into it while it
    // walks its own copy. Of three files with one that cannot be removed, that one remains for the
    // next call; files that no longer exist are simply forgotten.
    const QStringList files = std::exchange(m_filesForDelayedDeletion, QStringList());
    for (const QString &path : files) {
        QFile file(path);
        if (file.exists() && !file.remove()) {
            qCWarning(lcInstallerInstallLog).noquote().nospace() << "Cannot delete file " << path
                << ": " << file.errorString();
            m_filesForDelayedDeletion.append(path);
        }
    }
}

void PackageManagerCorePrivate::addPathForDeletion(const QString &path)
{
    m_tmpPathDeleter.add(path);
}

// The empty bodies from here on let shared code call these steps without asking for the platform.
// The path queries without a meaning here answer with an empty text.
void PackageManagerCorePrivate::writeMaintenanceToolAppBundle(QList<LumoUpdater::UpdateOperation *> &)
{
}

void PackageManagerCorePrivate::writeMaintenanceToolAlias(const QString &)
{
}

void PackageManagerCorePrivate::deleteMaintenanceToolAlias()
{
}

void PackageManagerCorePrivate::registerMaintenanceTool()
{
}

void PackageManagerCorePrivate::unregisterMaintenanceTool()
{
}

QString PackageManagerCorePrivate::registerPath()
{
    return QString();
}

QHash<QString, std::pair<Component *, Component *>> &PackageManagerCorePrivate::componentsToReplace()
{
    // Updates keep their replacements apart from the other modes. The caller gets a reference into
    // the map of the current mode and should ask again after a mode change instead of holding on
    // to it.
    return isUpdater() ? m_componentsToReplaceUpdaterMode : m_componentsToReplaceAllMode;
}

QList<Component *> &PackageManagerCorePrivate::replacementDependencyComponents()
{
    return isUpdater() ? m_updaterDependencyReplacements : m_rootDependencyReplacements;
}

QMap<QString, LumoUpdater::LocalPackage> PackageManagerCorePrivate::localInstalledPackages()
{
    if (isInstaller())
        return {};

    // A registry that loaded well is not read again. After an error, a hub without a file name
    // gets one, and a hub that has one reads its file anew, so a file that has become readable
    // since is picked up.
    if (m_localPackageHub->error() != LumoUpdater::LocalPackageHub::NoError) {
        if (m_localPackageHub->fileName().isEmpty())
            m_localPackageHub->setFileName(componentsXmlPath());
        else
            m_localPackageHub->refresh();

        if (m_localPackageHub->applicationName().isEmpty())
            m_localPackageHub->setApplicationName(m_data->settings().applicationName());
        if (m_localPackageHub->applicationVersion().isEmpty())
            m_localPackageHub->setApplicationVersion(QStringLiteral("1.0.0"));
    }

    // The error is reported through the status only, and the method still returns what the hub
    // holds. A caller has to look at the status to tell an empty installation from an unreadable
    // registry.
    if (m_localPackageHub->error() != LumoUpdater::LocalPackageHub::NoError)
        setStatus(PackageManagerCore::Failure, tr("Failure to read packages from %1.").arg(componentsXmlPath()));

    return m_localPackageHub->localPackages();
}

bool PackageManagerCorePrivate::directoryWritable(const QString &path) const
{
    // Creating a real file also catches read-only mounts and access rules that permission bits do
    // not show. The X's become a unique name, and the file is removed when the object goes out of
    // scope. A folder that does not exist counts as not writable.
    QTemporaryFile tempFile(path + QLatin1String("/tempFile.XXXXXX"));
    return tempFile.open() && tempFile.isWritable();
}

void PackageManagerCorePrivate::infoMessage(Job *, const QString &message)
{
    emit m_core->metaJobInfoMessage(message);
}

void PackageManagerCorePrivate::infoProgress(Job *, quint64 progress, quint64)
{
    emit m_core->metaJobProgress(int(progress));
}

void PackageManagerCorePrivate::totalProgress(quint64 total)
{
    emit m_core->metaJobTotalProgress(int(total));
}

void PackageManagerCorePrivate::rebuildStoredOperations(const QList<OperationBlob> &performedOperations)
{
    for (const OperationBlob &blob : performedOperations) {
        // The pointer owns the operation until it has loaded. An unknown name or unreadable XML
        // skips that one entry, deletes its operation and goes on with the rest, so the stored
        // order is kept for those that load.
        std::unique_ptr<LumoUpdater::UpdateOperation> operation(
            LumoUpdater::UpdateOperationFactory::instance().create(blob.name, m_core));
        if (!operation) {
            qCWarning(lcInstallerInstallLog) << "Failed to load unknown operation" << blob.name;
            continue;
        }
        if (!operation->fromXml(blob.xml)) {
            qCWarning(lcInstallerInstallLog) << "Failed to load XML for operation" << blob.name;
            continue;
        }
        m_performedOperationsOld.append(operation.release());
    }
}

void PackageManagerCorePrivate::connectProgressReset()
{
    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    for (auto signal : { &PackageManagerCorePrivate::installationStarted,
                         &PackageManagerCorePrivate::uninstallationStarted,
                         &PackageManagerCorePrivate::offlineGenerationStarted }) {
        // initialize() can run more than once, and connecting again without this would call
        // reset() several times for each start.
        disconnect(this, signal, coordinator, &ProgressCoordinator::reset);
        connect(this, signal, coordinator, &ProgressCoordinator::reset);
    }
}

void PackageManagerCorePrivate::connectProgressCoordinator()
{
    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    // Nothing is disconnected first here, unlike in connectProgressReset(): call this once, or
    // each message is printed once per call.
    connect(m_core, &PackageManagerCore::metaJobProgress,
            coordinator, &ProgressCoordinator::printProgressPercentage);
    connect(m_core, &PackageManagerCore::metaJobInfoMessage,
            coordinator, &ProgressCoordinator::printProgressMessage);
}

void PackageManagerCorePrivate::deleteOwnedModels()
{
    delete m_defaultModel;
    // The pointers are cleared so that another call deletes nothing twice and later code can see
    // that there is no model.
    m_defaultModel = nullptr;
    delete m_updaterModel;
    m_updaterModel = nullptr;
}

// Compares the installed packages with the components named by the stored operations, in both
// directions. With a and b installed and operations for b and c, a is reported as missing its
// operations and c as orphaned. It only logs; the status and both lists stay as they are.
void PackageManagerCorePrivate::runOperationsSanityCheck()
{
    const QStringList installed = localInstalledPackages().keys();
    QSet<QString> operationComponents;
    for (const LumoUpdater::UpdateOperation *operation : std::as_const(m_performedOperationsOld)) {
        // An operation without this value belongs to no package and would otherwise show up as an
        // orphan.
        if (operation->hasValue(QStringLiteral("component")))
            operationComponents.insert(operation->value(QStringLiteral("component")).toString());
    }

    const QSet<QString> installedSet(installed.cbegin(), installed.cend());
    // subtract() changes the set it is called on, so each difference starts from a copy.
    const QSet<QString> missing = QSet<QString>(installedSet).subtract(operationComponents);
    const QSet<QString> orphaned = QSet<QString>(operationComponents).subtract(installedSet);
    if (!missing.isEmpty() || !orphaned.isEmpty()) {
        QStringList missingNames = missing.values();
        QStringList orphanedNames = orphaned.values();
        // A QSet has no fixed order; sorting makes the logged lists comparable between runs.
        missingNames.sort();
        orphanedNames.sort();
        qCritical() << "Operations missing for installed packages" << missingNames;
        qCritical() << "Orphaned operations" << orphanedNames;
        qCritical() << "Your installation seems to be corrupted. Please consider re-installing from "
                       "scratch, remove the packages from components.xml which operations are "
                       "missing, or reinstall the packages.";
        return;
    }
    qCDebug(lcInstallerInstallLog) << "Operations sanity check succeeded.";
}

QString PackageManagerCorePrivate::logFileName() const
{
    return m_core->value(QStringLiteral("LogFileName"), QStringLiteral("InstallationLog.txt"));
}

// In the temporary folder, which the roll-back leaves alone and the user can
// always write; a name of its own for each run, made without following a
// link someone else put there.
QString PackageManagerCorePrivate::keptLogFileName()
{
    // The name is made once per run, so all later writes go to the same file. A command that only
    // reads creates none and returns an empty name, which callers take as "no kept log".
    if (!m_keptLogFileName.isEmpty() || m_readOnlyCommand)
        return m_keptLogFileName;
    m_keptLogFileName = KeptLogs(logFileName()).create();
    return m_keptLogFileName;
}

namespace {

// The kept log is in a folder others share: it keeps the owner-only mode its
// file was made with.
class KeptLogOutput : public VerboseWriterOutput
{
public:
    // A write that takes fewer bytes than it was given counts as failed, just like a file that
    // does not open.
    bool write(const QString &fileName, QIODevice::OpenMode openMode, const QByteArray &data) override
    {
        QFile file(fileName);
        return file.open(openMode) && file.write(data) == data.size();
    }
};

} // namespace

// Writes what the run logged until now to the kept log; the oldest kept logs
// past the newest few go, so that failed runs do not fill the folder.
bool PackageManagerCorePrivate::flushKeptLog(const QString &kept)
{
    VerboseWriter *writer = VerboseWriter::instance();
    writer->setFileName(kept);
    KeptLogOutput output;
    const bool written = writer->flush(&output);
    // Once set, this is not taken back by a later failed flush: writeInstallationLog() removes the
    // kept file only if nothing was ever written to it.
    if (written)
        m_keptLogWritten = true;
    KeptLogs(logFileName()).prune();
    return written;
}

// What the run logged until now, in the kept log, so that the file is whole
// when the finished page names it.
QString PackageManagerCorePrivate::writeKeptLog()
{
    const QString kept = keptLogFileName();
    if (!kept.isEmpty() && VerboseWriter::instance())
        flushKeptLog(kept);
    return kept;
}

// Chooses the file from the outcome. An installer that failed or was canceled, and any run that
// already has a kept log, writes to the kept log; other runs except the uninstaller write into the
// target directory. The uninstaller leaves the writer's file name alone.
void PackageManagerCorePrivate::writeInstallationLog()
{
    VerboseWriter *writer = VerboseWriter::instance();
    // An installer's command that changes nothing has no installation to
    // log into, nor a failure to keep.
    if (!writer || (m_readOnlyCommand && isInstaller()))
        return;

    const bool failedInstaller = isInstaller()
        && (m_status == PackageManagerCore::Canceled || m_status == PackageManagerCore::Failure);
    if (failedInstaller || !m_keptLogFileName.isEmpty()) {
        // A run that logged nothing leaves no file behind.
        if (!writer->hasLines()) {
            // Creating the name also made the file, so an empty one has to be cleared away here.
            // One that already holds lines from writeKeptLog() stays.
            if (!m_keptLogFileName.isEmpty() && !m_keptLogWritten)
                QFile::remove(m_keptLogFileName);
            return;
        }
        const QString kept = keptLogFileName();
        // Without a kept file the lines are not dropped: control goes on to the plain output
        // below, with the file name the writer already has.
        if (!kept.isEmpty()) {
            try {
                flushKeptLog(kept);
            } catch (...) {
            }
            return;
        }
    } else if (!isUninstaller()) {
        writer->setFileName(QDir(m_core->value(QStringLiteral("TargetDir")))
                                .absoluteFilePath(logFileName()));
    }

    // Called from the core's destructor: nothing may escape from here.
    try {
        // The plain output is tried first with the rights of this process. Only when it returns
        // false is the admin output used; an exception ends the attempt instead.
        PlainVerboseWriterOutput plainOutput;
        if (writer->flush(&plainOutput))
            return;
    } catch (...) {
        return;
    }
    try {
        VerboseWriterAdminOutput adminOutput(m_core);
        writer->flush(&adminOutput);
    } catch (const Error &error) {
        qCWarning(lcInstallerInstallLog).noquote() << "Cannot write the installation log:"
                                                   << error.message();
    } catch (...) {
    }
}

} // namespace Tavlo
