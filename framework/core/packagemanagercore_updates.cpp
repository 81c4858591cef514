// The update run, which keeps or undoes the stored operations and installs
// the selected components, the headless update commands and the package
// listings of list and search.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "calculatorbase.h"
#include "component.h"
#include "componentmodel.h"
#include "errors.h"
#include "globals.h"
#include "installationlock.h"
#include "licensereadahead.h"
#include "installationsnapshot.h"
#include "localpackagehub.h"
#include "update.h"
#include "loggingutils.h"
#include "packagemanagercoredata.h"
#include "progresscoordinator.h"
#include "updateoperation.h"
#include "utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStorageInfo>

#include <algorithm>
#include <memory>

using LumoUpdater::UpdateOperation;

namespace Tavlo {

namespace {

// "TRUE" and "True" count as true; "1", "yes" and an empty text do not.
bool isTrue(const QString &text)
{
    return text.toLower() == QLatin1String("true");
}

// Judges by the type of the file system that holds the running program. Types not named here,
// local ones among them, count as not being on the network.
bool runsFromNetworkLocation()
{
    const QStorageInfo storage(QCoreApplication::applicationFilePath());
    const QByteArray type = storage.fileSystemType();
    return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3"
        || type.startsWith("fuse.sshfs");
}

// Marks in the registry, on disk, each listed component whose stored
// operations are about to be undone, before any of its files go. A run
// killed from here on leaves it pending, never listed as whole; false when
// the registry cannot be written.
bool markPending(LumoUpdater::LocalPackageHub *hub, const QList<UpdateOperation *> &undoOperations)
{
    bool marked = false;
    for (const UpdateOperation *operation : undoOperations) {
        const QString name = operation->value(QLatin1String("component")).toString();
        // A component usually has many operations; the pending test marks it at the first one and
        // skips the rest. markPending() stands before the ||, since the other way round it would
        // no longer be called once marked is true.
        if (!name.isEmpty() && !hub->packageInfo(name).pending)
            marked = hub->markPending(name) || marked;
    }
    // When nothing was newly marked the registry on disk needs no change, and the result is true
    // without a write.
    return !marked || hub->writeToDisk();
}

// After a stopped run: the files its undo removed, and the stored operations
// as they were. The registry comes back last, so it lists the components
// whole again only once their files are back; without a snapshot they stay
// pending for the next update.
void putBackUndone(InstallationSnapshot *snapshot, const QString &registry,
                   const QList<UpdateOperation *> &storedBefore, QList<UpdateOperation *> *undone,
                   QList<UpdateOperation *> *stored, LumoUpdater::LocalPackageHub *hub)
{
    // Naming the registry file makes the restore treat it apart from the others. If the snapshot
    // was not taken or the restore fails, the stored list stays as the undo left it.
    if (snapshot->isTaken() && snapshot->restore({ QFileInfo(registry).fileName() })) {
        *stored = storedBefore;
        // Cleared without deleting: the list just put back holds these same operations, and
        // deleting them would leave it with dangling pointers.
        undone->clear();
        hub->refresh();
        qCDebug(lcInstallerInstallLog) << "The files of the installation are as before the run.";
        return;
    }
    // Here the operations are in no other list any more, so this is the place that frees them.
    qDeleteAll(*undone);
    undone->clear();
}

} // namespace

// Splits the stored operations into those to keep and those to undo, and returns the latter, last
// one first. With A1, B1, A2 stored and component A updated, it returns A2, A1 and leaves B1, A2,
// A1 as the stored list. The flag is only ever set to true, so the caller must initialize it.
QList<UpdateOperation *> PackageManagerCorePrivate::operationsToUndoForUpdate(bool *needsAdminRights)
{
    QList<UpdateOperation *> stored = m_performedOperationsOld;
    // The order matters because the undo list is its reverse: what depends on a component has to
    // go before that component does.
    if (m_core->value(QLatin1String("installedOperationAreSorted")) != QLatin1String("true"))
        stored = sortOperationsBasedOnComponentDependencies(stored);

    const QList<Component *> toInstall = m_core->orderedComponentsToInstall();
    const QList<Component *> resolved = installerCalculator()->resolvedComponents();
    QHash<QString, Component *> componentsByName;
    QList<UpdateOperation *> keep;
    QList<UpdateOperation *> undo;

    for (UpdateOperation *operation : std::as_const(stored)) {
        const QString name = operation->value(QLatin1String("component")).toString();
        Component *component = componentsByName.value(name);
        // Many operations share a component, so a component found is remembered by name and the
        // lookup is not repeated for the next operation.
        if (!component) {
            component = m_core->componentByName(PackageManagerCore::checkableName(name));
            if (component)
                componentsByName.insert(name, component);
        }

        // An operation is a candidate for the undo unless one of the cases below finds a reason to
        // keep it.
        bool toFinalTest = true;
        if (isUpdater()) {
            const auto replacement = m_componentsToReplaceUpdaterMode.constFind(name);
            const bool replaced = replacement != m_componentsToReplaceUpdaterMode.cend();
            // Untouched means known, without a requested update and not among the components to
            // install. Its operations stay, unless another component replaces it and that one is
            // part of this run.
            const bool untouched = component && !component->updateRequested()
                && !toInstall.contains(component);
            if (untouched && !replaced)
                toFinalTest = false;
            else if (replaced && !resolved.contains(replacement->first))
                toFinalTest = false;
        } else if (isPackageManager()) {
            // A component that is kept and not installed anew holds on to its operations.
            // Otherwise they stay only if the component has a replacement that is not selected.
            if (component && component->installAction() == ComponentModelHelper::KeepInstalled
                && !toInstall.contains(component)) {
                toFinalTest = false;
            } else {
                const auto replacement = m_componentsToReplaceAllMode.constFind(name);
                if (replacement != m_componentsToReplaceAllMode.cend()
                    && !replacement->first->isSelectedForInstallation()) {
                    toFinalTest = false;
                }
            }
        }

        // Operations marked uninstall-only, and those that name no component, are kept whatever
        // the tests above found.
        if (toFinalTest && !operation->value(QLatin1String("uninstall-only")).toBool()
            && !name.isEmpty()) {
            // Prepending reverses the order, so that files go before the directory that was
            // created for them.
            undo.prepend(operation);
            if (operation->value(QLatin1String("admin")).toBool())
                *needsAdminRights = true;
        } else {
            keep.append(operation);
        }
    }
    // The operations to undo are still in the stored list here. The run takes them out one at a
    // time as each is undone, so a stop in between leaves the remaining ones listed.
    m_performedOperationsOld = keep + undo;
    return undo;
}

// Runs an update or a change of the selection from start to end: download, snapshot, undo,
// install, then the maintenance tool. Before the commit, an Error rolls back what was installed
// and puts back what was undone. True means that the record was written.
bool PackageManagerCorePrivate::runPackageUpdater()
{
    if (m_completeUninstall)
        return runUninstaller();

    bool adminRightsGained = false;
    ProgressCoordinator *progress = ProgressCoordinator::instance();
    // What a stop puts back: the stored operations as they were, and through
    // the snapshot the files that their undo removed.
    const QList<UpdateOperation *> storedBefore = m_performedOperationsOld;
    // Holds the operations already undone until the run's outcome is known. After a success they
    // are deleted; after a stop they either return to the stored list or are deleted there.
    QList<UpdateOperation *> undone;
    // Given back after the snapshot is gone, which another run would take
    // for a killed run's.
    InstallationLock::RunHold hold;
    // Locals are destroyed in reverse order, so the snapshot goes before the hold above it. Keep
    // the two declarations in this order.
    InstallationSnapshot snapshot(targetDir());
    m_runCommitted = false;
    try {
        // Thrown inside the try block, so that a run stopped this early still reports its failure
        // and emits installationFinished.
        if (canceledBeforeStart())
            throw Error(tr("Installation canceled by user"));
        if (!hold.take())
            throw Error(hold.errorString());
        setStatus(PackageManagerCore::Running);
        emit installationStarted();
        progress->addReservePercentagePoints(1);

        // These rights are held for the whole run and dropped on both ways out. Rights needed by a
        // single operation are gained separately around that operation.
        if (!directoryWritable(targetDir()))
            adminRightsGained = m_core->gainAdminRights();

        const QList<Component *> components = m_core->orderedComponentsToInstall();
        if (LoggingHandler::instance().isVerbose())
            qCDebug(lcInstallerInstallLog) << "Install size:" << components.size() << "components";
        callBeginInstallation(components);
        stopProcessesForUpdates(components);

        // Refused before anything is downloaded or undone, while the installation is still
        // untouched.
        if (m_dependsOnLocalInstallerBinary && runsFromNetworkLocation())
            throw Error(tr("It is not possible to run that operation from a network location"));

        bool needsAdminRights = false;
        if (!adminRightsGained) {
            for (const Component *component : components) {
                // Any value other than "false" asks for admin rights; a component without the
                // value does not.
                if (component->value(QLatin1String("RequiresAdminRights"), QLatin1String("false"))
                    != QLatin1String("false")) {
                    needsAdminRights = true;
                    break;
                }
            }
        }

        // The registry entries are copied before the pending marks and the undo change them.
        // Components that are not installed yet have no entry here.
        m_packagesBeingReplaced.clear();
        for (const Component *component : components) {
            const QString name = component->name();
            if (m_localPackageHub->packageNames().contains(name))
                m_packagesBeingReplaced.insert(name, m_localPackageHub->packageInfo(name));
        }

        const QList<UpdateOperation *> undoOperations = operationsToUndoForUpdate(&needsAdminRights);
        // The rights are asked for up front and given back at once, so that the user meets the
        // question before the long work begins. The operations that need them gain them again when
        // they run.
        if (needsAdminRights && !m_core->hasAdminRights()) {
            m_core->gainAdminRights();
            m_core->dropAdminRights();
        }

        // With something to undo the parts are 0.4 for the download, 0.2 for the undo and 0.4 for
        // the installation. With nothing to undo the installation gets 0.6, so the sum stays 1.
        const double downloadPart = 0.4;
        const double undoPart = undoOperations.isEmpty() ? 0.0 : 0.2;
        const double installPart = 1.0 - downloadPart - undoPart;

        progress->emitLabelAndDetailTextChanged(tr("Preparing the installation..."));
        // Downloading comes before the snapshot, the marks and the undo: if it fails, no installed
        // file has been removed yet.
        m_core->downloadNeededArchives(downloadPart);

        // The snapshot holds the installation as it was, the registry before
        // the marks: a run killed from here on is undone by the next run.
        if (!snapshot.take()) {
            qCDebug(lcInstallerInstallLog).noquote()
                << "A stopped run cannot put back the files of the components it changes.";
        }
        if (!undoOperations.isEmpty()) {
            if (!markPending(m_localPackageHub.get(), undoOperations)) {
                throw Error(tr("Cannot write the list of installed components to %1.")
                                .arg(QDir::toNativeSeparators(m_localPackageHub->fileName())));
            }
            progress->emitLabelAndDetailTextChanged(tr("Removing deselected components..."));
            // The count can be 0 even though there are operations, hence the test before the
            // division. For 50 counted operations each gets 0.2 / 50 = 0.004.
            const int undoProgress = countProgressOperations(undoOperations);
            // Each undone operation leaves the stored list, so a stop halfway
            // never leaves a dangling entry; it is kept until the run ends.
            runUndoOperations(undoOperations, undoProgress > 0 ? undoPart / undoProgress : 0.0, false,
                              [this, &undone](UpdateOperation *operation) {
                // The operation moves from the stored list to the undone one, so it is always in
                // just one of them and is not deleted twice.
                m_performedOperationsOld.removeOne(operation);
                undone.append(operation);
            });
        }

        const int installProgress = countProgressOperations(components);
        unpackAndInstallComponents(components, installProgress > 0 ? installPart / installProgress
                                                                   : 0.0);

        // A cancel still waiting in the event queue is taken while the run
        // can still go back; past this point the snapshot goes and the run
        // only finishes, its maintenance tool included.
        QCoreApplication::processEvents();
        if (statusCanceledOrFailed())
            throw Error(tr("Installation canceled by user"));
        // From here on the run is no longer undone for a cancel; the new operations are about to
        // join the stored ones.
        m_runCommitted = true;

        emit m_core->titleMessageChanged(tr("Creating Maintenance Tool"));
        m_performedOperationsOld.append(m_performedOperationsCurrentSession);
        // The operations now belong to the stored list. Left in the session list as well, they
        // would have two owners, and a roll-back would undo them.
        m_performedOperationsCurrentSession.clear();
        m_needToWriteMaintenanceTool = true;
        // The record is written while this run holds the lock: a later run
        // of this process, after Restart, starts from it and does not take
        // the change for another run's; other programs read it at once.
        progress->emitLabelAndDetailTextChanged(QLatin1Char('\n') + tr("Writing the installation's record."));
        m_core->writeMaintenanceTool();
        // A failed write of the maintenance tool shows in the status, not as an exception. It
        // changes the status and result below but does not bring the old files back.
        const bool recorded = m_status != PackageManagerCore::Failure;

        // Dropped only after the record is written, and together with the undone operations:
        // neither is needed once there is no way back.
        snapshot.discard();
        qDeleteAll(undone);
        // Rounding and skipped steps may leave the progress short of the end. At 93 percent this
        // adds the missing 7 points.
        progress->addManualPercentagePoints(100 - progress->progressInPercentage());
        progress->emitLabelAndDetailTextChanged(QLatin1Char('\n') + tr("Update finished!"));

        if (adminRightsGained)
            m_core->dropAdminRights();
        // Without a written record the status stays Failure instead of being overwritten by a
        // success.
        if (recorded) {
            setStatus(m_foundEssentialUpdate ? PackageManagerCore::EssentialUpdated
                                             : PackageManagerCore::Success);
        }
        emit installationFinished();
        return recorded;
    } catch (const Error &error) {
        // reportRunFailure() stands first in the condition so that it runs whatever the log level;
        // only the line below depends on verbose logging.
        if (reportRunFailure(error) && LoggingHandler::instance().isVerbose()) {
            qCDebug(lcInstallerInstallLog) << "ROLLING BACK operations="
                                           << m_performedOperationsCurrentSession.size();
        }
        // The new files have to go before the old ones come back. The other way round, the
        // roll-back could remove files that were just restored.
        m_core->rollBackInstallation();
        // Also right for a run stopped before its snapshot: nothing is restored then, the undone
        // list is empty and the stored operations were not touched.
        putBackUndone(&snapshot, componentsXmlPath(), storedBefore, &undone, &m_performedOperationsOld,
                      m_localPackageHub.get());
        progress->emitLabelAndDetailTextChanged(QLatin1Char('\n') + tr("Update aborted!"));
        if (adminRightsGained)
            m_core->dropAdminRights();
        emit installationFinished();
        return false;
    }
}

// Sorts the remote packages into updates and mere dependencies, adds the installed packages no
// repository offers, and sets the check states. False means a cancel or a script that failed to
// load; finding no update is a success with an empty list.
bool PackageManagerCore::fetchUpdaterPackages(const QList<LumoUpdater::Update *> &remotes,
                                              const QMap<QString, LumoUpdater::LocalPackage> &installed)
{
    Q_D(PackageManagerCore);
    emit startUpdaterComponentsReset();
    // Deletes the components of the previous fetch, so pointers to them must not be used after
    // this call.
    d->clearUpdaterComponentLists();
    setFoundEssentialUpdate(false);

    QHash<QString, Component *> updates;
    Data data;
    data.componentHash = &updates;
    data.installedMap = &installed;
    QStringList replacedNames;
    // Starts as all installed packages and loses those a repository offers. What is left gets a
    // component made from the local data further down.
    QMap<QString, LumoUpdater::LocalPackage> unmatched = installed;
    // The licence texts are read on threads of their own while the tree is built.
    std::unique_ptr<LicenseReadAhead> readAhead;
    if (!isPackageViewer())
        readAhead = std::make_unique<LicenseReadAhead>(remotes);

    for (LumoUpdater::Update *update : remotes) {
        if (d->statusCanceledOrFailed())
            return false;
        auto component = std::make_unique<Component>(this);
        data.package = update;
        component->loadDataFromPackage(*update);
        if (!updateComponentData(data, component.get()))
            continue;
        const QString name = update->data(QStringLiteral("Name")).toString();
        // Each component starts out as a dependency, owned by this list. If it passes all tests
        // below, it is taken off the end again and becomes an update, so nothing else may be
        // appended in between.
        d->m_updaterComponentsDeps.append(component.release());
        unmatched.remove(name);

        // An update must concern this installation: the package is installed, replaces one that
        // is, or is essential. A package that merely exists remotely stays a dependency.
        bool relevant = installed.contains(name);
        const QStringList replaces =
            splitCommaList(update->data(QStringLiteral("Replaces")).toString());
        for (const QString &replaced : replaces) {
            if (installed.contains(replaced)) {
                replacedNames.append(replaced);
                relevant = true;
            }
        }
        if (!relevant) {
            // A missing value counts as "false", an empty one does not.
            const QVariant essential = update->data(QStringLiteral("Essential"));
            relevant = essential.isValid() && essential.toString().toLower() != QLatin1String("false");
        }
        if (!relevant)
            continue;

        // A component a killed run was changing is installed again, whatever
        // its version: that finishes what the run began.
        const LumoUpdater::LocalPackage local = installed.value(name);
        if (!local.pending) {
            if (!d->packageNeedsUpdate(local, update))
                continue;
            const QDate released = update->data(QStringLiteral("ReleaseDate")).toDate();
            // A release on the day of the last update still passes; an earlier one, or one without
            // a date, does not. Without a valid last update date the release date is not looked
            // at.
            if (local.lastUpdateDate.isValid() && (!released.isValid() || released < local.lastUpdateDate)) {
                // Told, for a vendor who raised the version and not the date.
                qCInfo(lcInstallerInstallLog).noquote()
                    << tr("Version %1 of %2 is not offered as an update: its release date (%3) is "
                          "earlier than the installed version's last update (%4).")
                           .arg(update->data(QStringLiteral("Version")).toString(), name,
                                released.isValid() ? released.toString(Qt::ISODate) : tr("none"),
                                local.lastUpdateDate.toString(Qt::ISODate));
                continue;
            }
        }

        if (isTrue(update->data(QStringLiteral("Essential")).toString())
            || isTrue(update->data(QStringLiteral("ForcedUpdate")).toString())) {
            setFoundEssentialUpdate(true);
        }
        // If two packages carry the same name, the later one wins and the earlier component is
        // deleted. For a new name take() gives a null pointer, which delete accepts.
        delete updates.take(name);
        updates.insert(name, d->m_updaterComponentsDeps.takeLast());
    }

    // Installed packages that no repository offers still need a component, so that the others can
    // depend on them and their state can be shown.
    for (const LumoUpdater::LocalPackage &package : std::as_const(unmatched)) {
        auto *component = new Component(this);
        component->loadDataFromPackage(package);
        d->m_updaterComponentsDeps.append(component);
    }

    QHash<QString, Component *> replacements;
    for (const LumoUpdater::LocalPackage &package : installed) {
        if (package.isVirtual && package.autoDependencies.isEmpty()
            && !d->m_localVirtualComponents.contains(package.name)) {
            d->m_localVirtualComponents.append(package.name);
        }
        if (replacedNames.contains(package.name)) {
            auto *component = new Component(this);
            component->loadDataFromPackage(package);
            delete replacements.take(package.name);
            replacements.insert(package.name, component);
            // A package that is being replaced is not updated as well: its update is dropped in
            // favour of the component that replaces it.
            delete updates.take(package.name);
        }
    }
    // Both hashes now hold the same update components. The replacements need them to find the new
    // component for a replaced name.
    for (auto it = updates.cbegin(); it != updates.cend(); ++it) {
        delete replacements.take(it.key());
        replacements.insert(it.key(), it.value());
    }
    storeReplacedComponents(replacements, data);

    // The dependencies collected so far are of no use without an update, so they are deleted too.
    // The signal is still emitted, as the reset announced at the start has to be closed.
    if (updates.isEmpty()) {
        d->clearUpdaterComponentLists();
        emit finishUpdaterComponentsReset(d->m_updaterComponents);
        return true;
    }

    for (Component *component : std::as_const(updates))
        appendUpdaterComponent(component);
    // Marks found while the lists were built belong to these components.
    d->commitPendingUnstableComponents();

    if (!loadComponentScripts(updates, false))
        return false;
    // The check state is set after the scripts were loaded, because loading can mark a component
    // unstable, and an unstable one must not be preselected.
    for (Component *component : std::as_const(updates)) {
        if (d->statusCanceledOrFailed())
            return false;
        if (!component->isUnstable())
            component->setCheckState(Qt::Checked);
    }
    if (!loadComponentScripts(d->m_updaterComponentsDeps, false))
        return false;
    // Installed dependencies are checked to show what is there. Ones that are not installed stay
    // as they are until something needs them.
    for (Component *component : std::as_const(d->m_updaterComponentsDeps)) {
        if (d->statusCanceledOrFailed())
            return false;
        if (component->isInstalled() && !component->isUnstable())
            component->setCheckState(Qt::Checked);
    }

    // While an essential or forced update is waiting, it is installed alone. Those components stay
    // checked from above and cannot be deselected; the others are unchecked and disabled for this
    // run.
    if (foundEssentialUpdate()) {
        for (Component *component : std::as_const(updates)) {
            if (d->statusCanceledOrFailed())
                return false;
            component->setCheckable(false);
            component->setSelectable(false);
            if (isTrue(component->value(QLatin1String("Essential"), QLatin1String("false")))
                || isTrue(component->value(QLatin1String("ForcedUpdate"), QLatin1String("false")))) {
                component->setEnabled(true);
            } else {
                component->setEnabled(false);
                component->setCheckState(Qt::Unchecked);
            }
        }
    }

    // Sorted last, after the component values that scripts may change are settled, and before the
    // list is handed out.
    std::sort(d->m_updaterComponents.begin(), d->m_updaterComponents.end(),
              Component::SortingPriorityGreaterThan());
    emit finishUpdaterComponentsReset(d->m_updaterComponents);
    return true;
}

// Frees the components of the updater lists. The same component can be in several lists, so the
// pointers are gathered in a set first and each is deleted once.
void PackageManagerCorePrivate::clearUpdaterComponentLists()
{
    QSet<Component *> owned(m_updaterComponents.cbegin(), m_updaterComponents.cend());
    owned.unite(QSet<Component *>(m_updaterComponentsDeps.cbegin(), m_updaterComponentsDeps.cend()));
    // Only the second component of a pair is gathered here. The set also keeps the doubled one
    // that is warned about from being deleted twice.
    for (const auto &pair : std::as_const(m_componentsToReplaceUpdaterMode)) {
        if (owned.contains(pair.second)) {
            qCWarning(lcDeveloperBuild) << "a replacement was already in the list - is that correct?";
        }
        owned.insert(pair.second);
    }

    // The lists and the name lookup are emptied before the components are deleted, so that code
    // running during their destruction finds no pointer to a deleted one.
    m_updaterComponents.clear();
    m_updaterComponentsDeps.clear();
    m_updaterDependencyReplacements.clear();
    m_componentsToReplaceUpdaterMode.clear();
    clearComponentByNameHash();
    m_foundEssentialUpdate = false;

    qDeleteAll(owned);
    cleanUpComponentEnvironment();
}

// Tells a real failure, whose error is already reported, from a fetch that returned false for
// another reason.
bool PackageManagerCorePrivate::fetchFailed() const
{
    return m_core->status() == PackageManagerCore::Failure;
}

// Lists the updates without installing them. The status is returned unchanged when there are none,
// so an empty result is not a failure.
PackageManagerCore::Status PackageManagerCore::searchAvailableUpdates()
{
    Q_D(PackageManagerCore);
    setUpdater();
    d->enableAllCategories();
    if (!fetchRemotePackagesTree()) {
        // A failure's error was logged when it was set.
        if (!d->fetchFailed())
            qCWarning(lcInstallerInstallLog).noquote() << error();
        return status();
    }

    // Only the root components are asked for, not their children.
    const QList<Component *> updates = components(ComponentTypes(Root));
    if (updates.isEmpty()) {
        qCWarning(lcInstallerInstallLog) << "There are currently no updates available.";
        return status();
    }
    LoggingHandler::instance().printUpdateInformation(updates);
    return status();
}

// Updates the named components, or all that have an update if no names are given. Waiting
// essential updates go first and end the command, whatever names were asked for.
PackageManagerCore::Status PackageManagerCore::updateComponentsSilently(const QStringList &names)
{
    Q_D(PackageManagerCore);
    setUpdater();
    ComponentModel *model = updaterComponentModel();

    // A fetch that failed or was canceled says so itself: whether updates
    // are available is not known then.
    if (names.isEmpty()) {
        d->enableAllCategories();
        // A fetch can return false without having failed or been canceled. The command goes on
        // then, and the test for an empty list below reports that there are no updates.
        if (!fetchRemotePackagesTree() && (d->fetchFailed() || status() == Canceled))
            return status();
    } else {
        bool fallback = false;
        if (!fetchPackagesWithFallbackRepositories(names, fallback)) {
            // The failure text below is for a selection that has no match; a failed or canceled
            // fetch returns before it, with its own status.
            if (d->fetchFailed() || status() == Canceled)
                return status();
            d->logCommandFailure(QStringLiteral("No components available for update with the current selection."));
            d->setStatus(Canceled);
            return status();
        }
    }

    const QList<Component *> toUpdate = componentsMarkedForInstallation();
    if (toUpdate.isEmpty()) {
        d->logCommandFailure(QStringLiteral("No updates available."));
        setCanceled();
        return status();
    }

    // One essential or forced component is enough to take the separate path below.
    const bool essential = std::any_of(toUpdate.cbegin(), toUpdate.cend(), [](Component *component) {
        return isTrue(component->value(QLatin1String("Essential"), QLatin1String("false")))
            || component->isForcedUpdate();
    });
    if (essential) {
        // The reason the command ends with its own code.
        if (d->calculateComponentsAndRun()) {
            d->logCommandFailure(QStringLiteral("Essential components updated successfully. Please "
                                                "restart maintenancetool to update other components."));
        }
        return status();
    }

    QList<Component *> chosen;
    for (Component *component : toUpdate) {
        const QModelIndex index = model ? model->indexFromComponentName(component->treeName())
                                        : QModelIndex();
        if (names.isEmpty()) {
            if (model)
                model->setData(index, Qt::Checked, Qt::CheckStateRole);
            continue;
        }
        // The inner loop unchecks a component for each name that differs. With names A and B,
        // component A is chosen at the first name and unchecked at the second, so its state after
        // this loop is not final.
        for (const QString &name : names) {
            if (component->name() == name)
                chosen.append(component);
            else if (model)
                model->setData(index, Qt::Unchecked, Qt::CheckStateRole);
        }
    }
    if (!names.isEmpty() && chosen.isEmpty()) {
        d->logCommandFailure(QStringLiteral("No updates available for selected components."));
        return Canceled;
    }
    // Checks the chosen components again, which undoes the unchecking above. It has to run after
    // that loop, not inside it.
    for (Component *component : std::as_const(chosen)) {
        if (model) {
            model->setData(model->indexFromComponentName(component->treeName()), Qt::Checked,
                           Qt::CheckStateRole);
        }
    }
    if (d->calculateComponentsAndRun())
        qCDebug(lcInstallerInstallLog) << "Components updated successfully.";
    return status();
}

// Prints the remote packages whose name matches the expression and whose values match all filters.
// False stands for no match as well as for package data that could not be loaded.
bool PackageManagerCore::listAvailablePackages(const QString &regexp,
                                               const QHash<QString, QString> &filters)
{
    Q_D(PackageManagerCore);
    setPackageViewer();
    d->enableAllCategories();
    qCDebug(lcInstallerInstallLog) << "Searching packages with regular expression:" << regexp;

    ComponentModel *model = defaultComponentModel();
    QList<LumoUpdater::Update *> packages;
    // Package data fetched earlier in this process is used again instead of being downloaded a
    // second time.
    if (d->m_updates && d->m_updateFinder) {
        packages = d->remotePackages();
    } else {
        if (d->fetchMetaInformationFromRepositories(PlainRepositories)
            && d->addUpdateResourcesFromRepositories(false)) {
            packages = d->remotePackages();
        }
        // The list is also empty when one of the two steps above failed, so this test covers them
        // too.
        if (packages.isEmpty() || !fetchAllPackages(packages, {})) {
            if (!d->fetchFailed())
                qCWarning(lcInstallerInstallLog) << "There was a problem with loading the package data.";
            return false;
        }
    }

    // The match is not anchored and ignores case: "core" finds a package named "org.Core.tools".
    const QRegularExpression expression(regexp, QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<QString, QRegularExpression>> elementFilters;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        elementFilters.append({ it.key(),
                                QRegularExpression(it.value(), QRegularExpression::CaseInsensitiveOption) });
    }
    QList<LumoUpdater::Update *> matches;
    for (LumoUpdater::Update *package : std::as_const(packages)) {
        // Of thousands of packages a search names few: the others are left
        // before their component and model row are looked up. An invalid
        // expression warns at each match, so it is matched where it always was.
        const QString name = package->data(QStringLiteral("Name")).toString();
        if (expression.isValid() && !expression.match(name).hasMatch())
            continue;
        Component *component = componentByName(name);
        // Packages without a component or without a row in the model are not listed.
        if (!component || !model || !model->indexOf(component).isValid())
            continue;
        if (!expression.isValid() && !expression.match(name).hasMatch())
            continue;
        const bool passes = std::all_of(elementFilters.cbegin(), elementFilters.cend(),
            [component](const std::pair<QString, QRegularExpression> &filter) {
                // A component that lacks the value fails the filter, even if the pattern would
                // accept an empty text. With no filters at all, every package reaching this test
                // passes.
                const QString value = component->value(filter.first);
                return !value.isEmpty() && filter.second.match(value).hasMatch();
            });
        if (passes)
            matches.append(package);
    }
    if (matches.isEmpty()) {
        qCDebug(lcInstallerInstallLog) << "No matching packages found.";
        return false;
    }
    // The finder keeps its packages in a hash; the listing follows the names,
    // as the list of installed packages does, so that runs agree.
    std::sort(matches.begin(), matches.end(), [](LumoUpdater::Update *a, LumoUpdater::Update *b) {
        // The comparison is by character code and case-sensitive, so "Zeta" comes before "alpha".
        return a->data(QStringLiteral("Name")).toString() < b->data(QStringLiteral("Name")).toString();
    });
    LoggingHandler::instance().printPackageInformation(matches, d->localInstalledPackages());
    return true;
}

// Prints the installed packages whose name matches. Unlike the search in the repositories, an
// empty result still returns true; false is left for a registry that cannot be read.
bool PackageManagerCore::listInstalledPackages(const QString &regexp)
{
    Q_D(PackageManagerCore);
    setPackageViewer();
    QMap<QString, LumoUpdater::LocalPackage> installed = d->localInstalledPackages();
    // An empty list would say that nothing is installed; a registry that
    // is not there says so, one that does not read fails, with its words.
    const int error = d->m_localPackageHub->error();
    if (error != LumoUpdater::LocalPackageHub::NoError && error != LumoUpdater::LocalPackageHub::NotRead) {
        d->m_commandFailures.append(d->m_localPackageHub->errorString());
        return false;
    }
    // A killed run's snapshot holds the registry it is restored to: the
    // components that differ from it are part-changed, the ones it was
    // removing among them.
    const QString registry = d->componentsXmlPath();
    // Used only to find the saved registry's path; no snapshot is taken here.
    const InstallationSnapshot snapshot(QFileInfo(registry).absolutePath());
    const QString saved = snapshot.savedPath(QFileInfo(registry).fileName());
    if (InstallationSnapshot::isLeftIn(QFileInfo(registry).absolutePath()) && QFileInfo::exists(saved)) {
        // A second hub reads the saved registry, so the hub of the installation keeps its own file
        // and entries.
        LumoUpdater::LocalPackageHub before;
        before.setFileName(saved);
        for (const LumoUpdater::LocalPackage &package : before.packageInfos()) {
            // Missing now, another version or another update date: each shows that the killed run
            // had reached this package. If the saved registry has 1.0 and the current one 1.1, the
            // package is listed as 1.0 and pending.
            const auto it = installed.constFind(package.name);
            if (it == installed.cend() || it->version != package.version
                || it->lastUpdateDate != package.lastUpdateDate) {
                // Changes the local copy for the listing alone; neither registry is written.
                installed[package.name] = package;
                installed[package.name].pending = true;
            }
        }
    }
    if (!regexp.isEmpty())
        qCDebug(lcInstallerInstallLog) << "Searching packages with regular expression:" << regexp;

    const QRegularExpression expression(regexp, QRegularExpression::CaseInsensitiveOption);
    QList<LumoUpdater::LocalPackage> kept;
    for (const LumoUpdater::LocalPackage &package : installed) {
        // An invalid expression matches nothing, so the listing is empty then.
        if (expression.match(package.name).hasMatch())
            kept.append(package);
    }
    LoggingHandler::instance().printLocalPackageInformation(kept);
    return true;
}

} // namespace Tavlo
