// The uninstallation run: every stored operation undone, the maintenance tool
// deleted and, when asked, the target directory removed.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "component.h"
#include "componentmodel.h"
#include "directoryutils.h"
#include "errors.h"
#include "globals.h"
#include "installationlock.h"
#include "loggingutils.h"
#include "messageboxhandler.h"
#include "progresscoordinator.h"
#include "updateoperation.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

using LumoUpdater::UpdateOperation;

namespace Tavlo {

bool PackageManagerCorePrivate::isProtectedDirectory(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    return canonical == QDir::rootPath() || (!home.isEmpty() && canonical == home);
}

bool PackageManagerCorePrivate::reportRunFailure(const Error &error)
{
    if (m_status == PackageManagerCore::Canceled)
        return false;
    setStatus(PackageManagerCore::Failure);
    noteCommandFailure(error.message());
    MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                                QLatin1String("installationError"), tr("Error"), error.message());
    return true;
}

bool PackageManagerCorePrivate::runUninstaller()
{
    bool adminRightsGained = false;
    m_runCommitted = false;
    InstallationLock::RunHold hold;
    try {
        if (canceledBeforeStart())
            throw Error(tr("Installation canceled by user"));
        if (!hold.take())
            throw Error(hold.errorString());
        emit uninstallationStarted();
        setStatus(PackageManagerCore::Running);

        if (!directoryWritable(targetDir()))
            adminRightsGained = m_core->gainAdminRights();

        QList<UpdateOperation *> undoOperations = m_performedOperationsOld;
        std::reverse(undoOperations.begin(), undoOperations.end());

        bool adminOperationFound = false;
        if (!adminRightsGained) {
            const auto admin = std::find_if(m_performedOperationsOld.cbegin(),
                                            m_performedOperationsOld.cend(),
                                            [](const UpdateOperation *operation) {
                return operation->value(QLatin1String("admin")).toBool();
            });
            if (admin != m_performedOperationsOld.cend()) {
                adminOperationFound = true;
                if (!m_core->hasAdminRights()) {
                    // Asks for the rights once, before anything is undone.
                    m_core->gainAdminRights();
                    m_core->dropAdminRights();
                }
            }
        }

        // Nothing of a removal can be put back: once it undoes anything, it
        // goes to the end instead of leaving half an installation.
        m_runCommitted = true;
        const int progressOperations = countProgressOperations(undoOperations);
        runUndoOperations(undoOperations, progressOperations > 0 ? 1.0 / progressOperations : 0.0,
                          false);

        deleteMaintenanceTool();
        deleteMaintenanceToolAlias();

        const QString target = targetDir();
        if (QVariant(m_core->value(QLatin1String("RemoveTargetDir"))).toBool() && !target.isEmpty()) {
            if (isProtectedDirectory(target)) {
                qCWarning(lcInstallerInstallLog).noquote()
                    << tr("The target directory \"%1\" is the root or the home directory and is "
                          "not removed.").arg(QDir::toNativeSeparators(target));
            } else {
                if (adminOperationFound && !m_core->hasAdminRights())
                    adminRightsGained = m_core->gainAdminRights();
                try {
                    removeDirectoryThreaded(target, true);
                } catch (const Error &) {
                    // Whatever cannot be removed stays; the removal goes on.
                }
                if (LoggingHandler::instance().isVerbose())
                    qCDebug(lcInstallerInstallLog) << "Complete uninstallation was chosen.";
            }
        }

        unregisterMaintenanceTool();
        m_needToWriteMaintenanceTool = false;
        setStatus(PackageManagerCore::Success);
    } catch (const Error &error) {
        reportRunFailure(error);
    }

    const bool success = m_status == PackageManagerCore::Success;
    if (adminRightsGained)
        m_core->dropAdminRights();
    ProgressCoordinator::instance()->emitLabelAndDetailTextChanged(
        QLatin1Char('\n') + (success ? tr("Removal completed successfully.") : tr("Removal aborted.")));
    emit uninstallationFinished();
    return success;
}

bool PackageManagerCore::componentUninstallableFromCommandLine(const QString &componentName)
{
    Component *component = componentByName(componentName);
    if (!component)
        return false;
    for (const Component *child : component->childItems()) {
        if (!componentUninstallableFromCommandLine(child->name()))
            return false;
    }

    ComponentModel *model = defaultComponentModel();
    const QModelIndex index = model ? model->indexFromComponentName(component->treeName())
                                    : QModelIndex();
    if (index.isValid() && model->data(index, Qt::CheckStateRole).isValid())
        return true;

    QString reason;
    if (component->forcedInstallation()) {
        reason = QLatin1String("Cannot uninstall ForcedInstallation component ") + component->name();
    } else if (!component->autoDependencies().isEmpty()) {
        reason = QLatin1String("Cannot uninstall component ") + componentName
            + QLatin1String(" because it is added as auto dependency to ")
            + component->autoDependencies().join(QLatin1Char(','));
    } else if (component->isVirtual() && !virtualComponentsVisible()) {
        reason = QLatin1String("Cannot uninstall virtual component ") + component->name();
    } else {
        reason = QLatin1String("Cannot uninstall component ") + component->name();
    }
    qCWarning(lcInstallerInstallLog).noquote() << reason;
    d_func()->noteCommandFailure(reason);
    return false;
}

PackageManagerCore::Status PackageManagerCore::uninstallComponentsSilently(const QStringList &components)
{
    Q_D(PackageManagerCore);
    if (components.isEmpty()) {
        d->logCommandFailure(QStringLiteral("No components selected for uninstallation."));
        return Canceled;
    }

    ComponentModel *model = defaultComponentModel();
    fetchLocalPackagesTree();
    bool selected = false;
    bool refused = false;
    for (const QString &name : components) {
        Component *component = componentByName(name);
        if (!component) {
            const QString reason = QLatin1String("Cannot uninstall component ") + name
                + QLatin1String(". Component not found in install tree.");
            qCWarning(lcInstallerInstallLog).noquote() << reason;
            d->noteCommandFailure(reason);
            continue;
        }
        const QModelIndex index = model ? model->indexFromComponentName(component->treeName())
                                        : QModelIndex();
        if (componentUninstallableFromCommandLine(component->name())) {
            model->setData(index, Qt::Unchecked, Qt::CheckStateRole);
            selected = true;
        } else {
            refused = true;
        }
    }
    if (!selected) {
        // A package that is not installed is gone already: the run's own
        // status, with the warning. One that must stay is refused: nothing
        // that was asked for happened.
        return refused ? Canceled : status();
    }
    if (d->calculateComponentsAndRun())
        qCDebug(lcInstallerInstallLog) << "Components uninstalled successfully";
    return status();
}

} // namespace Tavlo
