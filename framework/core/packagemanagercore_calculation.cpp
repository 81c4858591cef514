// What to install and what to remove: the two calculators as the core runs
// them, the install actions they leave on the components and the summary of
// their reasons.
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "component.h"
#include "installercalculator.h"
#include "uninstallercalculator.h"

#include <QtCore/QMap>
#include <QtCore/QMetaMethod>

namespace Tavlo {

CalculatorBase *PackageManagerCorePrivate::installerCalculator() const
{
    if (!m_installerCalculator) {
        m_installerCalculator = new InstallerCalculator(m_core, m_autoDependencyComponentHash);
    }
    return m_installerCalculator;
}

CalculatorBase *PackageManagerCorePrivate::uninstallerCalculator() const
{
    if (!m_uninstallerCalculator) {
        m_uninstallerCalculator = new UninstallerCalculator(m_core, m_autoDependencyComponentHash,
            m_localDependencyComponentHash, m_localVirtualComponents);
    }
    return m_uninstallerCalculator;
}

PackageManagerCorePrivate::CalculationInputs PackageManagerCorePrivate::calculationInputs() const
{
    CalculationInputs inputs;
    inputs.generation = ComponentModelHelper::stateGeneration();
    inputs.marker = m_magicBinaryMarker;
    inputs.supplement = m_magicMarkerSupplement;
    inputs.noForceInstallation = PackageManagerCore::noForceInstallation();
    inputs.virtualComponentsVisible = PackageManagerCore::virtualComponentsVisible();
    return inputs;
}

void PackageManagerCorePrivate::clearInstallerCalculator()
{
    m_calculationCurrent = false;
    delete m_installerCalculator;
    m_installerCalculator = nullptr;
}

void PackageManagerCorePrivate::clearUninstallerCalculator()
{
    m_calculationCurrent = false;
    delete m_uninstallerCalculator;
    m_uninstallerCalculator = nullptr;
}

namespace {

// Later steps override earlier ones: installed state, then removal, then
// installation. An item is only written when its action changes.
void updateComponentInstallActions(const PackageManagerCorePrivate *d)
{
    const auto setAction = [](Component *component, ComponentModelHelper::InstallAction action) {
        if (component->installAction() != action
            || !component->data(ComponentModelHelper::InstallActionRole).isValid()) {
            component->setInstallAction(action);
        }
    };
    const QList<Component *> all = d->m_core->components(PackageManagerCore::All);
    for (Component *component : all) {
        setAction(component, component->isInstalled() ? ComponentModelHelper::KeepInstalled
                                                      : ComponentModelHelper::KeepUninstalled);
    }
    for (Component *component : d->uninstallerCalculator()->resolvedComponents())
        setAction(component, ComponentModelHelper::Uninstall);
    for (Component *component : d->installerCalculator()->resolvedComponents())
        setAction(component, ComponentModelHelper::Install);
}

} // namespace

bool PackageManagerCore::calculateComponentsToInstall() const
{
    auto *d = const_cast<PackageManagerCorePrivate *>(d_func());
    emit aboutCalculateComponentsToInstall();

    d->clearInstallerCalculator();
    const bool result = static_cast<InstallerCalculator *>(d->installerCalculator())->solve();
    updateComponentInstallActions(d);

    emit finishedCalculateComponentsToInstall();
    return result;
}

bool PackageManagerCore::calculateComponentsToUninstall() const
{
    auto *d = const_cast<PackageManagerCorePrivate *>(d_func());
    emit aboutCalculateComponentsToUninstall();
    d->clearUninstallerCalculator();

    const QList<Component *> installingList = d->installerCalculator()->resolvedComponents();
    const QSet<Component *> installing(installingList.cbegin(), installingList.cend());
    CalculatorBase *uninstaller = d->uninstallerCalculator();
    QList<Component *> toRemove;

    const auto &replaced = d->componentsToReplace();
    const QList<Component *> replacements = components(Replacements);
    for (Component *component : replacements) {
        const auto entry = replaced.constFind(component->name());
        if (entry == replaced.cend())
            continue;
        Component *replacing = entry->first;
        if (replacing && installing.contains(replacing)) {
            uninstaller->insertResolution(component, CalculatorBase::Replacement,
                                          replacing->name());
            toRemove.append(entry->second);
        }
    }

    const QList<Component *> all = components(AllNoReplacements);
    for (Component *component : all) {
        if (component->uninstallationRequested() && !installing.contains(component))
            toRemove.append(component);
    }

    const bool result = uninstaller->solve(toRemove);
    updateComponentInstallActions(d);
    emit finishedCalculateComponentsToUninstall();
    return result;
}

bool PackageManagerCore::recalculateAllComponents()
{
    Q_D(PackageManagerCore);
    d->clearInstallerCalculator();
    d->clearUninstallerCalculator();

    if (!calculateComponentsToInstall())
        return false;
    if (!isInstaller() && !calculateComponentsToUninstall())
        return false;

    const QList<Component *> roots = components(Root);
    for (Component *component : roots)
        component->updateUncompressedSize();
    d->m_calculatedInputs = d->calculationInputs();
    d->m_calculationCurrent = true;
    return true;
}

bool PackageManagerCore::recalculateAllComponentsIfChanged()
{
    Q_D(PackageManagerCore);
    if (d->m_calculationCurrent && d->m_calculatedInputs == d->calculationInputs())
        return true;
    return recalculateAllComponents();
}

bool PackageManagerCore::recalculateAllComponentsIfObserved()
{
    // A large tree is walked twice per calculation (install actions, sizes);
    // a headless run that changed nothing since the last one need not.
    const bool observed =
        isSignalConnected(QMetaMethod::fromSignal(&PackageManagerCore::aboutCalculateComponentsToInstall))
        || isSignalConnected(QMetaMethod::fromSignal(&PackageManagerCore::finishedCalculateComponentsToInstall))
        || isSignalConnected(QMetaMethod::fromSignal(&PackageManagerCore::aboutCalculateComponentsToUninstall))
        || isSignalConnected(QMetaMethod::fromSignal(&PackageManagerCore::finishedCalculateComponentsToUninstall));
    return observed ? recalculateAllComponents() : recalculateAllComponentsIfChanged();
}

void PackageManagerCore::componentsToInstallNeedsRecalculation()
{
    recalculateAllComponents();
}

void PackageManagerCore::clearComponentsToInstallCalculated()
{
}

QList<Component *> PackageManagerCore::orderedComponentsToInstall() const
{
    Q_D(const PackageManagerCore);
    return d->installerCalculator()->resolvedComponents();
}

QSet<QString> PackageManagerCore::componentsToInstallNames() const
{
    Q_D(const PackageManagerCore);
    return d->installerCalculator()->resolvedComponentNames();
}

QString PackageManagerCore::componentsToInstallError() const
{
    Q_D(const PackageManagerCore);
    return d->installerCalculator()->error();
}

QList<Component *> PackageManagerCore::componentsToUninstall() const
{
    Q_D(const PackageManagerCore);
    return d->uninstallerCalculator()->resolvedComponents();
}

QSet<QString> PackageManagerCore::componentsToUninstallNames() const
{
    Q_D(const PackageManagerCore);
    return d->uninstallerCalculator()->resolvedComponentNames();
}

QString PackageManagerCore::componentsToUninstallError() const
{
    Q_D(const PackageManagerCore);
    return d->uninstallerCalculator()->error();
}

QString PackageManagerCore::installReason(Component *component) const
{
    Q_D(const PackageManagerCore);
    return d->installerCalculator()->resolutionText(component);
}

QString PackageManagerCore::uninstallReason(Component *component) const
{
    Q_D(const PackageManagerCore);
    return d->uninstallerCalculator()->resolutionText(component);
}

QString PackageManagerCore::componentResolveReasons() const
{
    static const QString errorBlock =
        QStringLiteral("<h2><font color=\"red\">%1</font></h2><ul><li> %2 </li></ul>");
    static const QString item = QStringLiteral("<li> %1 </li>");

    const QString installError = componentsToInstallError();
    if (!installError.isEmpty())
        return errorBlock.arg(tr("Cannot resolve all dependencies."), installError);
    const QString uninstallError = componentsToUninstallError();
    if (!uninstallError.isEmpty())
        return errorBlock.arg(tr("Cannot resolve components to uninstall."), uninstallError);

    QString html;
    const QList<Component *> removed = componentsToUninstall();
    if (!removed.isEmpty()) {
        QMap<QString, QStringList> groups;
        for (Component *component : removed)
            groups[uninstallReason(component)].append(component->name());
        html += QStringLiteral("<h3>%1</h3><ul>").arg(tr("Components about to be removed:"));
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            html += QStringLiteral("<h4>%1</h4><ul>").arg(it.key());
            for (const QString &name : it.value())
                html += item.arg(name);
            html += QLatin1String("</ul>");
        }
        html += QLatin1String("</ul>");
    }

    QString lastReason;
    bool groupOpen = false;
    const QList<Component *> installing = orderedComponentsToInstall();
    for (Component *component : installing) {
        const QString reason = installReason(component);
        if (!groupOpen || reason != lastReason) {
            if (groupOpen)
                html += QLatin1String("</ul>");
            html += QStringLiteral("<h3>%1</h3><ul>").arg(reason);
            lastReason = reason;
            groupOpen = true;
        }
        html += item.arg(component->name());
    }
    if (groupOpen)
        html += QLatin1String("</ul>");
    return html;
}

} // namespace Tavlo
