#ifndef TAVLO_COMPONENT_H
#define TAVLO_COMPONENT_H

#include "componentmodelhelper.h"
#include "archiveowner.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtQml/QJSValue>

#include <utility>

#include "updateoperation.h"

QT_BEGIN_NAMESPACE
class QDebug;
class QWidget;
QT_END_NAMESPACE

namespace LumoUpdater {
class Update;
struct LocalPackage;
class UpdateOperation;
}

namespace Tavlo {

class AbstractComponentCore;
class ComponentPrivate;

// One installable package as the core sees it: a record of text values keyed
// by package-description names, a node of the component tree, and the owner
// of its licences, forms, translations, script objects and operations.
class Component : public QObject, public ComponentModelHelper, public ArchiveOwner
{
    Q_OBJECT
    Q_DISABLE_COPY(Component)

    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QStringList archives READ archives CONSTANT)
    Q_PROPERTY(QStringList userInterfaces READ userInterfaces CONSTANT)
    Q_PROPERTY(QStringList dependencies READ dependencies CONSTANT)
    Q_PROPERTY(QStringList autoDependencies READ autoDependencies CONSTANT)
    Q_PROPERTY(bool fromOnlineRepository READ isFromOnlineRepository CONSTANT)
    Q_PROPERTY(QUrl repositoryUrl READ repositoryUrl CONSTANT)
    Q_PROPERTY(bool default READ isDefault CONSTANT)
    Q_PROPERTY(bool installed READ isInstalled CONSTANT)
    Q_PROPERTY(bool unstable READ isUnstable CONSTANT)
    Q_PROPERTY(QString treeName READ treeName CONSTANT)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool autoCreateOperations READ autoCreateOperations WRITE setAutoCreateOperations)

public:
    enum UnstableError {
        DepencyToUnstable = 0,
        ShaMismatch,
        ScriptLoadingFailed,
        MissingDependency,
        InvalidTreeName,
        DescendantOfUnstable
    };
    Q_ENUM(UnstableError)

    struct SortingPriorityGreaterThan
    {
        bool operator()(const Component *lhs, const Component *rhs) const;
    };

    explicit Component(AbstractComponentCore *core);
    ~Component() override;

    AbstractComponentCore *packageManagerCore() const;

    // Values
    Q_INVOKABLE QString value(const QString &key, const QString &defaultValue = QString()) const override;
    Q_INVOKABLE void setValue(const QString &key, const QString &value);
    bool removeValue(const QString &key);
    QHash<QString, QString> variables() const;

    QString name() const;
    QString displayName() const override;
    QString treeName() const;
    bool treeNameMoveChildren() const;

    // Loaders
    void loadDataFromPackage(const LumoUpdater::Update &package);
    void loadDataFromPackage(const LumoUpdater::LocalPackage &package);

    // Flags
    bool isVirtual() const;
    bool forcedInstallation() const;
    bool isEssential() const;
    Q_INVOKABLE bool isForcedUpdate();
    Q_INVOKABLE bool isDefault() const;
    bool isUnstable() const;

    // State
    Q_INVOKABLE void setInstalled();
    Q_INVOKABLE bool isInstalled(const QString &version = QString()) const;
    Q_INVOKABLE void setUninstalled();
    Q_INVOKABLE bool isUninstalled() const;
    Q_INVOKABLE void setUpdateAvailable(bool isUpdateAvailable);
    Q_INVOKABLE bool isUpdateAvailable() const;
    void markAsPerformedInstallation();

    QUrl repositoryUrl() const;
    void setRepositoryUrl(const QUrl &url);
    Q_INVOKABLE bool isFromOnlineRepository() const;

    QString localTempPath() const override;
    void setLocalTempPath(const QString &tempPath);

    QString validatorCallbackName() const;
    void setValidatorCallbackName(const QString &name);

    // Unstable marking
    void setUnstable(Component::UnstableError error, const QString &errorMessage = QString());
    void markComponentUnstable(Component::UnstableError error, const QString &errorMessage);

    // Sizes
    qint64 uncompressedSize(const ComponentModelHelper::InstallAction &action) const;
    quint64 updateUncompressedSize();

    // Tree links
    Component *parentComponent() const;
    void appendComponent(Component *component);
    void removeComponent(Component *component);
    QList<Component *> descendantComponents() const;
    // For a component left undestroyed because the process ends: the
    // operations it still owns are deleted as its destructor would, since
    // they remove their backup files.
    void deleteOwnedOperations();

    // Dependencies
    QStringList dependencies() const;
    QStringList localDependencies() const;
    QStringList autoDependencies() const;
    QStringList currentDependencies() const;
    Q_INVOKABLE void addDependency(const QString &newDependency);
    Q_INVOKABLE void addAutoDependOn(const QString &newDependOn);
    Q_INVOKABLE bool isAutoDependOn(const QSet<QString> &componentsToInstall) const;
    // The same with the installed packages' names given, for callers that ask
    // for many components at once.
    bool isAutoDependOn(const QSet<QString> &componentsToInstall,
                        const QSet<QString> &installedPackages) const;

    // Selection
    bool isSelected() const;
    Q_INVOKABLE bool installationRequested() const;
    bool isSelectedForInstallation() const;
    Q_INVOKABLE bool uninstallationRequested() const;
    Q_INVOKABLE bool updateRequested() const;
    Q_INVOKABLE bool componentChangeRequested();

    // Archives
    QStringList archives() const;
    void addDownloadableArchives(const QString &names);
    QStringList downloadableArchives();
    Q_INVOKABLE void addDownloadableArchive(const QString &path);
    Q_INVOKABLE void removeDownloadableArchive(const QString &path);

    // Operations
    LumoUpdater::UpdateOperation *createOperation(const QString &operationName,
                                                  const QStringList &parameters);
    LumoUpdater::UpdateOperation *createOperation(const QString &operationName,
        const QString &parameter1 = QString(), const QString &parameter2 = QString(),
        const QString &parameter3 = QString(), const QString &parameter4 = QString(),
        const QString &parameter5 = QString(), const QString &parameter6 = QString(),
        const QString &parameter7 = QString(), const QString &parameter8 = QString(),
        const QString &parameter9 = QString(), const QString &parameter10 = QString());
    void addOperation(LumoUpdater::UpdateOperation *operation);
    void addElevatedOperation(LumoUpdater::UpdateOperation *operation);
    bool addOperation(const QString &operation, const QStringList &parameters);
    bool addElevatedOperation(const QString &operation, const QStringList &parameters);
    // The script forms: the operation name, then texts or arrays of texts.
    bool addOperation(const QJSValueList &arguments);
    bool addElevatedOperation(const QJSValueList &arguments);
    // What scripts call; a script may pass up to twenty arguments after the
    // name (more are dropped by the engine with a warning).
    Q_INVOKABLE bool addOperation(const QJSValue &operation,
        const QJSValue &a1 = {}, const QJSValue &a2 = {}, const QJSValue &a3 = {},
        const QJSValue &a4 = {}, const QJSValue &a5 = {}, const QJSValue &a6 = {},
        const QJSValue &a7 = {}, const QJSValue &a8 = {}, const QJSValue &a9 = {},
        const QJSValue &a10 = {}, const QJSValue &a11 = {}, const QJSValue &a12 = {},
        const QJSValue &a13 = {}, const QJSValue &a14 = {}, const QJSValue &a15 = {},
        const QJSValue &a16 = {}, const QJSValue &a17 = {}, const QJSValue &a18 = {},
        const QJSValue &a19 = {}, const QJSValue &a20 = {});
    Q_INVOKABLE bool addElevatedOperation(const QJSValue &operation,
        const QJSValue &a1 = {}, const QJSValue &a2 = {}, const QJSValue &a3 = {},
        const QJSValue &a4 = {}, const QJSValue &a5 = {}, const QJSValue &a6 = {},
        const QJSValue &a7 = {}, const QJSValue &a8 = {}, const QJSValue &a9 = {},
        const QJSValue &a10 = {}, const QJSValue &a11 = {}, const QJSValue &a12 = {},
        const QJSValue &a13 = {}, const QJSValue &a14 = {}, const QJSValue &a15 = {},
        const QJSValue &a16 = {}, const QJSValue &a17 = {}, const QJSValue &a18 = {},
        const QJSValue &a19 = {}, const QJSValue &a20 = {});
    QList<LumoUpdater::UpdateOperation *> operations(
        const QFlags<LumoUpdater::UpdateOperation::OperationGroup> &groups) const override;
    bool operationsCreatedSuccessfully() const;
    bool autoCreateOperations() const;

    // Processes to stop before an update, paths to remove at uninstallation
    Q_INVOKABLE void addStopProcessForUpdateRequest(const QString &process);
    Q_INVOKABLE void removeStopProcessForUpdateRequest(const QString &process);
    Q_INVOKABLE void setStopProcessForUpdateRequest(const QString &process, bool requested);
    QStringList stopProcessForUpdateRequests() const;
    Q_INVOKABLE void registerPathForUninstallation(const QString &path, bool wipe = false);
    QList<std::pair<QString, bool>> pathsForUninstallation() const;

    // Scripts, forms, licences and translations
    void loadComponentScript(bool postLoad = false);
    // An installed component takes over the remote one's script description.
    void takeScriptDescription(const Component &remote);
    void evaluateComponentScript(const QString &fileName, bool postLoad = false);
    QJSValue callScriptMethod(const QString &methodName,
                              const QList<QJSValue> &arguments = QList<QJSValue>()) const;
    void languageChanged();
    bool validatePage();

    void loadUserInterfaces(const QDir &directory, const QStringList &uis);
    void loadLicenses(const QString &directory, const QHash<QString, QVariant> &licenseHash);
    void loadLicenses(const QString &directory, const QVariantMap &licenses);
    void loadTranslations(const QDir &directory, const QStringList &qms);

    Q_INVOKABLE QWidget *userInterface(const QString &name) const;
    QStringList userInterfaces() const;
    QHash<QString, QVariantMap> licenses() const;

public Q_SLOTS:
    virtual void beginInstallation();
    virtual void createOperations();
    virtual void createOperationsForArchive(const QString &archive);
    virtual void createOperationsForPath(const QString &path);
    void setAutoCreateOperations(bool autoCreateOperations);

Q_SIGNALS:
    void loaded();
    void virtualStateChanged();
    void valueChanged(const QString &key, const QString &value);

private Q_SLOTS:
    void updateModelData(const QString &key, const QString &value);

protected:
    QVariant deferredData(int role) const override;

private:
    QString metadataDirectory() const;
    QString storedValue(const QString &key) const;
    void loadXMLOperations();
    void loadXMLExtractOperations();
    // The checksum file of an archive that exists beside it gets no operation.
    static bool isChecksumOfExistingArchive(const QString &path);

    QString m_validatorCallbackName;
    ComponentPrivate *d;
    QList<std::pair<QString, QVariant>> m_operationsData;
    QHash<QString, QString> m_archivesTargets;
    QString m_defaultArchiveTarget;
};

QDebug operator<<(QDebug debug, Component *component);

} // namespace Tavlo

Q_DECLARE_METATYPE(Tavlo::Component *)

#endif // TAVLO_COMPONENT_H
