// Unpacking and installing the operations of the components of a run: the
// archive extractions of all components in parallel first, then every other
// operation component by component, each component registered as installed.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "component.h"
#include "concurrentoperationrunner.h"
#include "decoderconcurrency.h"
#include "errors.h"
#include "globals.h"
#include "localpackagehub.h"
#include "messageboxhandler.h"
#include "placementclaims.h"
#include "progresscoordinator.h"
#include "updateoperation.h"
#include "updateoperationfactory.h"

#include <QtCore/QDirIterator>
#include <QtCore/QMetaMethod>
#include <QtCore/QScopeGuard>

#include <algorithm>

using LumoUpdater::UpdateOperation;

namespace Tavlo {

namespace {

// Key under which an operation keeps the name of the component it belongs to. The update run reads
// the same key to decide which stored operations to undo, so an operation without it is kept
// there.
const QLatin1String scComponent("component");
const QLatin1String scAdmin("admin");

QString operationSummary(const UpdateOperation *operation)
{
    return QStringLiteral("Operation \"%1\" with arguments \"%2\" failed: %3")
        .arg(operation->name(), operation->arguments().join(QLatin1String("; ")),
             operation->errorString());
}

QString canceledText()
{
    return QCoreApplication::translate("Tavlo::PackageManagerCorePrivate",
                                       "Installation canceled by user");
}

} // namespace

// Lets a running operation have a method invoked on this object's side. Operations need not be
// QObjects, and a QObject operation need not have the signal; both cases are left unconnected
// without a warning.
void PackageManagerCorePrivate::connectOperationCallMethodRequest(UpdateOperation *operation)
{
    QObject *object = dynamic_cast<QObject *>(operation);
    if (!object)
        return;
    // indexOfSignal() compares normalized signatures, so the text is normalized before the lookup.
    const QByteArray signature = QMetaObject::normalizedSignature("requestBlockingExecution(QString)");
    if (object->metaObject()->indexOfSignal(signature.constData()) < 0)
        return;
    // The emitting thread sleeps until the slot has returned. The signal must therefore come from
    // another thread than the one this object lives in, or the two wait for each other for ever.
    connect(object, SIGNAL(requestBlockingExecution(QString)), this,
            SLOT(handleMethodInvocationRequest(QString)), Qt::BlockingQueuedConnection);
}

int PackageManagerCorePrivate::countProgressOperations(const QList<Component *> &components)
{
    int count = 0;
    for (const Component *component : components)
        count += countProgressOperations(component->operations(UpdateOperation::All));
    return count;
}

// The share is the progress part of a single operation. Unpacking reports failure by throwing, so
// no component is installed or registered after a failed extraction.
void PackageManagerCorePrivate::unpackAndInstallComponents(const QList<Component *> &components,
                                                           double share)
{
    unpackComponents(components, share);
    installComponents(components, share);
}

void PackageManagerCorePrivate::installComponents(const QList<Component *> &components,
                                                  double share)
{
    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    const int count = int(components.size());
    int installed = 0;
    // The registry is written after every component: through a journal
    // each write costs what it adds, not the whole registry, and the journal
    // is folded in at the end (or on the way out of a failed run).
    m_localPackageHub->setJournaled(true);
    // The guard also runs when installComponent() throws, so the journal mode ends on both ways
    // out.
    const auto journal = qScopeGuard([this] { m_localPackageHub->setJournaled(false); });
    for (Component *component : components) {
        installComponent(component, share);
        ++installed;
        coordinator->emitAdditionalProgressStatus(tr("%1 of %2 components installed.")
                                                      .arg(installed).arg(count));
    }
    coordinator->emitAdditionalProgressStatus(tr("All components installed."));
}

// Settles an operation that has just failed. True means the run goes on, after a successful retry
// or an Ignore; false comes solely from the Canceled check at the head of the loop. The operation
// is put on the performed list here where that is due, so callers must not append it again.
bool PackageManagerCorePrivate::askOperationFailure(UpdateOperation *operation,
                                                    const QString &componentName)
{
    // Counts the retries made, not the questions asked. With a limit of 2, the first two Retry
    // answers run the operation again; the third finds retries == 2 and is turned into Cancel.
    int retries = 0;
    for (;;) {
        if (m_status == PackageManagerCore::Canceled) {
            // An operation that failed with InvalidArguments or a lower code is left off the
            // performed list, so the roll-back does not try to undo it. A higher code may mean
            // that part of the work was done.
            if (operation->error() > UpdateOperation::InvalidArguments)
                m_performedOperationsCurrentSession.append(operation);
            return false;
        }
        qCDebug(lcInstallerInstallLog).noquote() << operationSummary(operation);

        QMessageBox::StandardButton button = MessageBoxHandler::warning(
            MessageBoxHandler::currentBestSuitParent(),
            QLatin1String("installationErrorWithCancel"), tr("Installer Error"),
            tr("Error during installation process (%1):\n%2")
                .arg(componentName, operation->errorString()),
            QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Cancel,
            QMessageBox::Cancel);
        // An automatic answer of Retry would otherwise ask for ever.
        if (button == QMessageBox::Retry && retries == m_maxOperationRetries) {
            qCWarning(lcInstallerInstallLog).noquote()
                << QString::fromLatin1("Operation \"%1\" still fails after %2 retries; the "
                                       "installation is canceled.")
                       .arg(operation->name()).arg(m_maxOperationRetries);
            button = QMessageBox::Cancel;
        }

        // A new if chain, not an else of the check above, so that a Retry changed to Cancel is
        // handled as Cancel in the same turn.
        if (button == QMessageBox::Retry) {
            ++retries;
            // Only Perform is repeated; the backup made before the first attempt stands. On
            // another failure the loop logs and shows the operation's new error text.
            if (performOperationThreaded(operation, Perform)) {
                m_performedOperationsCurrentSession.append(operation);
                return true;
            }
        } else if (button == QMessageBox::Ignore) {
            if (operation->error() > UpdateOperation::InvalidArguments)
                m_performedOperationsCurrentSession.append(operation);
            return true;
        } else if (button == QMessageBox::Cancel) {
            // There is no return here: the next turn of the loop finds the status Canceled,
            // records the operation if needed and returns false.
            m_core->interrupt();
            // The run ends as canceled; its last line names this error.
            m_interruptionCause = tr("Error during installation process (%1): %2")
                          .arg(componentName, operation->errorString());
        }
    }
}

// Runs all extractions in two passes of the same runner, first Backup, then Perform. Throws Error
// on a cancel seen before the extractions start, or when a failed extraction is not settled by a
// retry or an Ignore.
void PackageManagerCorePrivate::unpackComponents(const QList<Component *> &components,
                                                 double share)
{
    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    coordinator->emitLabelAndDetailTextChanged(QLatin1Char('\n')
                                               + tr("Preparing to unpack components..."));
    // No component's entry clears away what another one's extraction placed.
    const PlacementClaims::Run placements;
    bool adminRightsGained = false;
    quint64 totalSize = 0;

    QList<UpdateOperation *> unpackOperations;
    for (Component *component : components) {
        const QList<UpdateOperation *> operations = component->operations(UpdateOperation::Unpack);
        // Asked after operations(), as it tells how their creation went. The cancel takes effect
        // at the next status check: in the loop below, or after the backups if no operation is
        // left to visit.
        if (!component->operationsCreatedSuccessfully())
            m_core->setCanceled();
        for (UpdateOperation *operation : operations) {
            if (statusCanceledOrFailed())
                throw Error(canceledText());
            unpackOperations.append(operation);
            totalSize += operation->sizeHint();
            if (!m_core->hasAdminRights() && operation->value(scAdmin).toBool())
                adminRightsGained = m_core->gainAdminRights();
        }
    }

    // The extractions together get as much progress as their number is worth, split by size. Four
    // operations with a share of 0.01 have 0.04; one holding 30 of 100 bytes gets 0.012 of it.
    const double unpackShare = double(unpackOperations.size()) * share;
    for (UpdateOperation *operation : std::as_const(unpackOperations)) {
        // Sizes of 0 everywhere still give every operation its part.
        const double part = totalSize > 0
            ? double(operation->sizeHint()) / double(totalSize) * unpackShare
            : share;
        connectOperationToInstaller(operation, part);
        connectOperationCallMethodRequest(operation);
    }

    // Sets the number of threads from the archives to be decoded. It is declared before the runner
    // because a handler of the runner keeps a reference to it.
    DecoderConcurrency decoders(PackageManagerCore::maxConcurrentOperations());
    for (UpdateOperation *operation : std::as_const(unpackOperations)) {
        // The argument check comes before constFirst(), which must not be called on an empty list.
        if (operation->name() == QLatin1String("Extract") && !operation->arguments().isEmpty())
            decoders.addArchive(operation->arguments().constFirst());
    }
    // The runner is given the address of the list, not a list of its own. The list must outlive
    // it, and the sorting between the two passes works on that same list.
    ConcurrentOperationRunner runner(&unpackOperations, UpdateOperation::Backup);
    runner.setMaxThreadCount(decoders.count());
    connect(m_core, &PackageManagerCore::installationInterrupted, &runner,
            &ConcurrentOperationRunner::cancel);
    connect(&runner, &ConcurrentOperationRunner::progressChanged, coordinator,
            [coordinator](int completed, int total) {
                coordinator->emitAdditionalProgressStatus(
                    tr("%1 of %2 operations completed.").arg(completed).arg(total));
            });
    connect(&runner, &ConcurrentOperationRunner::finished, coordinator,
            [coordinator] { coordinator->emitAdditionalProgressStatus(QString()); });

    const QHash<UpdateOperation *, bool> backupResults = runner.run();
    for (auto it = backupResults.cbegin(); it != backupResults.cend(); ++it) {
        if (m_status == PackageManagerCore::Canceled)
            break;
        UpdateOperation *operation = it.key();
        // The admin value is read again here, as a backup may have set it since the operations
        // were collected. Rights already held are not asked for twice.
        if (it.value() && operation->error() == UpdateOperation::NoError) {
            if (!m_core->hasAdminRights() && operation->value(scAdmin).toBool())
                adminRightsGained = m_core->gainAdminRights();
        } else {
            // A failed backup is logged and does not stop the run; the extraction is still
            // attempted.
            logBackupFailure(operation);
        }
    }
    if (statusCanceledOrFailed())
        throw Error(canceledText());

    // Large extractions start first, so that a long one is less likely to be left running alone at
    // the end. The results are looked up by operation, so the new order does not disturb them.
    sortLargestFirst(&unpackOperations);
    coordinator->emitLabelAndDetailTextChanged(QLatin1Char('\n') + tr("Unpacking components..."));
    // The cancel and progress connections made for the backups serve this pass too. The handler
    // for finished extractions is connected only now, so backups are not counted as placed files.
    runner.setType(UpdateOperation::Perform);
    // What an extraction placed stays to the end of the run: the room of
    // those still to start is smaller by it.
    connect(&runner, &ConcurrentOperationRunner::operationFinished, &runner,
            [&decoders, &runner](UpdateOperation *operation, bool) {
                if (decoders.addFinishedExtraction(operation->value(QStringLiteral("files"))))
                    runner.setMaxThreadCount(decoders.count());
            });

    // The results are recorded, and failures asked about, while the admin rights are still held: a
    // retry may need them. They are dropped before the error is thrown, so both outcomes give them
    // back.
    const QString error = recordUnpackResults(unpackOperations, runner.run());
    if (adminRightsGained)
        m_core->dropAdminRights();
    if (!error.isEmpty())
        throw Error(error);
    coordinator->emitDetailTextChanged(tr("Done"));
}

void PackageManagerCorePrivate::logBackupFailure(const UpdateOperation *operation)
{
    qCWarning(lcInstallerInstallLog).noquote()
        << QString::fromLatin1("Backup of operation \"%1\" with arguments \"%2\" failed: %3")
               .arg(operation->name(), operation->arguments().join(QLatin1String("; ")),
                    operation->errorString());
}

// Sizes 10, 300, 40 become 300, 40, 10. The comparison must stay strict: with >=, equal sizes
// would break the ordering std::sort() requires. Operations of equal size have no fixed order
// among themselves.
void PackageManagerCorePrivate::sortLargestFirst(QList<UpdateOperation *> *operations)
{
    std::sort(operations->begin(), operations->end(),
              [](UpdateOperation *lhs, UpdateOperation *rhs) {
                  return lhs->sizeHint() > rhs->sizeHint();
              });
}

// Turns the runner's results into entries of the performed list and returns the first error that
// was not settled, or an empty string. A plain cancel gives no text either; the status checks of
// the later steps end the run then.
QString PackageManagerCorePrivate::recordUnpackResults(const QList<UpdateOperation *> &operations,
                                                       const QHash<UpdateOperation *, bool> &results)
{
    QString error;
    // The list's order, so that questions and the performed list follow the
    // largest-first order the extractions started in.
    for (UpdateOperation *operation : operations) {
        const auto result = results.constFind(operation);
        // No result means that the operation was not run, so there is nothing to undo and it stays
        // off the performed list.
        if (result == results.cend())
            continue;
        const QString componentName = operation->value(scComponent).toString();
        // The Canceled case stands before the question: once the user has answered Cancel for one
        // extraction, the remaining failed ones are recorded without asking again.
        if (result.value()) {
            m_performedOperationsCurrentSession.append(operation);
        } else if (m_status == PackageManagerCore::Canceled) {
            // A canceled extraction recorded what it had written so far; as
            // a performed operation the roll-back removes that too.
            if (operation->value(QStringLiteral("files")).isValid())
                m_performedOperationsCurrentSession.append(operation);
        } else if (!askOperationFailure(operation, componentName) && error.isEmpty()) {
            error = operation->errorString();
        }
    }
    return error;
}

// Runs the install operations one after the other and registers the component once they are
// through. A cancel or an unsettled failure throws before the registration, so such a component is
// not entered as installed.
void PackageManagerCorePrivate::installComponent(Component *component, double share)
{
    const QList<UpdateOperation *> operations = component->operations(UpdateOperation::Install);
    if (!component->operationsCreatedSuccessfully())
        m_core->setCanceled();

    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    // A component with no operations, or with MinimumProgress alone, has no work to show. It gets
    // neither the label here nor the closing "Done".
    const bool shown = operations.size() > 1
        || (operations.size() == 1
            && operations.first()->name() != QLatin1String("MinimumProgress"));
    if (shown) {
        coordinator->emitLabelAndDetailTextChanged(QLatin1Char('\n')
            + tr("Installing component %1").arg(component->displayName()));
    }

    for (UpdateOperation *operation : operations) {
        if (statusCanceledOrFailed())
            throw Error(canceledText());

        // Rights are gained for one operation at a time, and only rights gained here are dropped
        // again; those the run already held stay.
        bool gained = false;
        if (!m_core->hasAdminRights() && operation->value(scAdmin).toBool()) {
            gained = m_core->gainAdminRights();
            qCDebug(lcInstallerInstallLog) << operation->name() << "as admin:"
                                           << (gained ? "true" : "false");
        }

        connectOperationToInstaller(operation, share);
        connectOperationCallMethodRequest(operation);

        bool done = false;
        try {
            // The backup has to come before Perform, which may change what it saves. Its result
            // does not decide whether the operation is performed.
            performOperationThreaded(operation, Backup);
            done = performOperationThreaded(operation, Perform);
            if (done)
                m_performedOperationsCurrentSession.append(operation);
            else
                done = askOperationFailure(operation, component->name());
        } catch (...) {
            // The question box and its retries are inside the try block too, so an exception from
            // there also gives the rights back. The plain throw keeps the exception's type for the
            // handler of the run.
            if (gained)
                m_core->dropAdminRights();
            throw;
        }
        if (gained)
            m_core->dropAdminRights();
        if (!done)
            throw Error(operation->errorString());
    }

    if (!m_core->isCommandLineInstance()) {
        const bool essential = component->value(QStringLiteral("Essential"),
                                                QStringLiteral("false")) == QLatin1String("true");
        const bool forcedUpdate = component->value(QStringLiteral("ForcedUpdate"),
                                                   QStringLiteral("false"))
            == QLatin1String("true");
        // An essential component asks for the restart in any run but a first installation, a
        // forced update in an updater run alone. Both values must read exactly "true" here; "True"
        // does not count.
        if ((essential && !isInstaller()) || (forcedUpdate && isUpdater()))
            m_needsHardRestart = true;
    }

    // Comes after the operations, since the paths are looked up on disk: a directory not yet
    // created would be taken for a file and its contents missed.
    registerPathsForUninstallation(component->pathsForUninstallation(), component->name());

    const QStringList processes = component->stopProcessForUpdateRequests();
    if (!processes.isEmpty()) {
        // The operation is not performed now. It is stored with the others to carry the process
        // names, joined as "a,b", along with the component.
        UpdateOperation *stopProcess = LumoUpdater::UpdateOperationFactory::instance().create(
            QStringLiteral("FakeStopProcessForUpdate"), m_core);
        if (stopProcess) {
            stopProcess->setArguments({ processes.join(QLatin1Char(',')) });
            stopProcess->setValue(scComponent, component->name());
            m_performedOperationsCurrentSession.append(stopProcess);
        }
    }

    // A missing priority, or one that is not a whole number, counts as 0.
    bool sortingPriorityOk = false;
    int sortingPriority = component->value(QStringLiteral("SortingPriority")).toInt(&sortingPriorityOk);
    if (!sortingPriorityOk)
        sortingPriority = 0;
    m_localPackageHub->addPackage(component->name(), component->value(QStringLiteral("Version")),
        component->value(QStringLiteral("DisplayName")),
        { component->value(QStringLiteral("TreeName")), component->treeNameMoveChildren() },
        component->value(QStringLiteral("Description")), sortingPriority,
        component->dependencies(), component->autoDependencies(),
        component->forcedInstallation(), component->isVirtual(),
        component->value(QStringLiteral("UncompressedSize")).toULongLong(),
        component->value(QStringLiteral("inheritVersionFrom")), component->isCheckable(),
        component->isExpandedByDefault(), component->value(QStringLiteral("ContentSha1")));
    // A maintenance run writes the registry after the maintenance tool's
    // stored operations, so a component is never registered without the
    // operations that remove its files.
    if (isInstaller())
        m_localPackageHub->writeToDisk();
    component->setInstalled();
    component->markAsPerformedInstallation();

    if (shown)
        coordinator->emitDetailTextChanged(tr("Done"));
}

// Builds the record of a path that already exists without performing anything. Whatever is not a
// directory becomes a Copy. The operation belongs to m_ownedOperations until the caller moves it;
// null means the factory made none.
UpdateOperation *PackageManagerCorePrivate::createPathOperation(const QFileInfo &fileInfo,
                                                               const QString &componentName)
{
    const bool isDir = fileInfo.isDir();
    UpdateOperation *operation = LumoUpdater::UpdateOperationFactory::instance().create(
        isDir ? QStringLiteral("Mkdir") : QStringLiteral("Copy"), m_core);
    if (!operation)
        return nullptr;
    if (isDir) {
        operation->setArguments({ fileInfo.absoluteFilePath() });
        // Set by hand, because no Perform runs that could note the directory.
        operation->setValue(QStringLiteral("createddir"), fileInfo.absoluteFilePath());
    } else {
        // The source stays empty: nothing is copied, and the target alone matters for the removal.
        operation->setArguments({ QString(), fileInfo.absoluteFilePath() });
    }
    operation->setValue(scComponent, componentName);
    m_ownedOperations.append(operation);
    return operation;
}

// Adds removal records for paths the operations did not list. A directory with the flag true gives
// one Mkdir with forceremoval "true"; with false it gives one with "false" and a record for each
// entry below it; a file gives one Copy.
void PackageManagerCorePrivate::registerPathsForUninstallation(
    const QList<std::pair<QString, bool>> &paths, const QString &componentName)
{
    const auto registerPath = [this, &componentName](const QFileInfo &info,
                                                     const QString &forceRemoval) {
        UpdateOperation *operation = createPathOperation(info, componentName);
        if (!operation)
            return;
        // Set for the listed directories alone; files and the entries found below a directory
        // carry no such value.
        if (!forceRemoval.isEmpty())
            operation->setValue(QStringLiteral("forceremoval"), forceRemoval);
        // Just appended: taken from the end, not searched for among all.
        if (!m_ownedOperations.isEmpty() && m_ownedOperations.constLast() == operation)
            m_ownedOperations.removeLast();
        else
            m_ownedOperations.removeOne(operation);
        // The operation has left m_ownedOperations by now, so that it has one owner and not two.
        m_performedOperationsCurrentSession.append(operation);
    };

    for (const auto &path : paths) {
        const QFileInfo info(replaceVariables(path.first));
        const bool wipe = path.second;
        registerPath(info, info.isDir() ? QString::fromLatin1(wipe ? "true" : "false")
                                        : QString());
        if (!info.isDir() || wipe)
            continue;
        // Hidden and system entries are included, as they would otherwise have no record for the
        // removal. The directory itself was registered before them, so undoing in reverse order
        // reaches its contents first.
        QDirIterator it(info.absoluteFilePath(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            registerPath(it.fileInfo(), QString());
        }
    }
}

} // namespace Tavlo
