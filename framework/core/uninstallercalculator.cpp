#include "uninstallercalculator.h"

#include "component.h"
#include "globals.h"
#include "installercalculator.h"
#include "packagemanagercore.h"

namespace Tavlo {

UninstallerCalculator::UninstallerCalculator(PackageManagerCore *core,
        const QHash<QString, QStringList> &autoDependencyComponentHash,
        const QHash<QString, QStringList> &localDependencyComponentHash,
        const QStringList &localVirtualComponents)
    : CalculatorBase(core)
    , m_autoDependencyComponentHash(autoDependencyComponentHash)
    , m_localDependencyComponentHash(localDependencyComponentHash)
    , m_localVirtualComponents(localVirtualComponents)
{
}

UninstallerCalculator::~UninstallerCalculator() = default;

// The hashes hold component names, possibly with a requirement after ":";
// a plain name with a dash must not be read as a name and a requirement.
Component *UninstallerCalculator::componentByPlainName(const QString &name) const
{
    QString plainName;
    PackageManagerCore::parseNameAndVersion(PackageManagerCore::checkableName(name), &plainName,
                                            nullptr);
    return m_core->componentByName(PackageManagerCore::checkableName(plainName));
}

bool UninstallerCalculator::solve(const QList<Component *> &components)
{
    for (Component *component : components) {
        if (!solveComponent(component))
            return false;
    }
    if (components.isEmpty())
        return appendVirtualComponentsToUninstall();

    QList<Component *> autoDependants;
    for (const Component *component : components) {
        if (!component)
            continue;
        const QStringList names = m_autoDependencyComponentHash.value(component->name());
        for (const QString &name : names) {
            Component *dependant = componentByPlainName(name);
            if (!dependant || !dependant->isInstalled()
                || m_resolvedNames.contains(dependant->name())
                || autoDependants.contains(dependant)) {
                continue;
            }
            insertResolution(dependant, AsAutoDependency, component->name());
            autoDependants.append(dependant);
        }
    }
    if (!autoDependants.isEmpty())
        return solve(autoDependants);
    return appendVirtualComponentsToUninstall();
}

bool UninstallerCalculator::solveComponent(Component *component, const QString &version)
{
    Q_UNUSED(version)
    if (!component || !component->isInstalled())
        return true;

    const auto entry = m_localDependencyComponentHash.constFind(component->name());
    if (entry != m_localDependencyComponentHash.cend()) {
        const QSet<QString> installing = m_core->componentsToInstallNames();
        for (const QString &name : entry.value()) {
            Component *dependant = componentByPlainName(name);
            if (!dependant || !dependant->isInstalled()
                || m_resolvedNames.contains(dependant->name()) || installing.contains(dependant->name())) {
                continue;
            }
            if (dependant->isEssential() || dependant->forcedInstallation()) {
                appendError(InstallerCalculator::tr("Impossible dependency resolution detected. "
                    "Forced install component \"%1\" would be uninstalled because its "
                    "dependency \"%2\" is marked for uninstallation with reason: \"%3\".")
                        .arg(dependant->name(), component->name(), resolutionText(component)));
                return false;
            }
            if (!solveComponent(dependant))
                return false;
            insertResolution(dependant, AsDependency, component->name());
        }
    }
    // A component given twice, or reached again through another dependant,
    // stays once in the result.
    if (!m_resolvedNames.contains(component->name()))
        addResolved(component);
    return true;
}

bool UninstallerCalculator::appendVirtualComponentsToUninstall()
{
    QList<Component *> unneeded;
    const QList<Component *> all = m_core->components(PackageManagerCore::All);
    for (const QString &name : std::as_const(m_localVirtualComponents)) {
        Component *component = PackageManagerCore::componentByName(
            PackageManagerCore::checkableName(name), all);
        if (!component || !component->isInstalled() || m_resolvedNames.contains(component->name())
            || !component->autoDependencies().isEmpty() || component->forcedInstallation()
            || isRequiredVirtualPackage(component)) {
            continue;
        }
        unneeded.append(component);
        insertResolution(component, UnneededVirtual);
    }
    if (unneeded.isEmpty())
        return true;
    return solve(unneeded);
}

bool UninstallerCalculator::isRequiredVirtualPackage(Component *component)
{
    const QStringList dependants = m_core->localDependenciesToComponent(component);
    for (const QString &name : dependants) {
        Component *dependant = componentByPlainName(name);
        if (dependant && !m_resolvedNames.contains(dependant->name()))
            return true;
    }
    return m_core->isDependencyForRequestedComponent(component);
}

QString UninstallerCalculator::resolutionText(const Component *component) const
{
    switch (resolutionType(component)) {
    case Replacement:
        return tr("Components replaced by \"%1\":").arg(referencedComponent(component));
    case UnneededVirtual:
        return tr("Removing virtual components without existing dependencies:");
    case AsDependency:
        return tr("Components dependency \"%1\" removed:").arg(referencedComponent(component));
    case AsAutoDependency:
        return tr("Components autodependency \"%1\" removed:").arg(referencedComponent(component));
    default:
        return tr("Deselected Components:");
    }
}

} // namespace Tavlo
