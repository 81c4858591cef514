// Single operation steps off the GUI thread, the undo of a list of
// operations and the rollback of the current run.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "component.h"
#include "errors.h"
#include "globals.h"
#include "localpackagehub.h"
#include "messageboxhandler.h"
#include "operationtracer.h"
#include "progresscoordinator.h"
#include "remoteclient.h"
#include "updateoperation.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFutureWatcher>
#include <QtCore/QMetaMethod>

using LumoUpdater::UpdateOperation;

namespace Tavlo {

namespace {

// A failing undo is retried at most this often before it is ignored.
const int MaxUndoRetries = 5;

bool hasSignature(const QObject *object, const char *signature, QMetaMethod::MethodType type)
{
    const QMetaObject *meta = object->metaObject();
    const int index = type == QMetaMethod::Signal
        ? meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData())
        : meta->indexOfSlot(QMetaObject::normalizedSignature(signature).constData());
    return index >= 0;
}

QObject *asObject(UpdateOperation *operation)
{
    return dynamic_cast<QObject *>(operation);
}

// Drops the rights that one operation's undo gained, on every way out.
class AdminRightsScope
{
public:
    explicit AdminRightsScope(PackageManagerCore *core) : m_core(core) {}
    ~AdminRightsScope() { if (m_gained) m_core->dropAdminRights(); }
    void gained(bool gained) { m_gained = gained; }

private:
    PackageManagerCore *m_core;
    bool m_gained = false;
};

} // namespace

bool runOperation(UpdateOperation *operation, int type)
{
    OperationTracer tracer(operation);
    switch (type) {
    case PackageManagerCorePrivate::Backup:
        tracer.trace(QLatin1String("backup"));
        operation->backup();
        return true;
    case PackageManagerCorePrivate::Perform:
        tracer.trace(QLatin1String("perform"));
        return operation->performOperation();
    case PackageManagerCorePrivate::Undo:
        tracer.trace(QLatin1String("undo"));
        return operation->undoOperation();
    }
    return false;
}

bool PackageManagerCorePrivate::performOperationThreaded(UpdateOperation *operation,
                                                         OperationType type)
{
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit,
            Qt::QueuedConnection);
    const QFuture<bool> future = QtConcurrent::run(&runOperation, operation, int(type));
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    // Throws again what the step threw.
    return future.result();
}

int PackageManagerCorePrivate::countProgressOperations(const QList<UpdateOperation *> &operations)
{
    int count = 0;
    for (UpdateOperation *operation : operations) {
        const QObject *object = asObject(operation);
        if (object && hasSignature(object, "progressChanged(double)", QMetaMethod::Signal))
            ++count;
    }
    return count;
}

void PackageManagerCorePrivate::connectOperationToInstaller(UpdateOperation *operation,
                                                            double share)
{
    QObject *object = asObject(operation);
    if (!object)
        return;
    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    if (hasSignature(object, "outputTextChanged(QString)", QMetaMethod::Signal)) {
        connect(object, SIGNAL(outputTextChanged(QString)), coordinator,
                SLOT(emitDetailTextChanged(QString)));
    }
    if (hasSignature(object, "cancelOperation()", QMetaMethod::Slot))
        connect(m_core, SIGNAL(installationInterrupted()), object, SLOT(cancelOperation()));
    if (hasSignature(object, "progressChanged(double)", QMetaMethod::Signal)) {
        object->setObjectName(QStringLiteral("operation_%1").arg(m_operationProgressCounter++));
        coordinator->registerPartProgress(object, SIGNAL(progressChanged(double)), share);
    }
}

Component *PackageManagerCorePrivate::componentOfOperation(UpdateOperation *operation)
{
    const QString name = operation->value(QLatin1String("component")).toString();
    if (name.isEmpty())
        return nullptr;
    if (Component *component = m_core->componentByName(PackageManagerCore::checkableName(name)))
        return component;
    return componentsToReplace().value(name).second;
}

void PackageManagerCorePrivate::unregisterComponentOf(UpdateOperation *operation)
{
    if (Component *component = componentOfOperation(operation)) {
        component->setUninstalled();
        const auto replaced = m_packagesBeingReplaced.constFind(component->name());
        if (replaced != m_packagesBeingReplaced.cend())
            m_localPackageHub->restorePackage(replaced.value());
        else
            m_localPackageHub->removePackage(component->name());
    }
}

void PackageManagerCorePrivate::runUndoOperations(const QList<UpdateOperation *> &undoOperations,
                                                  double progressSize, bool deleteOperation,
                                                  const std::function<void(UpdateOperation *)> &onUndone)
{
    const int count = int(undoOperations.size());
    int done = 0;
    try {
        for (UpdateOperation *undoOperation : undoOperations) {
            if (statusCanceledOrFailed())
                throw Error(tr("Installation canceled by user"));

            AdminRightsScope rights(m_core);
            if (!m_core->hasAdminRights() && undoOperation->value(QLatin1String("admin")).toBool())
                rights.gained(m_core->gainAdminRights());

            connectOperationToInstaller(undoOperation, progressSize);
            qCDebug(lcInstallerInstallLog) << "undo operation=" << undoOperation->name();

            bool undone = performOperationThreaded(undoOperation, Undo);
            if (!undoOperation->value(QLatin1String("component")).toString().isEmpty()) {
                // An automatic answer of Retry would otherwise loop for ever.
                for (int retries = 0; !undone && m_status != PackageManagerCore::Canceled; ++retries) {
                    if (retries == MaxUndoRetries) {
                        qCWarning(lcInstallerInstallLog).noquote()
                            << QString::fromLatin1("Undo of operation \"%1\" still fails after %2 "
                                                   "retries; it is ignored.")
                                   .arg(undoOperation->name()).arg(MaxUndoRetries);
                        break;
                    }
                    const QMessageBox::StandardButton button = MessageBoxHandler::warning(
                        MessageBoxHandler::currentBestSuitParent(),
                        QLatin1String("installationErrorWithIgnore"), tr("Installer Error"),
                        tr("Error during removal process:\n%1").arg(undoOperation->errorString()),
                        QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Ignore);
                    if (button == QMessageBox::Ignore)
                        break;
                    if (button == QMessageBox::Retry)
                        undone = performOperationThreaded(undoOperation, Undo);
                }
                unregisterComponentOf(undoOperation);
            }

            ++done;
            ProgressCoordinator::instance()->emitAdditionalProgressStatus(
                tr("%1 of %2 operations rolled back.").arg(done).arg(count));
            if (onUndone)
                onUndone(undoOperation);
            if (deleteOperation)
                delete undoOperation;
        }
        m_localPackageHub->writeToDisk();
        ProgressCoordinator::instance()->emitAdditionalProgressStatus(tr("Rollbacks complete."));
    } catch (const Error &error) {
        m_localPackageHub->writeToDisk();
        throw Error(error.message());
    } catch (...) {
        m_localPackageHub->writeToDisk();
        throw Error(tr("Unknown error"));
    }
}

void PackageManagerCore::rollBackInstallation()
{
    Q_D(PackageManagerCore);
    emit titleMessageChanged(tr("Canceling the Installer"));
    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    coordinator->setUndoMode();

    QList<UpdateOperation *> &operations = d->m_performedOperationsCurrentSession;
    const int progressOperations = PackageManagerCorePrivate::countProgressOperations(operations);
    const double share = progressOperations > 0 ? 1.0 / progressOperations : 0.0;
    for (UpdateOperation *operation : std::as_const(operations)) {
        QObject *object = asObject(operation);
        if (object && hasSignature(object, "progressChanged(double)", QMetaMethod::Signal))
            coordinator->registerPartProgress(object, SIGNAL(progressChanged(double)), share);
    }

    while (!operations.isEmpty()) {
        // Off the list first: a failure below never leaves it half handled.
        std::unique_ptr<UpdateOperation> operation(operations.takeLast());
        // Operations a component created stay that component's to delete.
        const Component *owner =
            componentByName(operation->value(QLatin1String("component")).toString());
        struct KeepIfOwned {
            std::unique_ptr<UpdateOperation> &operation;
            bool owned;
            ~KeepIfOwned() { if (owned) (void)operation.release(); }
        } keep{operation, owner && owner->operations(UpdateOperation::All).contains(operation.get())};
        try {
            AdminRightsScope rights(this);
            if (!RemoteClient::instance().isActive()
                && operation->value(QLatin1String("admin")).toBool()) {
                rights.gained(gainAdminRights());
            }
            if (operation->value(QLatin1String("uninstall-only")).toBool()
                && QVariant(value(QLatin1String("RemoveTargetDir"))).toBool()
                && operation->name() == QLatin1String("Mkdir")) {
                operation->setValue(QLatin1String("forceremoval"), false);
            }

            PackageManagerCorePrivate::performOperationThreaded(operation.get(),
                                                                PackageManagerCorePrivate::Undo);
            d->unregisterComponentOf(operation.get());

            LumoUpdater::LocalPackageHub &hub = *d->m_localPackageHub;
            hub.writeToDisk();
            if (isInstaller() && hub.packageInfoCount() == 0) {
                if (!hub.fileName().isEmpty() && QFile::exists(hub.fileName()))
                    QFile::remove(hub.fileName());
            }
        } catch (const Error &error) {
            MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                QLatin1String("ElevationError"), tr("Authentication Error"),
                tr("Some components could not be removed completely because administrative "
                   "rights could not be acquired: %1.").arg(error.message()));
        } catch (...) {
            MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                QLatin1String("unknown"), tr("Unknown error."),
                tr("Some components could not be removed completely because an unknown "
                   "error happened."));
        }
    }
}

void PackageManagerCore::commitSessionOperations()
{
    Q_D(PackageManagerCore);
    d->m_performedOperationsOld.append(d->m_performedOperationsCurrentSession);
    d->m_performedOperationsCurrentSession.clear();
}

QList<UpdateOperation *> PackageManagerCore::storedOperations() const
{
    Q_D(const PackageManagerCore);
    return d->m_performedOperationsOld;
}

} // namespace Tavlo
