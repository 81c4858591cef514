// The component tree: components made of remote package descriptions and of
// the installed-package registry, reconciled, linked by their tree names and
// checked once for resolvable dependencies.
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "calculatorbase.h"
#include "component.h"
#include "component_p.h"
#include "componentalias.h"
#include "componentchecker.h"
#include "componentmodel.h"
#include "errors.h"
#include "globals.h"
#include "licensereadahead.h"
#include "localpackagehub.h"
#include "loggingutils.h"
#include "messageboxhandler.h"
#include "repository.h"
#include "settings.h"
#include "update.h"
#include "utils.h"
#include "versioncompare.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Tavlo {

namespace {

const QString scName = QStringLiteral("Name");
const QString scTreeName = QStringLiteral("TreeName");
const QString scAutoTreeName = QStringLiteral("AutoTreeName");
const QString scVersion = QStringLiteral("Version");
const QString scInstalledVersion = QStringLiteral("InstalledVersion");

QString treeNameOf(const LumoUpdater::Update *package)
{
    return package->data(scTreeName).value<std::pair<QString, bool>>().first;
}

QString treeNameConflictText()
{
    return QCoreApplication::translate("Tavlo::PackageManagerCore",
                                       "Tree name conflicts with an existing indentifier");
}

bool isTrueText(const QString &text)
{
    return text.toLower() == QLatin1String("true");
}

// Destroys the components of a fetch that no tree owns yet: the topmost
// ones take their subtrees with them. All are picked before any is deleted.
void destroyUnowned(QHash<QString, Component *> &components, const QList<Component *> &roots)
{
    const QSet<Component *> owned(roots.cbegin(), roots.cend());
    QList<Component *> unowned;
    for (Component *component : std::as_const(components)) {
        if (!component->parentComponent() && !owned.contains(component))
            unowned.append(component);
    }
    components.clear();
    qDeleteAll(unowned);
}

} // namespace

// -- Entry points

bool PackageManagerCore::fetchRemotePackagesTree(const QStringList &components)
{
    Q_D(PackageManagerCore);
    if (d->canceledBeforeStart())
        return false;
    d->setStatus(Running);

    if (isUninstaller()) {
        d->setStatus(Failure, tr("Application running in Uninstaller mode."));
        return false;
    }

    const QMap<QString, LumoUpdater::LocalPackage> installed = d->localInstalledPackages();
    if (!isInstaller() && status() == Failure)
        return false;

    if (!d->fetchMetaInformationFromRepositories(PlainRepositories))
        return false;
    if (!d->fetchMetaInformationFromRepositories(CompressedRepositories))
        return false;
    if (!d->addUpdateResourcesFromRepositories(false))
        return false;

    const QList<LumoUpdater::Update *> remotes = d->remotePackages();
    // A package asked for by name that had to be left out fails the run.
    for (const QString &name : components) {
        const auto unusable = d->m_unusablePackages.constFind(name);
        if (unusable != d->m_unusablePackages.constEnd()) {
            d->setStatus(Failure, unusable.value());
            return false;
        }
    }
    if (remotes.isEmpty()) {
        d->setStatus(NoPackagesFound);
        return false;
    }

    // Every requested name must be a package or an alias.
    QStringList missing;
    for (const QString &name : components) {
        const bool isPackage = std::any_of(remotes.cbegin(), remotes.cend(),
            [&name](const LumoUpdater::Update *update) {
                return update->data(scName).toString() == name;
            });
        if (!isPackage)
            missing.append(name);
    }
    if (!missing.isEmpty()) {
        // The definition files are read only when a name is no package.
        const QList<ComponentAlias *> aliases = d->componentAliases();
        missing.removeIf([&aliases](const QString &name) {
            return !filterMissingAliasesToInstall(name, aliases);
        });
    }
    if (!missing.isEmpty()) {
        const QString reason = QLatin1String("Cannot select ") + missing.join(QLatin1String(", "))
            + QLatin1String(". Component(s) not found.");
        d->logCommandFailure(reason);
        d->setStatus(NoPackagesFound);
        return false;
    }

    d->m_fetchedRemotePackageNames = components;
    return fetchPackagesTree(remotes, installed);
}

bool PackageManagerCore::fetchCompressedPackagesTree()
{
    Q_D(PackageManagerCore);
    const QMap<QString, LumoUpdater::LocalPackage> installed = d->localInstalledPackages();
    if (!isInstaller() && status() == Failure)
        return false;

    if (!d->fetchMetaInformationFromRepositories(CompressedRepositories))
        return false;
    if (!d->addUpdateResourcesFromRepositories(true))
        return false;

    const QList<LumoUpdater::Update *> remotes = d->remotePackages();
    if (remotes.isEmpty())
        return false;
    return fetchPackagesTree(remotes, installed);
}

bool PackageManagerCore::fetchLocalPackagesTree()
{
    Q_D(PackageManagerCore);
    if (d->canceledBeforeStart())
        return false;
    d->setStatus(Running);

    if (!isPackageManager()) {
        d->setStatus(Failure, tr("Application not running in Package Manager mode."));
        return false;
    }

    const QMap<QString, LumoUpdater::LocalPackage> installed = d->localInstalledPackages();
    if (installed.isEmpty()) {
        if (status() != Failure)
            d->setStatus(Failure, tr("No installed packages found."));
        return false;
    }

    emit startAllComponentsReset();
    d->clearAllComponentLists();

    QHash<QString, Component *> components;
    QMap<QString, QString> treeNames;
    const bool allowUnstable = settings().allowUnstableComponents();

    const auto registerPackage = [&](const LumoUpdater::LocalPackage &package) {
        auto component = std::make_unique<Component>(this);
        component->loadDataFromPackage(package);
        QString key = component->treeName();
        const QString name = component->name();
        if (components.contains(key)) {
            qCritical() << "Cannot register component" << name << "with name" << key
                        << "! Component with identifier" << key << "already exists.";
            if (component->value(scTreeName).isEmpty() || !allowUnstable
                || components.contains(name)) {
                return;
            }
            qCDebug(lcInstallerInstallLog) << "Registering component with the original indetifier:"
                                           << name;
            component->removeValue(scTreeName);
            d->m_pendingUnstableComponents.insert(name,
                { Component::InvalidTreeName, treeNameConflictText() });
            key = name;
        }
        const QString treeName = component->value(scTreeName);
        if (!treeName.isEmpty())
            treeNames.insert(name, treeName);
        components.insert(key, component.release());
    };

    // Plain names claim their keys before any tree name can.
    QList<LumoUpdater::LocalPackage> withTreeName;
    try {
        for (const LumoUpdater::LocalPackage &package : installed) {
            if (package.treeName.first.isEmpty())
                registerPackage(package);
            else
                withTreeName.append(package);
        }
        for (const LumoUpdater::LocalPackage &package : std::as_const(withTreeName))
            registerPackage(package);

        createAutoTreeNames(components, treeNames);
    } catch (const Error &error) {
        destroyUnowned(components, d->m_rootComponents);
        d->setStatus(Failure, error.message());
        return false;
    }

    if (!d->buildComponentTree(components, false)) {
        destroyUnowned(components, d->m_rootComponents);
        return false;
    }

    d->commitPendingUnstableComponents();
    updateDisplayVersions(QStringLiteral("DisplayVersion"));
    emit finishAllComponentsReset(d->m_rootComponents);
    d->setStatus(Success);
    return true;
}

// -- Mode dispatch and the forced-update test

bool PackageManagerCore::fetchPackagesTree(const QList<LumoUpdater::Update *> &remotes,
                                           const QMap<QString, LumoUpdater::LocalPackage> installed)
{
    Q_D(PackageManagerCore);
    bool result = false;
    if (isUpdater()) {
        result = fetchUpdaterPackages(remotes, installed);
    } else {
        result = fetchAllPackages(remotes, installed);
        if (d->statusCanceledOrFailed())
            return false;

        if (result && isPackageManager()) {
            bool forcedUpdateDue = false;
            for (const LumoUpdater::Update *update : remotes) {
                const bool essential = isTrueText(
                    update->data(QStringLiteral("Essential"), QStringLiteral("false")).toString());
                const bool forced = isTrueText(
                    update->data(QStringLiteral("ForcedUpdate"), QStringLiteral("false")).toString());
                if (!essential && !forced)
                    continue;
                const QString name = update->data(scName).toString();
                if (!installed.contains(name)) {
                    if (essential)
                        forcedUpdateDue = true;
                    continue;
                }
                const LumoUpdater::LocalPackage local = installed.value(name);
                if (!d->packageNeedsUpdate(local, update))
                    continue;
                // An invalid date is earlier than every valid one.
                const QDate released = update->data(QStringLiteral("ReleaseDate")).toDate();
                const QDate updated = local.lastUpdateDate;
                const bool later = released.isValid()
                    && (!updated.isValid() || released > updated);
                if (!later)
                    continue;
                forcedUpdateDue = true;
                break;
            }
            if (forcedUpdateDue) {
                result = false;
                if (!d->statusCanceledOrFailed()) {
                    updateDisplayVersions(QStringLiteral("RemoteDisplayVersion"));
                    d->setStatus(ForceUpdate, tr("There is an important update available, please "
                                                 "run the updater first."));
                    return false;
                }
            }
        }
    }

    updateDisplayVersions(QStringLiteral("RemoteDisplayVersion"));
    if (result && !d->statusCanceledOrFailed())
        d->setStatus(Success);
    emit componentsRecalculated();
    return result;
}

bool PackageManagerCorePrivate::packageNeedsUpdate(const LumoUpdater::LocalPackage &localPackage,
                                                   const LumoUpdater::Update *update) const
{
    const QString contentSha1 = update->data(QStringLiteral("ContentSha1")).toString();
    if (contentSha1.isEmpty()) {
        return LumoUpdater::compareVersion(update->data(scVersion).toString(),
                                           localPackage.version) > 0;
    }
    return contentSha1 != localPackage.contentSha1;
}

// -- The full fetch: remote components, then the installed ones

bool PackageManagerCore::fetchAllPackages(const QList<LumoUpdater::Update *> &remotes,
                                          const QMap<QString, LumoUpdater::LocalPackage> &installed)
{
    Q_D(PackageManagerCore);
    emit startAllComponentsReset();
    d->clearAllComponentLists();

    QHash<QString, Component *> components;
    Data data;
    data.componentHash = &components;
    data.installedMap = &installed;
    QMap<QString, QString> remoteTreeNames;
    QMap<QString, QString> allTreeNames;
    // The licence texts are read on threads of their own while the tree is built.
    std::unique_ptr<LicenseReadAhead> readAhead;
    if (!isPackageViewer())
        readAhead = std::make_unique<LicenseReadAhead>(remotes);

    try {
        // Packages without a tree name claim their keys first.
        QList<LumoUpdater::Update *> withTreeName;
        bool stopped = false;
        const auto addRemote = [&](LumoUpdater::Update *update) {
            if (d->statusCanceledOrFailed()) {
                stopped = true;
                return;
            }
            auto component = std::make_unique<Component>(this);
            data.package = update;
            component->loadDataFromPackage(*update);
            if (!updateComponentData(data, component.get()))
                return;
            const QString treeName = component->value(scTreeName);
            if (!treeName.isEmpty())
                remoteTreeNames.insert(component->name(), treeName);
            const QString key = component->treeName();
            components.insert(key, component.release());
        };
        for (LumoUpdater::Update *update : remotes) {
            if (!treeNameOf(update).isEmpty())
                withTreeName.append(update);
            else
                addRemote(update);
            if (stopped)
                break;
        }
        for (int i = 0; !stopped && i < withTreeName.size(); ++i)
            addRemote(withTreeName.at(i));
        if (stopped) {
            destroyUnowned(components, d->m_rootComponents);
            return false;
        }

        allTreeNames = remoteTreeNames;
        const bool allowUnstable = settings().allowUnstableComponents();

        for (const LumoUpdater::LocalPackage &package : installed) {
            if (package.isVirtual && package.autoDependencies.isEmpty()
                && !d->m_localVirtualComponents.contains(package.name)) {
                d->m_localVirtualComponents.append(package.name);
            }

            std::unique_ptr<Component> local = std::make_unique<Component>(this);
            local->loadDataFromPackage(package);
            const QString key = local->treeName();
            const QString name = local->name();
            const QString localTreeName = local->value(scTreeName);

            const auto takeOver = [&](const QString &remoteKey) {
                Component *remote = components.take(remoteKey);
                Component *target = local.get();
                updateLocalComponent(target, remote);
                delete remote;
            };
            if (remoteTreeNames.contains(name)) {
                if (remoteTreeNames.value(name) == localTreeName)
                    continue; // the remote component keeps its place
                takeOver(remoteTreeNames.value(name));
            } else if (components.contains(name)) {
                if (!localTreeName.isEmpty())
                    takeOver(name);
                else if (components.value(name)->value(scTreeName).isEmpty())
                    continue; // the remote component carries the installed state
            }

            if (components.contains(key)) {
                QString original;
                for (auto it = remoteTreeNames.cbegin(); it != remoteTreeNames.cend(); ++it) {
                    if (it.value() == key) {
                        original = it.key();
                        break;
                    }
                }
                qCritical() << "Cannot register component" << (original.isEmpty() ? key : original)
                            << "with name" << key << "! Component with identifier" << key
                            << "already exists.";
                if (!original.isEmpty())
                    allTreeNames.remove(original);
                if (!original.isEmpty() && !components.contains(original) && allowUnstable) {
                    qCDebug(lcInstallerInstallLog)
                        << "Registering component with the original indetifier:" << original;
                    Component *moved = components.take(key);
                    moved->removeValue(scTreeName);
                    d->m_pendingUnstableComponents.insert(moved->name(),
                        { Component::InvalidTreeName, treeNameConflictText() });
                    components.insert(original, moved);
                } else {
                    delete components.take(key); // the installed component wins the key
                }
            }
            if (!localTreeName.isEmpty())
                allTreeNames.insert(name, localTreeName);
            components.insert(key, local.release());
        }

        storeReplacedComponents(components, data, &allTreeNames);
        createAutoTreeNames(components, allTreeNames);
        if (!d->buildComponentTree(components, true)) {
            destroyUnowned(components, d->m_rootComponents);
            return false;
        }

        d->commitPendingUnstableComponents();
        if (!d->buildComponentAliases())
            return false;
        emit finishAllComponentsReset(d->m_rootComponents);
        return true;
    } catch (const Error &error) {
        destroyUnowned(components, d->m_rootComponents);
        d->clearAllComponentLists();
        d->setStatus(Failure, error.message());
        MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                                    QStringLiteral("Error"), tr("Error"), error.message());
        return false;
    }
}

bool PackageManagerCore::updateComponentData(Data &data, Component *component)
{
    Q_D(PackageManagerCore);
    const QString name = data.package->data(scName).toString();
    const QString treeName = treeNameOf(data.package);
    const QString key = treeName.isEmpty() ? name : treeName;
    const bool allowUnstable = settings().allowUnstableComponents();

    if (data.componentHash->contains(key)) {
        qCritical() << "Cannot register component" << name << "with name" << key
                    << "! Component with identifier" << key << "already exists.";
        if (treeName.isEmpty() || !allowUnstable || data.componentHash->contains(name))
            return false;
        qCDebug(lcInstallerInstallLog) << "Registering component with the original indetifier:"
                                       << name;
        component->removeValue(scTreeName);
        d->m_pendingUnstableComponents.insert(name,
            { Component::InvalidTreeName, treeNameConflictText() });
    }

    if (allowUnstable) {
        const QStringList mismatches = d->m_metadataJob.shaMismatchPackages();
        for (const QString &mismatch : mismatches) {
            if (mismatch == component->name()) {
                d->m_pendingUnstableComponents.insert(component->name(),
                    { Component::ShaMismatch,
                      tr("SHA mismatch detected for component ") + component->name() });
            }
        }
    }

    component->setUninstalled();

    const Repository repository
        = d->m_metadataJob.repositoryForCacheDirectory(component->localTempPath());
    if (repository.isValid()) {
        component->setRepositoryUrl(repository.url());
        component->setValue(QStringLiteral("username"), repository.username());
        component->setValue(QStringLiteral("password"), repository.password());
    }
    if (component->isFromOnlineRepository())
        component->addDownloadableArchives(
            data.package->data(QStringLiteral("DownloadableArchives")).toString());

    const QStringList replaces =
        splitCommaList(data.package->data(QStringLiteral("Replaces")).toString());
    if (!replaces.isEmpty())
        data.replacedNames.insert(component, replaces);

    if (!isInstaller()) {
        const auto installed = data.installedMap->constFind(name);
        if (installed != data.installedMap->cend()) {
            component->setInstalled();
            component->setValue(scInstalledVersion, installed->version);
            component->setValue(QStringLiteral("LocalDependencies"),
                                installed->dependencies.join(QLatin1Char(',')));
        } else {
            for (const QString &replaced : replaces) {
                const auto package = data.installedMap->constFind(replaced);
                if (package == data.installedMap->cend())
                    continue;
                if (isUpdater()) {
                    component->setInstalled();
                    component->setValue(scInstalledVersion, package->version);
                }
                break;
            }
        }
    }
    return true;
}

void PackageManagerCore::storeReplacedComponents(QHash<QString, Component *> &components,
                                                 const Data &data,
                                                 QMap<QString, QString> *treeNameComponents)
{
    Q_D(PackageManagerCore);
    for (auto it = data.replacedNames.cbegin(); it != data.replacedNames.cend(); ++it) {
        Component *replacing = it.key();
        for (const QString &replacedName : it.value()) {
            QString key = replacedName;
            // A replaced component never moves children.
            if (treeNameComponents && treeNameComponents->contains(replacedName))
                key = treeNameComponents->take(replacedName);

            Component *replaced = components.value(key);
            if (!replaced) {
                if (isUpdater()) {
                    qCWarning(lcDeveloperBuild) << replacedName
                                                << "- Does not exist in the repositories anymore.";
                }
                continue;
            }
            if (!isUpdater()
                && (isInstaller() || (replacing->isInstalled() && !replaced->isInstalled()))) {
                components.remove(key);
                d->m_deletedReplacedComponents.append(replaced);
            }
            d->replacementDependencyComponents().append(replaced);
            d->componentsToReplace().insert(replacedName, { replacing, replaced });
            d->m_componentReplaces[replacing->name()].append(replaced->name());
        }
    }
}

void PackageManagerCore::updateLocalComponent(Component *&local, Component *remote)
{
    if (!remote)
        return;
    local->setLocalTempPath(remote->localTempPath());
    local->takeScriptDescription(*remote);
    local->setValue(QStringLiteral("ReleaseDate"), remote->value(QStringLiteral("ReleaseDate")));
    local->setValue(scVersion, remote->value(scVersion));
}

// -- Tree assembly

void PackageManagerCore::createAutoTreeNames(QHash<QString, Component *> &components,
                                             const QMap<QString, QString> &treeNameComponents)
{
    Q_D(PackageManagerCore);
    if (treeNameComponents.isEmpty())
        return;

    const auto partCount = [](const QString &name) {
        return name.split(QLatin1Char('.'), Qt::SkipEmptyParts).size();
    };

    QHash<QString, Component *> renamed;
    QMutableHashIterator<QString, Component *> it(components);
    while (it.hasNext()) {
        it.next();
        Component *component = it.value();
        const QString name = component->name();
        if (component->treeName() != name)
            continue;

        QString ancestor;
        QString ancestorTreeName;
        qsizetype ancestorParts = -1;
        for (auto entry = treeNameComponents.cbegin(); entry != treeNameComponents.cend(); ++entry) {
            if (!name.startsWith(entry.key() + QLatin1Char('.')))
                continue;
            const Component *moved = components.value(entry.value());
            if (!moved || !moved->treeNameMoveChildren())
                continue;
            const qsizetype parts = partCount(entry.key());
            if (parts >= ancestorParts) {
                ancestorParts = parts;
                ancestor = entry.key();
                ancestorTreeName = entry.value();
            }
        }
        if (ancestor.isEmpty())
            continue;

        const QString autoTreeName = ancestorTreeName + name.mid(ancestor.size());
        if (!components.contains(autoTreeName) && !treeNameComponents.contains(autoTreeName)) {
            component->setValue(scAutoTreeName, autoTreeName);
            renamed.insert(autoTreeName, component);
            it.remove();
            continue;
        }

        qCritical() << "Cannot register component" << name << "with automatic tree name"
                    << autoTreeName << "! Component with identifier" << autoTreeName
                    << "already exists.";
        if (settings().allowUnstableComponents()) {
            qCDebug(lcInstallerInstallLog) << "Falling back to using the original indetifier:"
                                           << name;
            d->m_pendingUnstableComponents.insert(name,
                { Component::InvalidTreeName, treeNameConflictText() });
        } else {
            it.remove();
            delete component;
        }
    }
    components.insert(renamed);
}

bool PackageManagerCorePrivate::buildComponentTree(QHash<QString, Component *> &components,
                                                   bool loadScript)
{
    try {
        if (statusCanceledOrFailed())
            return false;

        // Each component hangs below its nearest existing ancestor.
        for (auto it = components.cbegin(); it != components.cend(); ++it) {
            Component *component = it.value();
            QString key = it.key();
            while (!component->parentComponent() && !key.isEmpty()) {
                // All but the last section, as QString::section() would give it.
                const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
                key = dot < 0 ? QString() : key.left(dot);
                if (Component *parent = components.value(key))
                    parent->appendComponent(component);
            }
        }
        for (Component *component : std::as_const(components)) {
            if (!component->parentComponent())
                m_core->appendRootComponent(component);
        }

        if (loadScript && !loadComponentScripts(components, false))
            return false;

        for (Component *component : std::as_const(components)) {
            if (component->isCheckable() && !component->isTristate()) {
                if ((component->isDefault() && isInstaller()) || component->isInstalled())
                    component->setCheckState(Qt::Checked);
            } else if (component->isVirtual() && component->isInstalled()) {
                component->setCheckState(Qt::Checked);
            }
        }

        std::sort(m_rootComponents.begin(), m_rootComponents.end(),
                  Component::SortingPriorityGreaterThan());

        // Every dependency must resolve with everything selected.
        storeCheckState();
        for (Component *component : std::as_const(components))
            component->setCheckState(Qt::Checked);
        clearInstallerCalculator();
        CalculatorBase *calculator = installerCalculator();
        if (!calculator->solve(components.values())) {
            setStatus(PackageManagerCore::Failure, calculator->error());
            MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                QStringLiteral("Error"), PackageManagerCore::tr("Unresolved dependencies"),
                calculator->error());
            return false;
        }
        restoreCheckState();

        if (LoggingHandler::instance().verboseLevel() == LoggingHandler::Detailed) {
            const QStringList warnings = ComponentChecker::checkComponents(components.values());
            for (const QString &warning : warnings)
                qCWarning(lcDeveloperBuild).noquote() << warning;
        }
        return true;
    } catch (const Error &error) {
        destroyUnowned(components, m_rootComponents);
        clearAllComponentLists();
        setStatus(PackageManagerCore::Failure, error.message());
        MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
            QStringLiteral("Error"), PackageManagerCore::tr("Error"), error.message());
        return false;
    }
}

void PackageManagerCorePrivate::clearAllComponentLists()
{
    // The core's alias copies point at the components destroyed below.
    clearComponentAliases();

    QList<Component *> components = m_rootComponents + m_deletedReplacedComponents;
    m_rootComponents.clear();
    m_rootDependencyReplacements.clear();
    m_deletedReplacedComponents.clear();
    m_componentsToReplaceAllMode.clear();
    m_foundEssentialUpdate = false;
    qDeleteAll(components);

    // What the run's clean-up empties too: the hashes and calculators that
    // point at the components just destroyed.
    m_autoDependencyComponentHash.clear();
    m_localDependencyComponentHash.clear();
    m_localVirtualComponents.clear();
    m_componentReplaces.clear();
    clearComponentByNameHash();
    clearInstallerCalculator();
    clearUninstallerCalculator();
}

void PackageManagerCore::leaveTreesToProcessExit()
{
    Q_D(PackageManagerCore);
    d->m_metadataJob.leaveCacheItemsToProcessExit();
    QList<Component *> owned = d->m_rootComponents + d->m_deletedReplacedComponents
        + d->m_updaterComponents + d->m_updaterComponentsDeps;
    for (const auto &pair : std::as_const(d->m_componentsToReplaceUpdaterMode))
        owned.append(pair.second);
    QList<Component *> all = owned;
    for (const Component *component : std::as_const(owned))
        all += component->descendantComponents();
    if (std::any_of(all.cbegin(), all.cend(),
                    [](const Component *component) { return !component->userInterfaces().isEmpty(); })) {
        return;
    }
    for (Component *component : std::as_const(all))
        component->deleteOwnedOperations();
    d->m_rootComponents.clear();
    d->m_deletedReplacedComponents.clear();
    d->m_updaterComponents.clear();
    d->m_updaterComponentsDeps.clear();
    d->m_componentsToReplaceUpdaterMode.clear();
    d->m_updateFinder = nullptr;
    d->m_updates = false;
    // The models hold no more than the tree: they are left as well.
    for (ComponentModel *model : { d->m_defaultModel, d->m_updaterModel }) {
        if (model)
            model->setParent(nullptr);
    }
    d->m_defaultModel = nullptr;
    d->m_updaterModel = nullptr;
}

void PackageManagerCorePrivate::storeCheckState()
{
    m_coreCheckedHash.clear();
    const QList<Component *> components = m_core->components(PackageManagerCore::AllNoReplacements);
    for (Component *component : components)
        m_coreCheckedHash.insert(component, component->checkState());
}

void PackageManagerCorePrivate::restoreCheckState()
{
    if (m_coreCheckedHash.isEmpty())
        return;
    for (auto it = m_coreCheckedHash.cbegin(); it != m_coreCheckedHash.cend(); ++it) {
        Component *component = it.key();
        component->setCheckState(it.value());
        if (component->isUnstable() && !component->isInstalled())
            component->setCheckState(Qt::Unchecked);
    }
    m_coreCheckedHash.clear();
}

void PackageManagerCore::restoreCheckState()
{
    d_func()->restoreCheckState();
}

void PackageManagerCorePrivate::commitPendingUnstableComponents()
{
    for (auto it = m_pendingUnstableComponents.cbegin(); it != m_pendingUnstableComponents.cend();
         ++it) {
        Component *component = m_core->componentByName(it.key());
        if (!component) {
            qCWarning(lcInstallerInstallLog)
                << "Failure while marking component unstable. No such component exists:"
                << it.key();
            continue;
        }
        component->setUnstable(Component::UnstableError(it.value().first), it.value().second);
    }
    m_pendingUnstableComponents.clear();
}

// -- Display versions

void PackageManagerCore::updateDisplayVersions(const QString &displayKey)
{
    QHash<QString, Component *> byName;
    const QList<Component *> all = components(All);
    byName.reserve(all.size());
    for (Component *component : all)
        byName.insert(component->name(), component);

    const QString inheritKey = QStringLiteral("inheritVersionFrom");
    // Most components inherit no version: theirs is read without a walk.
    const auto displayVersion = [&](const QString &name, const Component *component,
                                    const QString &versionKey) {
        if (component->value(inheritKey).isEmpty())
            return component->value(versionKey);
        QHash<QString, bool> visited;
        return findDisplayVersion(name, byName, versionKey, visited);
    };
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        Component *component = it.value();
        if (component->isInstalled()) {
            component->setValue(QStringLiteral("DisplayVersion"),
                                displayVersion(it.key(), component, scInstalledVersion));
        }
        const QString version = displayVersion(it.key(), component, scVersion);
        component->setValue(displayKey, version.isEmpty() ? tr("Invalid") : version);
    }
}

QString PackageManagerCore::findDisplayVersion(const QString &componentName,
                                               const QHash<QString, Component *> &components,
                                               const QString &versionKey,
                                               QHash<QString, bool> &visited)
{
    // Walked as a loop: a long inheritance chain must not exhaust the stack.
    QString name = componentName;
    while (true) {
        const Component *component = components.value(name);
        if (!component)
            return QString();
        const QString inheritFrom = component->value(QStringLiteral("inheritVersionFrom"));
        visited.insert(name, true);
        if (inheritFrom.isEmpty())
            return component->value(versionKey);
        if (visited.contains(inheritFrom))
            return QString();
        name = inheritFrom;
    }
}

// -- Component scripts

template<typename Components>
bool PackageManagerCorePrivate::loadComponentScripts(const Components &components,
                                                     bool loadPostScript)
{
    emit m_core->metaJobInfoMessage(
        QCoreApplication::translate("Tavlo::PackageManagerCorePrivate", "Loading component scripts..."));
    const qsizetype count = components.size();
    qsizetype i = 0;
    int shown = -1;
    for (Component *component : components) {
        if (statusCanceledOrFailed())
            return false;
        ++i;
        component->loadComponentScript(loadPostScript);
        const int progress = int(std::lround(double(i) / double(count) * 100.0));
        emit m_core->metaJobProgress(progress);
        // Events once a percent: a pass of the event loop per component
        // costs more than a component without a script.
        if (progress != shown) {
            shown = progress;
            QCoreApplication::processEvents();
        }
    }
    return true;
}

bool PackageManagerCore::loadComponentScripts(const QList<Component *> &components,
                                              bool loadPostScript)
{
    return d_func()->loadComponentScripts(components, loadPostScript);
}

bool PackageManagerCore::loadComponentScripts(const QHash<QString, Component *> &components,
                                              bool loadPostScript)
{
    return d_func()->loadComponentScripts(components, loadPostScript);
}

} // namespace Tavlo
