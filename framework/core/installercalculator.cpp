/*
 * Works out what a run has to install from the marked aliases and components. Aliases are solved
 * first, then the remaining components, each by a depth-first walk that handles dependencies
 * before the component needing them. After each list, components that depend automatically on what
 * was just added are looked up and solved as a further list, until a scan finds none. The resolved
 * names are shared by all these steps, and the recorded reasons supply the text of recursion
 * errors.
 */
#include "installercalculator.h"

#include "component.h"
#include "componentalias.h"
#include "componentmodel.h"
#include "globals.h"
#include "localpackagehub.h"
#include "packagemanagercore.h"
#include "settings.h"
#include "versioncompare.h"

#include <QtCore/QRegularExpression>

namespace Tavlo {

namespace {

// The version of a requirement without its leading operators.
QString strippedVersion(const QString &version)
{
    // For example, ">=1.2" gives "1.2", while "1.2" does not match and is returned as it is.
    static const QRegularExpression operators(QStringLiteral("^([<=>]+)(.*)$"));
    const QRegularExpressionMatch match = operators.match(version);
    return match.hasMatch() ? match.captured(2) : version;
}

} // namespace

InstallerCalculator::InstallerCalculator(PackageManagerCore *core,
        const QHash<QString, QStringList> &autoDependencyComponentHash)
    : CalculatorBase(core)
    , m_autoDependencyComponentHash(autoDependencyComponentHash)
{
}

InstallerCalculator::~InstallerCalculator() = default;

bool InstallerCalculator::solve()
{
    if (!solve(m_core->aliasesMarkedForInstallation()))
        return false;

    // What the aliases brought is already resolved.
    QList<Component *> components = m_core->componentsMarkedForInstallation();
    // A component both marked and brought by an alias would otherwise reach the name check in
    // solve() and be reported as a recursion.
    components.removeIf([this](Component *component) {
        return m_resolvedComponents.contains(component);
    });
    return solve(components);
}

bool InstallerCalculator::solve(const QList<Component *> &components)
{
    // Reached when nothing is marked, or when everything an alias lists is resolved already.
    if (components.isEmpty())
        return true;

    QList<Component *> withDependencies;
    for (Component *component : components) {
        if (!component)
            continue;
        if (m_resolvedNames.contains(component->name())) {
            appendError(recursionError(component));
            return false;
        }
        // Components without dependencies go first, so that the walk over the others finds them
        // resolved and skips them.
        if (component->currentDependencies().isEmpty())
            addComponentForInstall(component);
        else
            withDependencies.append(component);
    }

    for (Component *component : std::as_const(withDependencies)) {
        if (!solveComponent(component))
            return false;
    }

    // Scanned only once the whole list is solved, because an automatic dependency is judged
    // against the names resolved so far.
    const QSet<Component *> found = autodependencyComponents();
    if (found.isEmpty())
        return true;
    // What was found may trigger further automatic dependencies, so it goes through the same
    // steps. The set gives these components no particular order.
    return solve(QList<Component *>(found.cbegin(), found.cend()));
}

bool InstallerCalculator::solve(const QList<ComponentAlias *> &aliases)
{
    QList<ComponentAlias *> withAliases;
    for (ComponentAlias *alias : aliases) {
        if (!alias)
            continue;
        // Only this first pass treats a known alias as an error. If X requires Y and both are
        // marked, Y is added here, and solveAlias() later accepts it as done when it comes to X.
        if (m_componentAliases.contains(alias->name())) {
            appendError(tr("Recursion detected, component alias \"%1\" already added.")
                            .arg(alias->name()));
            return false;
        }
        if (!alias->aliases().isEmpty())
            withAliases.append(alias);
        else if (!addComponentsFromAlias(alias))
            return false;
    }

    for (ComponentAlias *alias : std::as_const(withAliases)) {
        if (!solveAlias(alias))
            return false;
    }
    return true;
}

// Adds the aliases this one requires before its own components. An alias reached by two ways is
// added once: if A requires B and C, and both require D, D is added through B and found by name
// through C.
bool InstallerCalculator::solveAlias(ComponentAlias *alias)
{
    // The core refuses cyclic alias definitions before anything is solved.
    const QList<ComponentAlias *> required = alias->aliases();
    for (ComponentAlias *requiredAlias : required) {
        if (!solveAlias(requiredAlias))
            return false;
    }
    if (m_componentAliases.contains(alias->name()))
        return true;
    return addComponentsFromAlias(alias);
}

bool InstallerCalculator::addComponentsFromAlias(ComponentAlias *alias)
{
    QList<Component *> collected;
    const QList<Component *> components = alias->components();
    for (Component *component : components) {
        // A name listed twice would otherwise read as a recursion.
        if (m_resolvedNames.contains(component->name()) || collected.contains(component))
            continue;
        collected.append(component);
        // The result is not needed: without a model there is no check state to set, but the
        // component is still resolved.
        updateCheckState(component, Qt::Checked);
        // Recorded before solve(), so that an error raised there can name the alias as the reason.
        insertResolution(component, ByAlias, alias->name());
    }
    // Recorded even when nothing was collected, so that another alias requiring this one does not
    // process it again.
    m_componentAliases.insert(alias->name());
    return solve(collected);
}

bool InstallerCalculator::updateCheckState(Component *component, Qt::CheckState state)
{
    ComponentModel *model = m_core->isUpdater() ? m_core->updaterComponentModel()
                                                : m_core->defaultComponentModel();
    if (!model)
        return false;
    const QModelIndex index = model->indexFromComponentName(component->treeName());
    return model->setData(index, int(state), Qt::CheckStateRole);
}

// Walks the dependencies depth first and adds the component after them. The version, empty by
// default, is the one a requirement asks for and is handed on to addComponentForInstall().
bool InstallerCalculator::solveComponent(Component *component, const QString &version)
{
    QString workingVersion = version;
    const QStringList dependencies = component->currentDependencies();
    for (const QString &dependencyText : dependencies) {
        Component *dependency = m_core->componentByName(dependencyText);
        if (!dependency) {
            const QString message = tr("Cannot find missing dependency \"%1\" for \"%2\".")
                                        .arg(dependencyText, component->name());
            appendError(message);
            // With unstable components allowed, the message is still kept, but only this component
            // is marked and its other dependencies are followed.
            if (m_core->settings().allowUnstableComponents()) {
                component->setUnstable(Component::MissingDependency, message);
                continue;
            }
            return false;
        }

        QString requiredVersion;
        PackageManagerCore::parseNameAndVersion(dependencyText, nullptr, &requiredVersion);
        bool newerVersion = false;
        const QString installedVersion = dependency->value(QStringLiteral("InstalledVersion"));
        if (!requiredVersion.isEmpty() && !installedVersion.isEmpty()) {
            // An installed dependency older than the requirement is brought up
            // to it, whatever the operator says.
            const QString required = strippedVersion(requiredVersion);
            // With ">=2.0" required and "1.5" installed, "2.0" compares higher, so the dependency
            // is not skipped below although it is installed, and "2.0" is passed down to it.
            if (LumoUpdater::compareVersion(required, strippedVersion(installedVersion)) > 0) {
                newerVersion = true;
                workingVersion = required;
            }
        }

        // The walk stops at an installed dependency that needs no change; what it depends on in
        // turn is not looked at.
        if (dependency->isInstalled() && !newerVersion && !dependency->updateRequested())
            continue;
        if (m_resolvedNames.contains(dependency->name())
            || m_resolvedNames.contains(component->name())) {
            continue;
        }

        // Meeting the same pair of component and dependency again means the walk came back in a
        // circle. If A needs B and B needs A, the pairs A-B and B-A are noted, then A meets B a
        // second time and the solve fails. The set is fetched for each dependency, since the
        // recursive call adds to the same container.
        QSet<Component *> &visited = m_visitedComponents[component];
        if (visited.contains(dependency)) {
            m_error = recursionError(component);
            qCWarning(lcInstallerInstallLog).noquote() << m_error;
            return false;
        }
        visited.insert(dependency);
        insertResolution(dependency, AsDependency, component->name());
        if (!solveComponent(dependency, workingVersion))
            return false;
    }

    if (!m_resolvedNames.contains(component->name())) {
        addComponentForInstall(component, workingVersion);
        insertResolution(component, DependenciesResolved);
    }
    return true;
}

void InstallerCalculator::addComponentForInstall(Component *component, const QString &version)
{
    // Noted before the return below, so that a component already installed can still bring in
    // automatic dependencies. The list keeps the order and the set prevents duplicates.
    if (!m_pendingForAutoScanSet.contains(component)) {
        m_pendingForAutoScanSet.insert(component);
        m_pendingForAutoScan.append(component);
    }
    // An installed component is left out, unless this is an updater and an update for it is
    // available.
    if (component->isInstalled(version)
        && (!m_core->isUpdater() || !component->isUpdateAvailable())) {
        return;
    }
    addResolved(component);
}

bool InstallerCalculator::isAutoDependOn(const Component *component)
{
    // The installed names are read once and kept for the calculator's lifetime, as this is asked
    // for each candidate.
    if (!m_installedNamesRead) {
        const auto installed = m_core->localInstalledPackages();
        for (auto it = installed.cbegin(); it != installed.cend(); ++it)
            m_installedNames.insert(it.key());
        m_installedNamesRead = true;
    }
    return component->isAutoDependOn(m_resolvedNames, m_installedNames);
}

// Looks only at components noted since the last scan. The hash leads from a component's name to
// the names of candidates that may depend on it automatically; isAutoDependOn() then decides from
// the resolved and installed names.
QSet<Component *> InstallerCalculator::autodependencyComponents()
{
    QSet<Component *> found;
    const bool updater = m_core->isUpdater();
    for (const Component *pending : std::as_const(m_pendingForAutoScan)) {
        const auto entry = m_autoDependencyComponentHash.constFind(pending->name());
        if (entry == m_autoDependencyComponentHash.cend())
            continue;
        // In an updater, a component that is not being updated triggers nothing.
        if (updater && !pending->updateRequested())
            continue;

        for (const QString &name : entry.value()) {
            if (m_resolvedNames.contains(name))
                continue;
            // The hash holds plain names, which may contain a dash.
            Component *candidate =
                m_core->componentByName(PackageManagerCore::checkableName(name));
            if (!candidate)
                continue;
            if (candidate->isInstalled() && !(updater && candidate->isUpdateAvailable()))
                continue;
            if (m_resolvedNames.contains(candidate->name()))
                continue;
            if (isAutoDependOn(candidate)) {
                found.insert(candidate);
                insertResolution(candidate, AsAutoDependency);
            }
        }
    }
    // Emptied so that the next round in solve() starts from what that round adds.
    m_pendingForAutoScan.clear();
    m_pendingForAutoScanSet.clear();
    return found;
}

QString InstallerCalculator::resolutionText(const Component *component) const
{
    switch (resolutionType(component)) {
    case AsDependency:
        return tr("Components added as dependency for \"%1\":").arg(referencedComponent(component));
    case AsAutoDependency:
        return tr("Components added as automatic dependencies:");
    case DependenciesResolved:
        return tr("Components that have resolved dependencies:");
    case ByAlias:
        // The name filled in here is the alias's, stored by addComponentsFromAlias(), not a
        // component's.
        return tr("Components selected by alias \"%1\":").arg(referencedComponent(component));
    default:
        return tr("Selected components without dependencies:");
    }
}

QString InstallerCalculator::recursionError(const Component *component) const
{
    // Both values are filled in by one arg() call, so a percent sign with a digit in a name is not
    // taken for a place marker.
    return tr("Recursion detected, component \"%1\" already added with reason: \"%2\"")
        .arg(component->name(), resolutionText(component));
}

} // namespace Tavlo
