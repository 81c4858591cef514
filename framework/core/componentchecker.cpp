#include "componentchecker.h"

#include "component.h"
#include "packagemanagercore.h"

#include <QtCore/QHash>

#include <algorithm>

namespace Tavlo {

namespace ComponentChecker {

namespace {

// The lookups over all components of a core that the checks need. Made once
// per tree: searching the whole tree again for every component made a check
// of the tree quadratic.
struct TreeIndex
{
    explicit TreeIndex(const AbstractComponentCore *core)
    {
        const QList<Component *> all = core->components(AbstractComponentCore::All);
        for (Component *component : all) {
            if (!component->name().isEmpty())
                byName[component->name()].append(component);
            const QStringList dependencies = component->dependencies();
            for (const QString &dependency : dependencies) {
                QString name;
                QString version;
                PackageManagerCore::parseNameAndVersion(dependency, &name, &version);
                if (!name.isEmpty())
                    requiredVersions[name].append(version);
            }
        }
    }

    // Whether a dependency of any component names this one (what
    // PackageManagerCore::dependees finds).
    bool hasDependees(const Component *component) const
    {
        const auto it = requiredVersions.constFind(component->name());
        if (it == requiredVersions.cend())
            return false;
        const QString version = component->value(QStringLiteral("Version"));
        return std::any_of(it->cbegin(), it->cend(), [&version](const QString &required) {
            return required.isEmpty() || PackageManagerCore::versionMatches(version, required);
        });
    }

    // The first component in list order that the dependency names, with
    // its version requirement if any (what PackageManagerCore::componentByName
    // finds in the list of all).
    Component *find(const QString &dependency) const
    {
        QString name;
        QString version;
        PackageManagerCore::parseNameAndVersion(dependency, &name, &version);
        const QList<Component *> candidates = byName.value(name);
        for (Component *candidate : candidates) {
            if (version.isEmpty()
                || PackageManagerCore::versionMatches(candidate->value(QStringLiteral("Version")), version)) {
                return candidate;
            }
        }
        return nullptr;
    }

    QHash<QString, QList<Component *>> byName;
    QHash<QString, QStringList> requiredVersions;
};

QStringList check(Component *component, const TreeIndex &tree)
{
    QStringList checkResult;
    AbstractComponentCore *core = component->packageManagerCore();
    const QString name = component->name();
    const bool hasChildren = component->childCount() != 0;
    const QString defaultValue = component->variables().value(QStringLiteral("Default"));
    const bool defaultIsScript = defaultValue.compare(QLatin1String("script"),
                                                      Qt::CaseInsensitive) == 0;
    const bool defaultIsTrue = defaultValue.compare(QLatin1String("true"),
                                                    Qt::CaseInsensitive) == 0;
    const QStringList autoDependencies = component->autoDependencies();
    const bool hasAutoDependencies = !autoDependencies.isEmpty();
    const bool hasDependees = tree.hasDependees(component);
    // The "Default" warnings come in pairs: a script value, then "true".
    const auto addDefaultWarnings = [&](const char *situation) {
        if (defaultIsScript) {
            checkResult << QString::fromLatin1("Component %1 specifies script value for "
                "\"Default\" property %2").arg(name, QLatin1String(situation));
        }
        if (defaultIsTrue) {
            checkResult << QString::fromLatin1("Component %1 specifies \"Default\" property %2")
                               .arg(name, QLatin1String(situation));
        }
    };

    if (hasChildren && !component->archives().isEmpty()) {
        checkResult << QString::fromLatin1("Component %1 contains data to be installed while "
            "having child components. This may not work properly.").arg(name);
    }
    if (hasAutoDependencies) {
        if (component->forcedInstallation()) {
            checkResult << QString::fromLatin1("Component %1 specifies \"ForcedInstallation\" "
                "property together with \"AutoDependOn\" list. This combination of states may "
                "not work properly.").arg(name);
        }
        addDefaultWarnings("together with \"AutoDependOn\" list. This combination of states "
                           "may not work properly.");
        if (hasDependees) {
            checkResult << QString::fromLatin1("Other components depend on auto dependent "
                "component %1. This may not work properly.").arg(name);
        }
    }

    if (!core->isInstaller())
        return checkResult;

    if (component->isTristate()) {
        addDefaultWarnings("while not being a leaf node. The \"Default\" property will get a "
                           "\"false\" value.");
    }
    if (!component->isCheckable()) {
        addDefaultWarnings("while being not checkable. The \"Default\" property will get a "
                           "\"false\" value.");
    }
    if (hasChildren) {
        if (hasAutoDependencies) {
            checkResult << QString::fromLatin1("Component %1 auto depends on other components "
                "while having child components. This will not work properly.").arg(name);
        }
        if (!component->dependencies().isEmpty()) {
            checkResult << QString::fromLatin1("Component %1 depends on other components while "
                "having child components. This will not work properly.").arg(name);
        }
        if (hasDependees) {
            checkResult << QString::fromLatin1("Other components depend on component %1 which "
                "has child components. This will not work properly.").arg(name);
        }
    }

    for (const QString &autoDependency : autoDependencies) {
        Component *found = tree.find(autoDependency);
        if (found && found->childCount() != 0) {
            checkResult << QString::fromLatin1("Component %1 auto depends on component %2 which "
                "has children components. This will not work properly.").arg(name, found->name());
        }
    }
    return checkResult;
}

} // namespace

QStringList checkComponent(Component *component)
{
    if (!component || !component->packageManagerCore())
        return QStringList();
    return check(component, TreeIndex(component->packageManagerCore()));
}

QStringList checkComponents(const QList<Component *> &components)
{
    QStringList checkResult;
    QHash<const AbstractComponentCore *, TreeIndex> trees;
    for (Component *component : components) {
        const AbstractComponentCore *core = component ? component->packageManagerCore() : nullptr;
        if (!core)
            continue;
        auto tree = trees.find(core);
        if (tree == trees.end())
            tree = trees.insert(core, TreeIndex(core));
        checkResult += check(component, *tree);
    }
    return checkResult;
}

} // namespace ComponentChecker

} // namespace Tavlo
