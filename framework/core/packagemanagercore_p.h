#ifndef TAVLO_PACKAGEMANAGERCORE_P_H
#define TAVLO_PACKAGEMANAGERCORE_P_H

#include "packagemanagercore.h"

#include "aliassource.h"
#include "binarycontent.h"
#include "coreproxyconfiguration.h"
#include "directoryutils.h"
#include "metadatajob.h"
#include "packagesource.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class Job;

namespace LumoUpdater {
class LocalPackageHub;
class UpdateFinder;
struct ProcessInfo;
} // namespace LumoUpdater

namespace Tavlo {

class AliasFinder;
class DownloadArchivesJob;
class Error;
class CalculatorBase;
class ComponentAlias;
class InstallerCalculator;
class PackageManagerCoreData;
class RemoteFileEngineHandler;
class UninstallerCalculator;
class RepositoryCategory;

// The working record of one tree fetch.
struct PackageManagerCore::Data
{
    LumoUpdater::Update *package = nullptr;
    QHash<QString, Component *> *componentHash = nullptr;
    const QMap<QString, LumoUpdater::LocalPackage> *installedMap = nullptr;
    QHash<Component *, QStringList> replacedNames;
};

// Holds every piece of the core's state; the public class forwards to it.
class PackageManagerCorePrivate : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PackageManagerCorePrivate)

public:
    enum OperationType {
        Backup,
        Perform,
        Undo
    };

    PackageManagerCorePrivate(PackageManagerCore *core, qint64 magicInstallerMaker,
                              const QList<OperationBlob> &performedOperations,
                              const QString &datFileName);
    ~PackageManagerCorePrivate() override;

    static PackageManagerCorePrivate *get(PackageManagerCore *core) { return core->d_func(); }

    void initialize(const QHash<QString, QString> &params);

    // status
    void setStatus(int status, const QString &error = QString());
    // Keeps why a headless command could not do what it was asked, where
    // the log says it as a plain line and the status has no error text.
    void noteCommandFailure(const QString &reason);
    // The same for a line that the log has as a plain one.
    void logCommandFailure(const QString &reason);
    bool statusCanceledOrFailed() const;
    // True, with the status Canceled, when the core was interrupted before a
    // fetch or a run could start: an interrupt is never undone by a later
    // status.
    bool canceledBeforeStart();
    // The last fetch failed (a Failure status, whose error was logged when
    // it was set): every command then ends with that one cause.
    bool fetchFailed() const;

    // run mode; every change announces the marker in force
    void setBinaryMarker(qint64 marker, bool dropComponentCache);
    void setMarkerSupplement(int supplement);
    bool isInstaller() const;
    bool isUninstaller() const;
    bool isUpdater() const;
    bool isPackageManager() const;
    bool isOfflineOnly() const;
    bool isOfflineGenerator() const;
    bool isPackageViewer() const;

    // values and paths
    QString replaceVariables(const QString &str) const;
    QByteArray replaceVariables(const QByteArray &str) const;
    QString targetDir() const;
    QString configurationFileName() const;
    QString componentsXmlPath() const;
    QString maintenanceToolName() const;
    QString maintenanceToolAliasPath() const;
    QString offlineBinaryName() const;
    QString datFileName();
    QString installerBinaryPath() const;
    void processFilesForDelayedDeletion();

    // what this platform does not have
    void writeMaintenanceToolAppBundle(QList<LumoUpdater::UpdateOperation *> &performedOperations);
    void writeMaintenanceToolAlias(const QString &path);
    void deleteMaintenanceToolAlias();
    void registerMaintenanceTool();
    void unregisterMaintenanceTool();
    QString registerPath();

    void setHybridInstaller(PackageManagerCore::HybridInstaller hybrid) { m_hybridInstaller = hybrid; }
    bool isHybridInstaller() const { return m_hybridInstaller != 0; }

    QHash<QString, std::pair<Component *, Component *>> &componentsToReplace();
    QList<Component *> &replacementDependencyComponents();
    QHash<QString, QStringList> &componentReplaces() { return m_componentReplaces; }

    // package sources and installed packages
    bool fetchMetaInformationFromRepositories(DownloadType type = PlainRepositories);
    bool addUpdateResourcesFromRepositories(bool compressedRepository = false);
    QList<LumoUpdater::Update *> remotePackages();
    QMap<QString, LumoUpdater::LocalPackage> localInstalledPackages();

    // operations
    LumoUpdater::UpdateOperation *createOwnedOperation(const QString &type);
    LumoUpdater::UpdateOperation *takeOwnedOperation(LumoUpdater::UpdateOperation *operation);
    static bool performOperationThreaded(LumoUpdater::UpdateOperation *operation,
                                         OperationType type = Perform);
    // onUndone, when given, hears of each operation right after its undo.
    void runUndoOperations(const QList<LumoUpdater::UpdateOperation *> &undoOperations,
                           double progressSize, bool deleteOperation,
                           const std::function<void(LumoUpdater::UpdateOperation *)> &onUndone = {});
    static int countProgressOperations(const QList<LumoUpdater::UpdateOperation *> &operations);
    void connectOperationToInstaller(LumoUpdater::UpdateOperation *operation, double share);
    Component *componentOfOperation(LumoUpdater::UpdateOperation *operation);
    void connectOperationCallMethodRequest(LumoUpdater::UpdateOperation *operation);

    // unpacking and installing components
    void unpackAndInstallComponents(const QList<Component *> &components, double share);
    void unpackComponents(const QList<Component *> &components, double share);
    // The Install operations of each component in order, each component
    // registered as installed after its own.
    void installComponents(const QList<Component *> &components, double share);
    // Appends the unpack results to the performed operations in the list's
    // order, asking about each failure; returns the first error that ended
    // an operation not done.
    QString recordUnpackResults(const QList<LumoUpdater::UpdateOperation *> &operations,
                                const QHash<LumoUpdater::UpdateOperation *, bool> &results);
    static void sortLargestFirst(QList<LumoUpdater::UpdateOperation *> *operations);
    static void logBackupFailure(const LumoUpdater::UpdateOperation *operation);
    void installComponent(Component *component, double share);
    static int countProgressOperations(const QList<Component *> &components);
    LumoUpdater::UpdateOperation *createPathOperation(const QFileInfo &fileInfo,
                                                      const QString &componentName);
    void registerPathsForUninstallation(const QList<std::pair<QString, bool>> &paths,
                                        const QString &componentName);
    // Asks Retry/Ignore/Cancel until the failed operation ends; true when it
    // counts as done.
    bool askOperationFailure(LumoUpdater::UpdateOperation *operation,
                             const QString &componentName);
    // How often Retry performs a failed operation again before the question
    // answers Cancel by itself.
    int m_maxOperationRetries = 5;

    // archive downloads
    quint64 installationResourcesSpace();
    // Pairs of (installer:// name, URL); owners, when given, maps each name
    // to the index of its component in the list.
    static QList<std::pair<QString, QString>> archivesToDownload(
        const QList<Component *> &components, quint64 *totalSize,
        QHash<QString, int> *owners = nullptr);
    void prepareDownloadJob(DownloadArchivesJob *job,
                            const QList<std::pair<QString, QString>> &archives,
                            quint64 totalSize, double share, int *registered);
    // After the job's end: empty when all archives are in, else the run's
    // error (a canceled job has interrupted the core).
    QString downloadResult(const DownloadArchivesJob &job);
    // True when extraction may begin while later archives still download.
    bool canOverlapDownloads(const QList<Component *> &components) const;
    // Downloads the archives of the components and extracts each as soon as
    // it is in; gives the progress share of each Install operation. False,
    // before anything is done, when there is nothing to download.
    bool downloadAndUnpackComponents(const QList<Component *> &components,
                                     double downloadPart, double installPart,
                                     int extraOperations, double *installShare);
    void unregisterComponentOf(LumoUpdater::UpdateOperation *operation);

    // runs, one for each kind the core performs
    bool runInstaller();
    // An installer's registry starts empty, under the product's name.
    void prepareInstalledRegistry();
    bool runUninstaller();
    bool runPackageUpdater();
    bool runOfflineGenerator();
    // Writes the running installer's code, without its content, to the
    // offline binary name followed by ".new". Throws Tavlo::Error.
    void writeOfflineBaseBinary();

    void callBeginInstallation(const QList<Component *> &components);
    void stopProcessesForUpdates(const QList<Component *> &components);
    void cleanUpComponentEnvironment();

    // the maintenance tool and its files
    void writeMaintenanceTool(QList<LumoUpdater::UpdateOperation *> performedOperations);
    void writeMaintenanceToolBinary(QFile *const input, qint64 size, bool writeStubDataFile);
    void writeMaintenanceToolBinaryData(QFileDevice *output, QFile *const input,
                                        const QList<LumoUpdater::UpdateOperation *> &operations,
                                        const BinaryLayout &layout);
    QList<LumoUpdater::UpdateOperation *> sortOperationsBasedOnComponentDependencies(
        const QList<LumoUpdater::UpdateOperation *> &operations) const;
    void deleteMaintenanceTool();
    void deferredRename(const QString &oldName, const QString &newName, bool restart);

    // maintenance runs
    QList<LumoUpdater::UpdateOperation *> operationsToUndoForUpdate(bool *needsAdminRights);
    static bool isProtectedDirectory(const QString &path);
    // Failure and the error box unless the user cancelled; true when reported.
    bool reportRunFailure(const Error &error);
    // shared steps of the headless commands
    bool enableAllCategories();
    bool calculateComponentsAndRun();

    void writeMaintenanceConfigFiles();
    void readMaintenanceConfigFiles(const QString &targetDir);

    // system services
    bool directoryWritable(const QString &path) const;
    static bool isProcessRunning(const QString &name,
                                 const QList<LumoUpdater::ProcessInfo> &processes);

    // calculators, each made on first use, and the component lists
    CalculatorBase *installerCalculator() const;
    CalculatorBase *uninstallerCalculator() const;
    void clearInstallerCalculator();
    void clearUninstallerCalculator();
    void clearAllComponentLists();
    void clearUpdaterComponentLists();

    void setComponentSelection(const QString &id, Qt::CheckState state);

    // component aliases
    QList<ComponentAlias *> componentAliases();
    bool buildComponentAliases();
    void clearComponentAliases();

    // component trees
    bool buildComponentTree(QHash<QString, Component *> &components, bool loadScript);
    void storeCheckState();
    void restoreCheckState();
    void commitPendingUnstableComponents();
    bool packageNeedsUpdate(const LumoUpdater::LocalPackage &localPackage,
                            const LumoUpdater::Update *update) const;
    template<typename Components>
    bool loadComponentScripts(const Components &components, bool loadPostScript);
    void enableRepositoryCategory(const RepositoryCategory &category, bool enable);


Q_SIGNALS:
    void installationStarted();
    void installationFinished();
    void uninstallationStarted();
    void uninstallationFinished();
    void offlineGenerationStarted();
    void offlineGenerationFinished();

public Q_SLOTS:
    void infoMessage(Job *job, const QString &message);
    void infoProgress(Job *job, quint64 progress, quint64 total);
    void totalProgress(quint64 total);
    void handleMethodInvocationRequest(const QString &invokableMethodName);
    void addPathForDeletion(const QString &path);

    // Run by the core once it holds the engine: an operation that fails to
    // load reports its leftover files to the core while it is deleted.
    void rebuildStoredOperations(const QList<OperationBlob> &performedOperations);

private:
    void connectProgressReset();
    void wireMetadataJob();
    void addAliasDefinitionsSource(const QString &path);
    void deleteOwnedModels();
    void removeTemporaryFilesInParallel();

public:
    void connectProgressCoordinator();
    void runOperationsSanityCheck();
    void writeInstallationLog();
    // The installation log's file name, "LogFileName" or its default.
    QString logFileName() const;
    QString keptLogFileName();
    QString writeKeptLog();
    bool flushKeptLog(const QString &kept);
    // Removes what a killed run left beside the registry and the
    // maintenance tool's files: save-file temporaries and stale locks.
    void removeLeftoversOfKilledRuns(const QString &directory);
    // What a killed run left in the installation (its snapshot, pending
    // marks): put back before this run changes anything, or only told of
    // by a run that reads.
    void restoreInterruptedRun(const QString &directory);
    void rereadStoredOperations();

public:
    LumoUpdater::UpdateFinder *m_updateFinder = nullptr;
    AliasFinder *m_aliasFinder = nullptr;
    QSet<PackageSource> m_packageSources;
    QSet<PackageSource> m_compressedPackageSources;
    QSet<AliasSource> m_aliasSources;
    std::shared_ptr<LumoUpdater::LocalPackageHub> m_localPackageHub;
    QStringList m_filesForDelayedDeletion;

    int m_status = PackageManagerCore::Unfinished;
    QString m_error;
    QStringList m_commandFailures;

    bool m_needsHardRestart = false;
    bool m_adminRightsAtStart = false;
    bool m_commandLineInstance = false;
    bool m_defaultInstall = false;
    bool m_userSetBinaryMarker = false;
    bool m_checkAvailableSpace = true;
    bool m_completeUninstall = false;
    bool m_needToWriteMaintenanceTool = false;
    // Set by interrupt(), cleared by reset().
    bool m_interrupted = false;
    // Set once a run is past the point where it could roll back.
    bool m_runCommitted = false;
    // Tests point the installer at a binary of their own; empty means the
    // running executable.
    QString m_installerBinaryPath;
    std::unique_ptr<PackageManagerCoreData> m_data;
    QString m_tavloBaseBinaryUnreplaced;
    QString m_offlineBaseBinaryUnreplaced;
    QStringList m_offlineGeneratorResourceCollections;

    QList<Component *> m_rootComponents;
    QList<Component *> m_rootDependencyReplacements;
    QList<Component *> m_updaterComponents;
    QList<Component *> m_updaterComponentsDeps;
    QList<Component *> m_updaterDependencyReplacements;
    QHash<QString, ComponentAlias *> m_componentAliases;

    QList<LumoUpdater::UpdateOperation *> m_ownedOperations;
    QList<LumoUpdater::UpdateOperation *> m_performedOperationsOld;
    // Registry entries of the components a maintenance run gives a new
    // version. They stay registered at the old version while the old files
    // go and the new ones come, so that a run stopped in between leaves an
    // update the next run finds again; the new version replaces the entry
    // only after the stored operations that own its files are written.
    QMap<QString, LumoUpdater::LocalPackage> m_packagesBeingReplaced;
    QList<LumoUpdater::UpdateOperation *> m_performedOperationsCurrentSession;
    int m_operationProgressCounter = 0;

    bool m_dependsOnLocalInstallerBinary = false;
    QStringList m_allowedRunningProcesses;
    bool m_autoAcceptLicenses = false;
    bool m_disableWriteMaintenanceTool = false;
    bool m_autoConfirmCommand = false;

    PackageManagerCore *m_core = nullptr;
    MetadataJob m_metadataJob;
    TempPathDeleter m_tmpPathDeleter;

    bool m_updates = false;
    // Packages of the repositories left out because a name of theirs cannot
    // be a file name, by name, with the reason.
    QHash<QString, QString> m_unusablePackages;
    bool m_aliases = false;
    bool m_repoFetched = false;
    bool m_updateSourcesAdded = false;

    qint64 m_magicBinaryMarker = 0;
    int m_magicMarkerSupplement = BinaryMarkerSupplement::NoSupplement;
    bool m_foundEssentialUpdate = false;

    mutable ScriptEngine *m_componentScriptEngine = nullptr;
    mutable ScriptEngine *m_controlScriptEngine = nullptr;

    QHash<QString, std::pair<Component *, Component *>> m_componentsToReplaceAllMode;
    QHash<QString, std::pair<Component *, Component *>> m_componentsToReplaceUpdaterMode;
    QHash<QString, std::pair<int, QString>> m_pendingUnstableComponents;

    mutable InstallerCalculator *m_installerCalculator = nullptr;
    mutable UninstallerCalculator *m_uninstallerCalculator = nullptr;
    // What the last successful full calculation saw; dropped with either
    // calculator, so a result is only reused while both still hold it.
    struct CalculationInputs
    {
        quint64 generation = 0;
        qint64 marker = 0;
        int supplement = 0;
        bool noForceInstallation = false;
        bool virtualComponentsVisible = false;
        bool operator==(const CalculationInputs &other) const
        {
            return generation == other.generation && marker == other.marker
                && supplement == other.supplement
                && noForceInstallation == other.noForceInstallation
                && virtualComponentsVisible == other.virtualComponentsVisible;
        }
    };
    CalculationInputs calculationInputs() const;
    bool m_calculationCurrent = false;
    CalculationInputs m_calculatedInputs;

    PackageManagerProxyFactory *m_proxyFactory = nullptr;
    CoreProxyConfiguration m_proxyConfiguration;

    ComponentModel *m_defaultModel = nullptr;
    ComponentModel *m_updaterModel = nullptr;
    ComponentSortFilterProxyModel *m_componentSortFilterProxyModel = nullptr;

    QObject *m_guiObject = nullptr;
    RemoteFileEngineHandler *m_remoteFileEngineHandler = nullptr;
    QHash<QString, QVariantMap> m_licenseItems;
    QHash<Component *, Qt::CheckState> m_coreCheckedHash;
    QList<Component *> m_deletedReplacedComponents;
    QHash<QString, QStringList> m_autoDependencyComponentHash;
    QHash<QString, QStringList> m_localDependencyComponentHash;
    // Built on first use, which may be an operation's worker thread (an
    // extraction asks for its component's size): the build is guarded, a
    // built index is only read. Cleared on the GUI thread between runs.
    mutable QHash<QString, Component *> m_componentByNameHash;
    mutable QAtomicInt m_componentByNameBuilt;
    mutable QMutex m_componentByNameMutex;
    void clearComponentByNameHash()
    {
        m_componentByNameHash.clear();
        m_componentByNameBuilt.storeRelease(0);
    }
    QStringList m_localVirtualComponents;
    QHash<QString, QStringList> m_componentReplaces;
    QString m_datFileName;
    bool m_allowCompressedRepositoryInstall = false;
    int m_connectedOperations = 0;
    QStringList m_fetchedRemotePackageNames;
    int m_hybridInstaller = PackageManagerCore::NoHybridInstaller;
    quint64 m_installationResourcesSpace = 0;
    QString m_keptLogFileName;
    QStringList m_repositoryFailures;
    bool m_keptLogWritten = false;
    bool m_readOnlyCommand = false;
    QString m_interruptionCause;
};

} // namespace Tavlo

#endif // TAVLO_PACKAGEMANAGERCORE_P_H
