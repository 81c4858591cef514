// Tree links, dependency lists, selection queries and the item updates of a
// component.
#include "component.h"

#include "abstractcomponentcore.h"
#include "component_p.h"
#include "componentswitches.h"
#include "errors.h"
#include "humanreadablesize.h"
#include "localpackagehub.h"
#include "utils.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFont>

#include <algorithm>

namespace Tavlo {

namespace {

QStringList splitValue(const QString &value)
{
    return splitCommaList(value);
}

} // namespace

Component *Component::parentComponent() const
{
    return d->m_parentComponent;
}

void Component::appendComponent(Component *component)
{
    if (d->m_core && d->m_core->isUpdater())
        throw Error(tr("Components cannot have children in updater mode."));

    if (component->isVirtual()) {
        d->m_allChildComponents.append(component);
    } else {
        // The children are kept sorted, so one insertion at the right place
        // keeps the order without sorting the whole list again. The list of
        // all children is these followed by the virtual ones: the same place
        // there, without building it again for every child of a wide tree.
        auto &children = d->m_childComponents;
        const qsizetype index = std::upper_bound(children.cbegin(), children.cend(), component,
                                                 SortingPriorityGreaterThan()) - children.cbegin();
        children.insert(index, component);
        d->m_allChildComponents.insert(index, component);
    }

    if (Component *oldParent = component->parentComponent())
        oldParent->removeComponent(component);
    component->d->m_parentComponent = this;
    setTristate(!d->m_childComponents.isEmpty());
}

void Component::removeComponent(Component *component)
{
    if (component->parentComponent() != this)
        return;
    component->d->m_parentComponent = nullptr;
    d->m_childComponents.removeAll(component);
    d->m_allChildComponents.removeAll(component);
}

QList<Component *> Component::descendantComponents() const
{
    if (d->m_core && d->m_core->isUpdater())
        return QList<Component *>();

    QList<Component *> result = d->m_allChildComponents;
    for (const Component *child : std::as_const(d->m_allChildComponents))
        result += child->descendantComponents();
    return result;
}

QStringList Component::dependencies() const
{
    return splitValue(d->m_vars.value(QStringLiteral("Dependencies")));
}

QStringList Component::localDependencies() const
{
    return splitValue(d->m_vars.value(QStringLiteral("LocalDependencies")));
}

QStringList Component::autoDependencies() const
{
    return splitValue(d->m_vars.value(QStringLiteral("AutoDependOn")));
}

QStringList Component::currentDependencies() const
{
    if (isInstalled() && !updateRequested())
        return localDependencies();
    return dependencies();
}

void Component::addDependency(const QString &newDependency)
{
    const QString key = QStringLiteral("Dependencies");
    const QString old = d->m_vars.value(key);
    setValue(key, old.isEmpty() ? newDependency : old + QLatin1String(", ") + newDependency);
}

void Component::addAutoDependOn(const QString &newDependOn)
{
    const QString key = QStringLiteral("AutoDependOn");
    const QString old = d->m_vars.value(key);
    setValue(key, old.isEmpty() ? newDependOn : old + QLatin1String(", ") + newDependOn);
}

bool Component::isAutoDependOn(const QSet<QString> &componentsToInstall) const
{
    QSet<QString> installedPackages;
    if (d->m_core && !autoDependencies().isEmpty() && !d->m_core->foundEssentialUpdate()) {
        const auto installed = d->m_core->localInstalledPackages();
        for (auto it = installed.cbegin(); it != installed.cend(); ++it)
            installedPackages.insert(it.key());
    }
    return isAutoDependOn(componentsToInstall, installedPackages);
}

bool Component::isAutoDependOn(const QSet<QString> &componentsToInstall,
                               const QSet<QString> &installedPackages) const
{
    const QStringList list = autoDependencies();
    if (list.isEmpty())
        return false;

    if (d->m_core && d->m_core->foundEssentialUpdate()) {
        // After an essential update only components to install count, and
        // one of them must be essential or a forced update.
        for (const QString &name : list) {
            if (!componentsToInstall.contains(name))
                return false;
        }
        const QSet<QString> distinct(list.cbegin(), list.cend());
        for (const QString &name : distinct) {
            Component *component = d->m_core->componentByName(name);
            if (!component)
                continue;
            if (component->value(QStringLiteral("Essential"), QStringLiteral("false")).toLower()
                    == QLatin1String("true")
                || component->isForcedUpdate()) {
                return true;
            }
        }
        return false;
    }

    // Every entry must be a component to install or an installed package.
    for (const QString &name : list) {
        if (!componentsToInstall.contains(name) && !installedPackages.contains(name))
            return false;
    }
    return true;
}

bool Component::isSelected() const
{
    return checkState() != Qt::Unchecked;
}

bool Component::installationRequested() const
{
    return installAction() == Install;
}

bool Component::isSelectedForInstallation() const
{
    return !isInstalled() && isSelected();
}

bool Component::uninstallationRequested() const
{
    if (d->m_core && d->m_core->isUpdater())
        return false;
    return isInstalled() && !isSelected();
}

bool Component::updateRequested() const
{
    return d->m_updateIsAvailable && isSelected() && !isUnstable();
}

bool Component::componentChangeRequested()
{
    return updateRequested() || isSelectedForInstallation() || uninstallationRequested();
}

void Component::updateModelData(const QString &key, const QString &value)
{
    if (key == QLatin1String("Virtual")) {
        setData(value.toLower() == QLatin1String("true")
                    ? ComponentSwitches::virtualComponentsFont() : QFont(),
                Qt::FontRole);
        if (Component *parent = d->m_parentComponent) {
            parent->removeComponent(this);
            parent->appendComponent(this);
        }
        emit virtualStateChanged();
        return;
    }

    static const QHash<QString, int> plainRoles = {
        { QStringLiteral("RemoteDisplayVersion"), RemoteDisplayVersionRole },
        { QStringLiteral("DisplayName"), Qt::DisplayRole },
        { QStringLiteral("DisplayVersion"), LocalDisplayVersionRole },
        { QStringLiteral("ReleaseDate"), ReleaseDateRole }
    };
    // Most keys are none of these: their length tells without hashing them.
    static const quint64 plainLengths = [] {
        quint64 lengths = 0;
        for (auto it = plainRoles.cbegin(); it != plainRoles.cend(); ++it)
            lengths |= quint64(1) << qMin<qsizetype>(it.key().size(), 63);
        return lengths;
    }();
    const quint64 length = quint64(1) << qMin<qsizetype>(key.size(), 63);
    const auto role = (plainLengths & length) ? plainRoles.constFind(key) : plainRoles.cend();
    if (role != plainRoles.cend()) {
        setData(value, role.value());
        return;
    }

    if (key == QLatin1String("UncompressedSize")) {
        setDataDeferred(UncompressedSizeRole);
        return;
    }

    if (key == QLatin1String("UpdateText") || key == QLatin1String("Description"))
        setDataDeferred(Qt::ToolTipRole);
}

QVariant Component::deferredData(int role) const
{
    if (role == UncompressedSizeRole) {
        return humanReadableSize(d->m_vars.value(QStringLiteral("UncompressedSizeSum"))
                                     .toLongLong());
    }
    if (role != Qt::ToolTipRole)
        return QVariant();

    const QString description = d->m_vars.value(QStringLiteral("Description"));
    const QString updateText = d->m_vars.value(QStringLiteral("UpdateText"));
    QString tooltip;
    if (d->m_core && d->m_core->isUpdater() && !updateText.isEmpty()) {
        tooltip = description + QLatin1String("<br><br>") + tr("Update Info: ") + updateText;
    } else {
        tooltip = QLatin1String("<html><body>") + description + QLatin1String("</body></html>");
    }
    if (isUnstable()) {
        tooltip += QLatin1String("<br>") + tr("There was an error loading the selected "
                                              "component. This component cannot be installed.");
    }
    // Most descriptions hold no link: the expression is not run for them.
    static const QRegularExpression externalLink(QStringLiteral("{external-link}='(.*?)'"));
    if (tooltip.contains(QLatin1String("{external-link}='")))
        tooltip.replace(externalLink, QStringLiteral("<a href=\"\\1\">\\1</a>"));
    return tooltip;
}

} // namespace Tavlo
