#ifndef TAVLO_PACKAGEMANAGERCORE_H
#define TAVLO_PACKAGEMANAGERCORE_H

#include "abstractcomponentcore.h"
#include "binarycontent.h"
#include "binarymarker.h"
#include "component.h"

#include <QtGui/QFont>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

QT_BEGIN_NAMESPACE
class QFileInfo;
class QNetworkProxy;
class QWidget;
QT_END_NAMESPACE

namespace LumoUpdater {
struct LocalPackage;
class Update;
class UpdateOperation;
} // namespace LumoUpdater

namespace Tavlo {

namespace Protocol {
enum class Mode;
} // namespace Protocol

class AliasSource;
class Component;
class ComponentAlias;
class ComponentModel;
class ComponentSortFilterProxyModel;
class PackageManagerCorePrivate;
class PackageManagerProxyFactory;
class ScriptEngine;
class Settings;

// The one object through which every front end and every script drives an
// installation; its state lives in the private engine.
class PackageManagerCore : public AbstractComponentCore
{
    Q_OBJECT
    Q_DISABLE_COPY(PackageManagerCore)
    Q_DECLARE_PRIVATE(PackageManagerCore)

    Q_PROPERTY(Tavlo::PackageManagerCore::Status status READ status NOTIFY statusChanged)
    Q_MOC_INCLUDE("component.h")

public:
    enum SpaceInfo {
        Sufficient = 0,
        Insufficient = 1,
        ExecutableSizeExceeded = 2,
        LargeInstallation = 3
    };
    Q_ENUM(SpaceInfo)

    enum HybridInstaller {
        NoHybridInstaller = 0,
        Hybrid = 1
    };
    Q_ENUM(HybridInstaller)

    PackageManagerCore(qint64 magicmaker, const QList<OperationBlob> &ops,
                       const QString &datFileName = QString(),
                       const QString &socketName = QString(),
                       const QString &key = QString(),
                       Protocol::Mode mode = Protocol::Mode(1),
                       const QHash<QString, QString> &params = QHash<QString, QString>(),
                       bool commandLineInstance = false);
    ~PackageManagerCore() override;

    // process-wide switches set from command-line options
    static bool virtualComponentsVisible();
    static void setVirtualComponentsVisible(bool visible);
    static bool noForceInstallation();
    static void setNoForceInstallation(bool value);
    static bool noDefaultInstallation();
    static void setNoDefaultInstallation(bool value);
    static bool createLocalRepositoryFromBinary();
    static void setCreateLocalRepositoryFromBinary(bool create);
    static int maxConcurrentOperations();
    static void setMaxConcurrentOperations(int count);
    // The command only reads the installation (list, search, check-updates):
    // what an interrupted run left is told of, not put right.
    static bool readsOnly();
    static void setReadsOnly(bool readsOnly);
    static QFont virtualComponentsFont();
    static void setVirtualComponentsFont(const QFont &font);

    static bool isVerbose();
    static void setVerbose(bool on);

    Status status() const;
    bool isFailedOrCanceled() const override;
    QMetaObject::Connection connectFailedOrCanceled(std::function<void()> handler) override;
    QString passwordKeyFileName() const override;
    QString error() const;
    // Where the log of a failed or canceled installation is kept: the
    // roll-back removes the target and the log in it. Made on first call;
    // empty for a command that changes nothing.
    QString keptLogFileName();
    // A command that changes nothing (list, search, check-updates): a failed
    // one keeps no log, and an installer's writes none.
    void setReadOnlyCommand(bool readOnly);
    bool isReadOnlyCommand() const;
    // "URL: reason" of each repository the last fetch could not read while
    // others answered.
    QStringList repositoryFailures() const;
    // Why the headless command could not do what it was asked, one reason a
    // line, where the status carries no error text (a name not found, a
    // refused licence or question); empty when it could.
    QStringList commandFailures() const;
    // Writes what was logged so far into the kept log and returns its name.
    QString writeKeptLog();
    bool finishedWithSuccess() const;
    // The running or last run has put its new state in place: from here it
    // can only be finished, no longer rolled back.
    bool isRunCommitted() const;
    // interrupt() was called since the last reset(): no fetch or run starts.
    bool isInterrupted() const;
    // The error that interrupted the run when its question was answered
    // with Cancel; empty when a user or a signal did.
    QString interruptionCause() const;

    // values and variables
    Q_INVOKABLE bool containsValue(const QString &key) const override;
    Q_INVOKABLE void setValue(const QString &key, const QString &value) override;
    Q_INVOKABLE QString value(const QString &key, const QString &defaultValue = QString(),
                              const int &format = QSettings::NativeFormat) const override;
    Q_INVOKABLE QStringList values(const QString &key,
                                   const QStringList &defaultValue = QStringList()) const;
    Q_INVOKABLE QString key(const QString &value) const override;

    QString replaceVariables(const QString &str) const override;
    QByteArray replaceVariables(const QByteArray &str) const override;
    QStringList replaceVariables(const QStringList &str) const override;

    Settings &settings() const override;

    void saveGivenArguments(const QStringList &args);
    QStringList givenArguments() const;

    // paths
    QString maintenanceToolName() const override;
    QString installerBinaryPath() const;
    QString offlineBinaryName() const;
    void setOfflineBinaryName(const QString &name);

    void addFilesForDelayedDeletion(const QStringList &files) override;
    QStringList filesForDelayedDeletion() const;

    // run mode
    Q_INVOKABLE void setInstaller();
    Q_INVOKABLE bool isInstaller() const override;
    Q_INVOKABLE void setUninstaller();
    Q_INVOKABLE bool isUninstaller() const;
    Q_INVOKABLE void setUpdater();
    Q_INVOKABLE bool isUpdater() const override;
    Q_INVOKABLE void setPackageManager();
    Q_INVOKABLE bool isPackageManager() const;
    bool isMaintainer() const override;

    void setOfflineGenerator();
    Q_INVOKABLE bool isOfflineGenerator() const;
    void setPackageViewer();
    Q_INVOKABLE bool isPackageViewer() const override;
    void resetBinaryMarkerSupplement();

    void setUserSetBinaryMarker(qint64 magicMarker);
    Q_INVOKABLE bool isUserSetBinaryMarker() const;

    void setCommandLineInstance(bool commandLineInstance);
    Q_INVOKABLE bool isCommandLineInstance() const override;
    Q_INVOKABLE bool isCommandLineDefaultInstall() const;

    Q_INVOKABLE bool isOfflineOnly() const override;

    // elevated rights
    Q_INVOKABLE bool gainAdminRights() override;
    Q_INVOKABLE void dropAdminRights() override;
    Q_INVOKABLE bool hasAdminRights() const override;

    // flags with plain accessors
    void setCheckAvailableSpace(bool check);
    QString availableSpaceMessage() const;
    bool foundEssentialUpdate() const override;
    void setFoundEssentialUpdate(bool foundEssentialUpdate = true);
    bool needsHardRestart() const;
    void setNeedsHardRestart(bool needsHardRestart = true);
    Q_INVOKABLE void setDependsOnLocalInstallerBinary();
    Q_INVOKABLE bool localInstallerBinaryUsed();
    Q_INVOKABLE void setTavloBaseBinary(const QString &path);
    QString tavloBaseBinary() const override;
    Q_INVOKABLE void setOfflineBaseBinary(const QString &path);
    void addResourcesForOfflineGeneration(const QString &path);
    bool isHybridInstaller() const;
    Q_INVOKABLE void setAllowedRunningProcesses(const QStringList &processes);
    Q_INVOKABLE QStringList allowedRunningProcesses() const;
    void disableWriteMaintenanceTool(bool disable = true);

    // network
    void networkSettingsChanged();
    PackageManagerProxyFactory *proxyFactory() const override;
    void setProxyFactory(PackageManagerProxyFactory *factory) override;
    bool askProxyCredentials(const QNetworkProxy &proxy) override;
    LumoUpdater::FileDownloaderProxyFactory *credentialedProxyFactory() const override;

    bool resetLocalCache(bool init = false);
    bool isValidCache() const;
    // The local cache could not be used because another run holds it.
    bool isLocalCacheHeldElsewhere() const;
    bool clearLocalCache(QString *error = nullptr);

    // package sources and trees
    QList<LumoUpdater::Update *> remotePackages();
    QMap<QString, LumoUpdater::LocalPackage> localInstalledPackages() override;
    bool fetchRemotePackagesTree(const QStringList &components = QStringList());
    bool fetchCompressedPackagesTree();
    bool fetchLocalPackagesTree();
    // Only when the process ends with the core: its component trees, the
    // package records and the models over them are not freed one by one (the
    // system takes the memory back), but the operations the components own
    // are still deleted, with the backup files they remove. A tree holding
    // forms is destroyed as usual. The metadata cache's items are left alike;
    // its manifest is still written.
    void leaveTreesToProcessExit();

    // The steps of a tree fetch; not for scripts.
    struct Data;
    bool fetchPackagesTree(const QList<LumoUpdater::Update *> &remotes,
                           const QMap<QString, LumoUpdater::LocalPackage> installed);
    bool fetchAllPackages(const QList<LumoUpdater::Update *> &remotes,
                          const QMap<QString, LumoUpdater::LocalPackage> &installed);
    bool fetchUpdaterPackages(const QList<LumoUpdater::Update *> &remotes,
                              const QMap<QString, LumoUpdater::LocalPackage> &installed);
    bool updateComponentData(Data &data, Component *component);
    void storeReplacedComponents(QHash<QString, Component *> &components, const Data &data,
                                 QMap<QString, QString> *treeNameComponents = nullptr);
    void updateLocalComponent(Component *&local, Component *remote);
    void createAutoTreeNames(QHash<QString, Component *> &components,
                             const QMap<QString, QString> &treeNameComponents);
    QString findDisplayVersion(const QString &componentName,
                               const QHash<QString, Component *> &components,
                               const QString &versionKey, QHash<QString, bool> &visited);

    // component lookup
    QList<Component *> components(ComponentTypes mask,
                                  const QString &regexp = QString()) const override;
    Q_INVOKABLE QList<Tavlo::Component *> components(const QString &regexp = QString()) const;
    QList<Component *> componentsMarkedForInstallation() const;
    Q_INVOKABLE Tavlo::Component *componentByName(const QString &identifier) const override;
    static Component *componentByName(const QString &identifier, const QList<Component *> &components);
    static void parseNameAndVersion(const QString &requirement, QString *name, QString *version);
    static QStringList parseNames(const QStringList &requirements);
    Q_INVOKABLE static bool versionMatches(const QString &version, const QString &requirement);
    QList<Component *> dependees(const Component *component) const override;
    bool isDependencyForRequestedComponent(const Component *component) const;
    QStringList localDependenciesToComponent(const Component *component) const;
    ComponentModel *defaultComponentModel() const;
    ComponentModel *updaterComponentModel() const;
    ComponentSortFilterProxyModel *componentSortFilterProxyModel();

    // component aliases
    void addAliasSource(const AliasSource &source);
    ComponentAlias *aliasByName(const QString &name) const override;
    QList<ComponentAlias *> aliasesMarkedForInstallation() const;

    Q_INVOKABLE void selectComponent(const QString &id);
    Q_INVOKABLE void deselectComponent(const QString &id);

    void appendRootComponent(Component *component);
    void appendUpdaterComponent(Component *component);
    void restoreCheckState();
    void createAutoDependencyHash(const QString &component, const QString &oldValue,
                                  const QString &newValue) const override;
    void createLocalDependencyHash(const QString &component,
                                   const QString &dependencies) const override;
    void updateDisplayVersions(const QString &displayKey);

    // calculation
    Q_INVOKABLE bool calculateComponentsToInstall() const;
    Q_INVOKABLE bool recalculateAllComponents();
    // As above, but keeps the last successful result while neither the
    // components nor the run mode changed since.
    bool recalculateAllComponentsIfChanged();
    // As recalculateAllComponents() where a calculation is observed (a
    // script or page connected to its signals); elsewhere as
    // recalculateAllComponentsIfChanged(), whose kept result is the same.
    bool recalculateAllComponentsIfObserved();
    Q_INVOKABLE bool calculateComponentsToUninstall() const;
    QList<Component *> orderedComponentsToInstall() const;
    QSet<QString> componentsToInstallNames() const;
    QString componentsToInstallError() const;
    QList<Component *> componentsToUninstall() const;
    QSet<QString> componentsToUninstallNames() const;
    QString componentsToUninstallError() const;
    QString installReason(Component *component) const;
    QString uninstallReason(Component *component) const;
    QString componentResolveReasons() const;

    // runs and their pieces
    bool run();
    void rollBackInstallation();
    void commitSessionOperations();
    // The operations of the installed components, as the maintenance tool keeps them.
    QList<LumoUpdater::UpdateOperation *> storedOperations() const override;
    int downloadNeededArchives(double partProgressSize);
    void writeMaintenanceTool();
    void writeMaintenanceConfigFiles() override;

    // headless commands
    Status installSelectedComponentsSilently(const QStringList &components);
    Status installDefaultComponentsSilently();
    Status updateComponentsSilently(const QStringList &componentsToUpdate);
    Status uninstallComponentsSilently(const QStringList &components);
    Status removeInstallationSilently();
    Status searchAvailableUpdates();
    Status createOfflineInstaller(const QStringList &componentsToAdd, HybridInstaller hybrid);
    bool listAvailablePackages(const QString &regexp = QString(),
                               const QHash<QString, QString> &filters = QHash<QString, QString>());
    // False, with nothing listed, when the registry is there and cannot be
    // read.
    bool listInstalledPackages(const QString &regexp = QString());
    bool listAvailableAliases(const QString &regexp = QString());
    bool fetchPackagesWithFallbackRepositories(const QStringList &components, bool &fallBackReposFetched);
    bool checkComponentsForInstallation(const QStringList &components, QString &errorMessage,
                                        bool &unstableAliasFound, bool fallbackReposFetched);
    bool componentUninstallableFromCommandLine(const QString &componentName);

    // licences
    bool hasLicenses() const;
    void addLicenseItem(const QHash<QString, QMap<QString, QVariant>> &licenses);
    void clearLicenses();
    QHash<QString, QMap<QString, QString>> sortedLicenses();

    // disk space and target directory
    qint64 size(Component *component, const QString &value) const;
    Q_INVOKABLE qint64 requiredDiskSpace() const;
    Q_INVOKABLE qint64 requiredTemporaryDiskSpace() const;
    bool checkAvailableSpace();
    QString targetDirWarning(const QString &targetDirectory) const;
    // A refused directory's reason, with the option that answers its
    // question where one does, goes to refusal.
    bool installationAllowedToDirectory(const QString &targetDirectory, QString *refusal = nullptr);

    // repositories and categories
    Q_INVOKABLE void addUserRepositories(const QStringList &repositories);
    Q_INVOKABLE void setTemporaryRepositories(const QStringList &repositories,
                                              bool replace = false, bool compressed = false);
    bool addVmpkRepositories(const QStringList &repositories);
    void enableRepositoryCategory(const QString &repositoryName, bool enable);
    QMap<QString, QVariant> organizedRepositoryCategories() const;
    bool showRepositoryCategories() const;
    bool validRepositoriesAvailable() const;
    Q_INVOKABLE void setAllowCompressedRepositoryInstall(bool allow);
    bool allowCompressedRepositoryInstall() const;

    // wizard pages and script engines
    Q_INVOKABLE bool addWizardPage(Tavlo::Component *component, const QString &name, int page);
    Q_INVOKABLE bool removeWizardPage(Tavlo::Component *component, const QString &name) override;
    Q_INVOKABLE bool addWizardPageItem(Tavlo::Component *component, const QString &name,
                                       int page, int position = 100);
    Q_INVOKABLE bool removeWizardPageItem(Tavlo::Component *component,
                                          const QString &name) override;
    Q_INVOKABLE bool addWizardPageWarning(const QString &message,
                                          Tavlo::PackageManagerCore::WizardPage page,
                                          const QString &id, int position = 100);
    Q_INVOKABLE bool removeWizardPageWarning(const QString &id);
    Q_INVOKABLE bool setDefaultPageVisible(int page, bool visible);
    Q_INVOKABLE void setValidatorForCustomPage(Tavlo::Component *component, const QString &name,
                                               const QString &callbackName);
    QObject *guiObject() const override;
    void setGuiObject(QObject *gui);
    ScriptEngine *componentScriptEngine() const override;
    ScriptEngine *controlScriptEngine() const;
    bool loadComponentScripts(const QList<Component *> &components, bool loadPostScript = false);
    bool loadComponentScripts(const QHash<QString, Component *> &components, bool loadPostScript = false);

    // system services for scripts
    Q_INVOKABLE QList<QVariant> execute(const QString &program,
                                        const QStringList &arguments = QStringList(),
                                        const QString &stdIn = QString(),
                                        const QString &stdInCodec = QLatin1String("latin1"),
                                        const QString &stdOutCodec = QLatin1String("latin1")) const;
    Q_INVOKABLE bool executeDetached(const QString &program,
                                     const QStringList &arguments = QStringList(),
                                     const QString &workingDirectory = QString()) const;
    Q_INVOKABLE bool killProcess(const QString &absoluteFilePath, int timeout = 30000) const override;
    Q_INVOKABLE bool isProcessRunning(const QString &name) const override;
    Q_INVOKABLE QString readFile(const QString &filePath, const QString &codecName) const;
    Q_INVOKABLE QString readConsoleLine(const QString &title = QString(), qint64 maxlen = 0) const;
    Q_INVOKABLE static QString findPath(const QString &name, const QStringList &paths = QStringList());
    Q_INVOKABLE static QString findLibrary(const QString &name, const QStringList &paths = QStringList());
    Q_INVOKABLE QString environmentVariable(const QString &name) const;
    Q_INVOKABLE bool performOperation(const QString &name, const QStringList &arguments);
    Q_INVOKABLE static bool operationExists(const QString &name);
    Q_INVOKABLE bool fileExists(const QString &filePath) const;
    Q_INVOKABLE bool isFileExtensionRegistered(const QString &extension) const;
    Q_INVOKABLE static QString toNativeSeparators(const QString &path);
    Q_INVOKABLE static QString fromNativeSeparators(const QString &path);
    bool directoryWritable(const QString &path) const;
    void runProgram();

    // automatic answers
    Q_INVOKABLE void autoAcceptMessageBoxes();
    Q_INVOKABLE void autoRejectMessageBoxes();
    Q_INVOKABLE void setMessageBoxAutomaticAnswer(const QString &identifier, int button);
    Q_INVOKABLE void acceptMessageBoxDefaultButton();
    Q_INVOKABLE void setAutoAcceptLicenses();
    void setAutoConfirmCommand();
    Q_INVOKABLE void setFileDialogAutomaticAnswer(const QString &identifier, const QString &value);
    Q_INVOKABLE void removeFileDialogAutomaticAnswer(const QString &identifier);
    Q_INVOKABLE bool containsFileDialogAutomaticAnswer(const QString &identifier) const;
    QHash<QString, QString> fileDialogAutomaticAnswers() const override;

public Q_SLOTS:
    bool runInstaller();
    bool runUninstaller();
    bool runPackageUpdater();
    bool runOfflineGenerator();
    void interrupt();
    // Holds the running downloads, for instance while the user is asked
    // whether to cancel, and lets them go on.
    void setDownloadsHeld(bool held);
    void setCanceled();
    void languageChanged();
    void setCompleteUninstallation(bool complete);
    void cancelMetaInfoJob();
    void componentsToInstallNeedsRecalculation();
    void clearComponentsToInstallCalculated();

public:
    // Returns to Unfinished without a signal; the error text is kept.
    void reset();

Q_SIGNALS:
    void aboutCalculateComponentsToInstall() const;
    void finishedCalculateComponentsToInstall() const;
    void aboutCalculateComponentsToUninstall() const;
    void finishedCalculateComponentsToUninstall() const;
    void componentAdded(Tavlo::Component *comp);
    void valueChanged(const QString &key, const QString &value);
    void statusChanged(Tavlo::PackageManagerCore::Status);
    void defaultTranslationsLoadedForLanguage(QLocale lang);
    void currentPageChanged(int page);
    void finishButtonClicked();
    void metaJobProgress(int progress);
    void metaJobTotalProgress(int progress);
    void metaJobInfoMessage(const QString &message);
    void startAllComponentsReset();
    void finishAllComponentsReset(const QList<Tavlo::Component *> &rootComponents);
    void startUpdaterComponentsReset();
    void finishUpdaterComponentsReset(const QList<Tavlo::Component *> &componentsWithUpdates);
    void installationStarted();
    void installationInterrupted();
    void installationFinished();
    void updateFinished();
    void uninstallationStarted();
    void uninstallationFinished();
    void offlineGenerationStarted();
    void offlineGenerationFinished();
    void titleMessageChanged(const QString &title);
    void downloadArchivesFinished();
    void downloadsHeldChanged(bool held);
    void wizardPageInsertionRequested(QWidget *widget, Tavlo::PackageManagerCore::WizardPage page);
    void wizardPageRemovalRequested(QWidget *widget);
    void wizardWidgetInsertionRequested(QWidget *widget, Tavlo::PackageManagerCore::WizardPage page,
                                        int position);
    void wizardWidgetRemovalRequested(QWidget *widget);
    void wizardPageWarningInsertionRequested(const QString &message,
                                             Tavlo::PackageManagerCore::WizardPage page,
                                             const QString &id, int position);
    void wizardPageWarningRemovalRequested(const QString &id);
    void wizardPageVisibilityChangeRequested(bool visible, int page);
    void setValidatorForCustomPageRequested(Tavlo::Component *component, const QString &name,
                                            const QString &callbackName);
    void setAutomatedPageSwitchEnabled(bool request);
    void coreNetworkSettingsChanged();
    void installerBinaryMarkerChanged(qint64 magicMarker);
    void componentsRecalculated();
    void guiElementsReady();
    void installDirectoryChanged(const QString &newDirectory);
    void availableSpaceChanged(Tavlo::PackageManagerCore::SpaceInfo spaceInfo);
    void metadataDownloadFailed();

private:
    ComponentModel *componentModel(PackageManagerCore *core, const QString &objectName) const;

    std::unique_ptr<PackageManagerCorePrivate> d_ptr;
    QHash<QString, QString> m_fileDialogAutomaticAnswers;
    QString m_availableSpaceMessage;
    QStringList m_arguments;

    friend class PackageManagerCorePrivate;
};

} // namespace Tavlo

Q_DECLARE_METATYPE(Tavlo::PackageManagerCore *)

#endif // TAVLO_PACKAGEMANAGERCORE_H
