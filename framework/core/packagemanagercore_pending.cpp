// The members whose behaviour later work fills. Each one answers honestly in
// the meantime: an empty result, false, or a Failure status with a text that
// says the feature is not available yet. None of them pretends success.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "errors.h"
#include "localpackagehub.h"

#include <QtCore/QCoreApplication>

namespace Tavlo {

namespace {

QString notAvailableText(const char *feature)
{
    return QCoreApplication::translate("Tavlo::PackageManagerCore", "%1 is not available yet.")
        .arg(QLatin1String(feature));
}

} // namespace

void PackageManagerCorePrivate::reportNotAvailable(const char *feature)
{
    setStatus(PackageManagerCore::Failure, notAvailableText(feature));
}

// package trees and models

bool PackageManagerCore::fetchRemotePackagesTree(const QStringList &)
{
    d_func()->reportNotAvailable("Fetching the remote package tree");
    return false;
}

bool PackageManagerCore::fetchCompressedPackagesTree()
{
    d_func()->reportNotAvailable("Fetching the compressed package tree");
    return false;
}

bool PackageManagerCore::fetchLocalPackagesTree()
{
    d_func()->reportNotAvailable("Fetching the local package tree");
    return false;
}

ComponentModel *PackageManagerCore::defaultComponentModel() const
{
    return nullptr;
}

ComponentModel *PackageManagerCore::updaterComponentModel() const
{
    return nullptr;
}

ComponentSortFilterProxyModel *PackageManagerCore::componentSortFilterProxyModel()
{
    return nullptr;
}

void PackageManagerCore::restoreCheckState()
{
}

void PackageManagerCore::updateDisplayVersions(const QString &)
{
}

// runs and their pieces

int PackageManagerCore::downloadNeededArchives(double)
{
    if (orderedComponentsToInstall().isEmpty())
        return 0;
    throw Error(notAvailableText("Downloading archives"));
}

void PackageManagerCore::writeMaintenanceTool()
{
}

void PackageManagerCore::writeMaintenanceConfigFiles()
{
    d_func()->writeMaintenanceConfigFiles();
}

bool PackageManagerCorePrivate::runInstaller()
{
    reportNotAvailable("The installation run");
    return false;
}

bool PackageManagerCorePrivate::runOfflineGenerator()
{
    reportNotAvailable("The offline installer generation");
    return false;
}

void PackageManagerCorePrivate::writeMaintenanceConfigFiles()
{
    throw Error(notAvailableText("Writing the maintenance tool configuration"));
}

void PackageManagerCorePrivate::readMaintenanceConfigFiles(const QString &)
{
}

LumoUpdater::UpdateOperation *PackageManagerCorePrivate::createOwnedOperation(const QString &)
{
    return nullptr;
}

LumoUpdater::UpdateOperation *PackageManagerCorePrivate::takeOwnedOperation(LumoUpdater::UpdateOperation *)
{
    return nullptr;
}

// pieces of the installation run and of the maintenance tool that the
// maintenance runs call

int PackageManagerCorePrivate::countProgressOperations(const QList<Component *> &)
{
    return 0;
}

void PackageManagerCorePrivate::callBeginInstallation(const QList<Component *> &)
{
}

void PackageManagerCorePrivate::stopProcessesForUpdates(const QList<Component *> &)
{
}

void PackageManagerCorePrivate::unpackAndInstallComponents(const QList<Component *> &components,
                                                           double)
{
    if (!components.isEmpty())
        throw Error(notAvailableText("Installing components"));
}

void PackageManagerCorePrivate::cleanUpComponentEnvironment()
{
}

QList<LumoUpdater::UpdateOperation *> PackageManagerCorePrivate::sortOperationsBasedOnComponentDependencies(
    const QList<LumoUpdater::UpdateOperation *> &operations) const
{
    return operations;
}

void PackageManagerCorePrivate::deleteMaintenanceTool()
{
}

// calculators and trees

void PackageManagerCorePrivate::clearAllComponentLists()
{
    m_rootComponents.clear();
    m_rootDependencyReplacements.clear();
    m_componentsToReplaceAllMode.clear();
    m_componentByNameHash.clear();
}

void PackageManagerCorePrivate::handleMethodInvocationRequest(const QString &)
{
}

// headless commands

PackageManagerCore::Status PackageManagerCore::createOfflineInstaller(const QStringList &, HybridInstaller)
{
    d_func()->reportNotAvailable("Creating an offline installer");
    return status();
}

bool PackageManagerCore::listAvailablePackages(const QString &, const QHash<QString, QString> &)
{
    d_func()->reportNotAvailable("Listing available packages");
    return false;
}

// repositories and categories

void PackageManagerCore::addUserRepositories(const QStringList &)
{
}

void PackageManagerCore::setTemporaryRepositories(const QStringList &, bool, bool)
{
}

bool PackageManagerCore::addVmpkRepositories(const QStringList &)
{
    return false;
}

void PackageManagerCore::enableRepositoryCategory(const QString &, bool)
{
}

QMap<QString, QVariant> PackageManagerCore::organizedRepositoryCategories() const
{
    return {};
}

bool PackageManagerCore::showRepositoryCategories() const
{
    return false;
}

bool PackageManagerCore::validRepositoriesAvailable() const
{
    return false;
}

void PackageManagerCore::setAllowCompressedRepositoryInstall(bool allow)
{
    d_func()->m_allowCompressedRepositoryInstall = allow;
}

bool PackageManagerCore::allowCompressedRepositoryInstall() const
{
    return d_func()->m_allowCompressedRepositoryInstall;
}

// wizard pages and script engines

bool PackageManagerCore::addWizardPage(Component *, const QString &, int)
{
    return false;
}

bool PackageManagerCore::removeWizardPage(Component *, const QString &)
{
    return false;
}

bool PackageManagerCore::addWizardPageItem(Component *, const QString &, int, int)
{
    return false;
}

bool PackageManagerCore::removeWizardPageItem(Component *, const QString &)
{
    return false;
}

bool PackageManagerCore::addWizardPageWarning(const QString &, WizardPage, const QString &, int)
{
    return false;
}

bool PackageManagerCore::removeWizardPageWarning(const QString &)
{
    return false;
}

bool PackageManagerCore::setDefaultPageVisible(int, bool)
{
    return false;
}

void PackageManagerCore::setValidatorForCustomPage(Component *, const QString &, const QString &)
{
}

QObject *PackageManagerCore::guiObject() const
{
    return d_func()->m_guiObject;
}

void PackageManagerCore::setGuiObject(QObject *gui)
{
    Q_D(PackageManagerCore);
    if (gui == d->m_guiObject)
        return;
    d->m_guiObject = gui;
    emit guiObjectChanged(gui);
}

ScriptEngine *PackageManagerCore::componentScriptEngine() const
{
    return nullptr;
}

ScriptEngine *PackageManagerCore::controlScriptEngine() const
{
    return nullptr;
}

bool PackageManagerCore::loadComponentScripts(const QList<Component *> &, bool)
{
    return false;
}

bool PackageManagerCore::loadComponentScripts(const QHash<QString, Component *> &, bool)
{
    return false;
}

void PackageManagerCore::languageChanged()
{
}

} // namespace Tavlo
