// Which components there are and which component a text means: listing by
// kind and pattern, names with version requirements, the
// components and installed packages that depend on a component.
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "component.h"
#include "componentmodel.h"
#include "globals.h"
#include "localpackagehub.h"
#include "utils.h"
#include "versioncompare.h"

#include <QtConcurrent/QtConcurrentFilter>
#include <QtCore/QRegularExpression>

namespace Tavlo {

namespace {

const QRegularExpression &requirementExpression()
{
    static const QRegularExpression compEx(QStringLiteral("^([<=>]+)(.*)$"));
    return compEx;
}

bool componentMatches(const Component *component, const QString &name, const QString &version)
{
    if (name.isEmpty() || component->name() != name)
        return false;
    if (version.isEmpty())
        return true;
    return PackageManagerCore::versionMatches(component->value(QStringLiteral("Version")),
                                              version);
}

// Whether one dependency text of another component names this component.
bool dependencyMatches(const Component *component, const QString &dependency)
{
    QString name;
    QString version;
    PackageManagerCore::parseNameAndVersion(dependency, &name, &version);
    return componentMatches(component, name, version);
}

// The names a dependency list's entries require, each entry read as every
// other reader of such lists reads it: "a", "a:>=1.0", "a-1.0", " a".
QStringList dependencyNames(const QString &text)
{
    QStringList names;
    for (const QString &name : PackageManagerCore::parseNames(splitCommaList(text))) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !names.contains(trimmed))
            names.append(trimmed);
    }
    return names;
}

} // namespace

QList<Component *> PackageManagerCore::components(ComponentTypes mask, const QString &regexp) const
{
    Q_D(const PackageManagerCore);
    const bool updater = isUpdater();

    QList<Component *> components;
    if (mask.testFlag(Root))
        components += updater ? d->m_updaterComponents : d->m_rootComponents;
    if (mask.testFlag(Replacements)) {
        components += updater ? d->m_updaterDependencyReplacements
                              : d->m_rootDependencyReplacements;
    }
    if (!updater) {
        if (mask.testFlag(Descendants)) {
            for (const Component *component : std::as_const(d->m_rootComponents))
                components += component->descendantComponents();
        }
    } else if (mask.testFlag(Dependencies)) {
        components += d->m_updaterComponentsDeps;
    }

    if (regexp.isEmpty())
        return components;

    const QRegularExpression expression(regexp);
    if (!expression.isValid())
        return QList<Component *>();
    return QtConcurrent::blockingFiltered(components, [&expression](const Component *component) {
        return expression.match(component->name()).hasMatch();
    });
}

QList<Component *> PackageManagerCore::components(const QString &regexp) const
{
    return components(All, regexp);
}

QList<Component *> PackageManagerCore::componentsMarkedForInstallation() const
{
    QList<Component *> marked;
    const QList<Component *> relevant = components(ComponentTypes(Root | Descendants));
    if (isUpdater()) {
        for (Component *component : relevant) {
            if (component->updateRequested())
                marked.append(component);
        }
        return marked;
    }
    for (Component *component : relevant) {
        if (component->isSelectedForInstallation()
            || (component->isInstalled() && !component->uninstallationRequested())) {
            marked.append(component);
        }
    }
    return marked;
}

Component *PackageManagerCore::componentByName(const QString &identifier) const
{
    Q_D(const PackageManagerCore);
    if (identifier.isEmpty())
        return nullptr;

    if (!d->m_componentByNameBuilt.loadAcquire()) {
        QMutexLocker lock(&d->m_componentByNameMutex);
        if (!d->m_componentByNameBuilt.loadRelaxed()) {
            const QList<Component *> all = components(AllNoReplacements);
            d->m_componentByNameHash.reserve(all.size());
            for (Component *component : all)
                d->m_componentByNameHash.insert(component->name(), component);
            d->m_componentByNameBuilt.storeRelease(1);
        }
    }

    QString name;
    QString version;
    parseNameAndVersion(identifier, &name, &version);
    Component *component = d->m_componentByNameHash.value(name);
    if (component && componentMatches(component, name, version))
        return component;
    return nullptr;
}

Component *PackageManagerCore::componentByName(const QString &identifier,
                                               const QList<Component *> &components)
{
    if (identifier.isEmpty())
        return nullptr;
    QString name;
    QString version;
    parseNameAndVersion(identifier, &name, &version);
    for (Component *component : components) {
        if (componentMatches(component, name, version))
            return component;
    }
    return nullptr;
}

void PackageManagerCore::parseNameAndVersion(const QString &requirement, QString *name,
                                             QString *version)
{
    if (requirement.isEmpty()) {
        if (name)
            name->clear();
        if (version)
            version->clear();
        return;
    }

    qsizetype position = requirement.indexOf(u':');
    if (position < 0)
        position = requirement.indexOf(u'-');
    if (position < 0) {
        if (name)
            *name = requirement;
        if (version)
            version->clear();
        return;
    }
    if (name)
        *name = requirement.left(position);
    if (version)
        *version = requirement.mid(position + 1);
}

QStringList PackageManagerCore::parseNames(const QStringList &requirements)
{
    QStringList names;
    names.reserve(requirements.size());
    for (const QString &requirement : requirements) {
        QString name;
        parseNameAndVersion(requirement, &name, nullptr);
        names.append(name);
    }
    return names;
}

bool PackageManagerCore::versionMatches(const QString &version, const QString &requirement)
{
    QString op = QStringLiteral("=");
    QString required = requirement;
    const QRegularExpressionMatch match = requirementExpression().match(requirement);
    if (match.hasMatch()) {
        op = match.captured(1);
        required = match.captured(2);
    }

    if (op.contains(u'=') && version == required)
        return true;
    const int comparison = LumoUpdater::compareVersion(required, version);
    if (op.contains(u'<') && comparison > 0)
        return true;
    if (op.contains(u'>'))
        return comparison < 0;
    return false;
}

QList<Component *> PackageManagerCore::dependees(const Component *component) const
{
    QList<Component *> dependees;
    if (!component)
        return dependees;
    const QList<Component *> all = components(All);
    for (Component *candidate : all) {
        const QStringList dependencies = candidate->dependencies();
        for (const QString &dependency : dependencies) {
            if (dependencyMatches(component, dependency))
                dependees.append(candidate);
        }
    }
    return dependees;
}

bool PackageManagerCore::isDependencyForRequestedComponent(const Component *component) const
{
    if (!component)
        return false;
    const bool updater = isUpdater();
    const bool packageManager = isPackageManager();
    const QList<Component *> all = components(All);
    for (const Component *candidate : all) {
        if (!candidate || !candidate->isSelected())
            continue;
        const bool installed = candidate->isInstalled();
        if (!((updater && installed) || (packageManager && !installed)))
            continue;
        const QStringList dependencies = candidate->dependencies();
        for (const QString &dependency : dependencies) {
            if (dependencyMatches(component, dependency))
                return true;
        }
    }
    return false;
}

QStringList PackageManagerCore::localDependenciesToComponent(const Component *component) const
{
    QStringList names;
    if (!component)
        return names;
    const auto installed = const_cast<PackageManagerCore *>(this)->localInstalledPackages();
    for (auto it = installed.cbegin(); it != installed.cend(); ++it) {
        for (const QString &dependency : it.value().dependencies) {
            if (dependencyMatches(component, dependency))
                names.append(it.key());
        }
    }
    return names;
}

void PackageManagerCore::selectComponent(const QString &id)
{
    Q_D(PackageManagerCore);
    d->setComponentSelection(id, Qt::Checked);
}

void PackageManagerCore::deselectComponent(const QString &id)
{
    Q_D(PackageManagerCore);
    d->setComponentSelection(id, Qt::Unchecked);
}

void PackageManagerCorePrivate::setComponentSelection(const QString &id, Qt::CheckState state)
{
    ComponentModel *model = isUpdater() ? m_core->updaterComponentModel()
                                        : m_core->defaultComponentModel();
    Component *component = m_core->componentByName(id);
    if (!component) {
        qCWarning(lcInstallerInstallLog).nospace() << "Unable to set selection for: " << id
                                                   << ". Component not found.";
        return;
    }
    if (!model)
        return;
    const QModelIndex index = model->indexFromComponentName(component->treeName());
    if (index.isValid())
        model->setData(index, QVariant(int(state)), Qt::CheckStateRole);
}

// -- The component lists and dependency hashes that lookups and calculators read

void PackageManagerCore::appendRootComponent(Component *component)
{
    Q_D(PackageManagerCore);
    d->clearComponentByNameHash();
    d->m_rootComponents.append(component);
    emit componentAdded(component);
}

void PackageManagerCore::appendUpdaterComponent(Component *component)
{
    Q_D(PackageManagerCore);
    d->clearComponentByNameHash();
    component->setUpdateAvailable(true);
    d->m_updaterComponents.append(component);
    emit componentAdded(component);
}

void PackageManagerCore::createAutoDependencyHash(const QString &component,
                                                  const QString &oldValue,
                                                  const QString &newValue) const
{
    Q_D(const PackageManagerCore);
    auto &hash = const_cast<PackageManagerCorePrivate *>(d)->m_autoDependencyComponentHash;
    // Keyed by the name alone: the calculators look dependants up by name.
    const QStringList oldNames = dependencyNames(oldValue);
    for (const QString &name : oldNames) {
        auto entry = hash.find(name);
        if (entry == hash.end())
            continue;
        entry->removeAll(component);
        if (entry->isEmpty())
            hash.erase(entry);
    }
    const QStringList newNames = dependencyNames(newValue);
    for (const QString &name : newNames) {
        QStringList &dependants = hash[name];
        if (!dependants.contains(component))
            dependants.append(component);
    }
}

void PackageManagerCore::createLocalDependencyHash(const QString &component,
                                                   const QString &dependencies) const
{
    Q_D(const PackageManagerCore);
    auto &hash = const_cast<PackageManagerCorePrivate *>(d)->m_localDependencyComponentHash;
    const QStringList names = dependencyNames(dependencies);
    for (const QString &name : names) {
        QStringList &dependants = hash[name];
        if (!dependants.contains(component))
            dependants.append(component);
    }
}

} // namespace Tavlo
