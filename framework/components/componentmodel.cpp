#include "componentmodel.h"

#include "abstractcomponentcore.h"
#include "component.h"
#include "componentswitches.h"
#include "iconcache.h"

#include <QtCore/QMultiMap>
#include <QtGui/QColor>

#include <algorithm>

namespace Tavlo {

namespace {

const QList<Qt::CheckState> scCheckStates = { Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked };

} // namespace

ComponentModel::ComponentModel(int columns, AbstractComponentCore *core)
    : QAbstractItemModel(core)
    , m_core(core)
{
    m_headerData.insert(0, columns, QVariant());
    qRegisterMetaType<ModelState>("Tavlo::ComponentModel::ModelState");
    qRegisterMetaType<ModelStateFlag>("Tavlo::ComponentModel::ModelStateFlag");
}

ComponentModel::~ComponentModel() = default;

// Only column 0 has children, as item views expect: the other columns of a
// row are cells beside it, not further parents.
QModelIndex ComponentModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || row >= rowCount(parent) || column < 0 || column >= columnCount())
        return QModelIndex();

    if (parent.isValid()) {
        if (Component *child = componentFromIndex(parent)->childAt(row))
            return createIndex(row, column, child);
        return QModelIndex();
    }
    return createIndex(row, column, m_rootComponentList.at(row));
}

QModelIndex ComponentModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const Component *component = componentFromIndex(child);
    if (!component)
        return QModelIndex();
    if (const Component *parent = component->parentComponent())
        return indexFromComponentName(parent->treeName());
    return QModelIndex();
}

int ComponentModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_rootComponentList.count());
    if (parent.column() != 0)
        return 0;
    const Component *component = componentFromIndex(parent);
    return component ? component->childCount() : 0;
}

int ComponentModel::columnCount(const QModelIndex &) const
{
    return int(m_headerData.size());
}

QVariant ComponentModel::data(const QModelIndex &index, int role) const
{
    const Component *component = componentFromIndex(index);
    if (!component)
        return QVariant();

    const int column = index.column();
    if (column == 1) {
        if (role == Qt::DecorationRole)
            return IconCache::instance()->icon(component->installAction());
        if (role == Qt::ToolTipRole) {
            switch (component->installAction()) {
            case ComponentModelHelper::Install:
                return tr("Component is marked for installation.");
            case ComponentModelHelper::Uninstall:
                return tr("Component is marked for uninstallation.");
            case ComponentModelHelper::KeepInstalled:
                return tr("Component is installed.");
            case ComponentModelHelper::KeepUninstalled:
                return tr("Component is not installed.");
            }
            return QString();
        }
        return QVariant();
    }

    if (column >= 2) {
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
            return component->data(Qt::UserRole + column);
        if (role == Qt::CheckStateRole)
            return QVariant();
    }

    if (role == Qt::CheckStateRole) {
        if (!component->isCheckable() || component->isUnstable())
            return QVariant();
        if (!m_core->isUpdater() && !component->autoDependencies().isEmpty())
            return QVariant();
        return component->data(Qt::CheckStateRole);
    }
    if (role == ComponentModelHelper::ExpandedByDefaultRole)
        return component->isExpandedByDefault();
    if (role == Qt::ForegroundRole && component->isUnstable())
        return QColor(Qt::darkGray);
    return component->data(role);
}

bool ComponentModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Component *component = componentFromIndex(index);
    if (!component)
        return false;

    if (role != Qt::CheckStateRole) {
        component->setData(value, role);
        emit dataChanged(index, index);
        return true;
    }
    if (index.column() != 0)
        return false;

    ComponentSet components = { component };
    const QList<Component *> descendants = component->childItems();
    components.unite(ComponentSet(descendants.cbegin(), descendants.cend()));

    Qt::CheckState state = Qt::CheckState(value.toInt());
    // A view cycling a tristate box asks for "partially": it means a toggle.
    if (state == Qt::PartiallyChecked)
        state = component->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;

    const QSet<QModelIndex> changed = updateCheckedState(components, state);
    for (const QModelIndex &changedIndex : changed)
        emit dataChanged(changedIndex, changedIndex);
    updateAndEmitModelState();
    return true;
}

QVariant ComponentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section >= 0 && section < columnCount() && orientation == Qt::Horizontal
        && role == Qt::DisplayRole) {
        return m_headerData.at(section);
    }
    return QVariant();
}

bool ComponentModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                   int role)
{
    if (section >= 0 && section < columnCount() && orientation == Qt::Horizontal
        && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        m_headerData.replace(section, value);
        emit headerDataChanged(orientation, section, section);
        return true;
    }
    return false;
}

Qt::ItemFlags ComponentModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (const Component *component = componentFromIndex(index))
        return component->flags();
    return Qt::ItemFlags(49);
}

Component *ComponentModel::componentFromIndex(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Component *>(index.internalPointer()) : nullptr;
}

QModelIndex ComponentModel::indexFromComponentName(const QString &name) const
{
    if (m_indexByNameCache.isEmpty()) {
        for (int i = 0; i < m_rootComponentList.count(); ++i)
            collectComponents(m_rootComponentList.at(i), index(i, 0));
    }
    return m_indexByNameCache.value(name);
}

QModelIndex ComponentModel::indexOf(const Component *component) const
{
    if (!component)
        return QModelIndex();
    if (!m_indexByNameCache.isEmpty())
        return m_indexByNameCache.value(component->treeName());
    const Component *parent = component->parentComponent();
    if (!parent) {
        const int row = int(m_rootComponentList.indexOf(component));
        return row < 0 ? QModelIndex() : index(row, 0);
    }
    const QModelIndex parentIndex = indexOf(parent);
    if (!parentIndex.isValid())
        return QModelIndex();
    for (int row = 0; row < parent->childCount(); ++row) {
        if (parent->childAt(row) == component)
            return index(row, 0, parentIndex);
    }
    return QModelIndex();
}

void ComponentModel::collectComponents(Component *component, const QModelIndex &parent) const
{
    m_indexByNameCache.insert(component->treeName(), parent);
    for (int i = 0; i < component->childCount(); ++i)
        collectComponents(component->childAt(i), index(i, 0, parent));
}

ComponentModel::ComponentSet ComponentModel::stateSet(Qt::CheckState state) const
{
    return m_currentCheckedState.value(state);
}

QSet<Component *> ComponentModel::checked() const
{
    return stateSet(Qt::Checked);
}

QSet<Component *> ComponentModel::partially() const
{
    return stateSet(Qt::PartiallyChecked);
}

QSet<Component *> ComponentModel::unchecked() const
{
    return stateSet(Qt::Unchecked);
}

QSet<Component *> ComponentModel::uncheckable() const
{
    return m_uncheckable;
}

AbstractComponentCore *ComponentModel::core() const
{
    return m_core;
}

ComponentModel::ModelState ComponentModel::checkedState() const
{
    return m_modelState;
}

bool ComponentModel::componentsSelected() const
{
    if (m_core->isInstaller() || m_core->isUpdater())
        return !checked().isEmpty();

    if (!m_modelState.testFlag(DefaultChecked))
        return true;
    return std::any_of(m_uncheckable.cbegin(), m_uncheckable.cend(), [](Component *component) {
        return component->forcedInstallation() && !component->isInstalled();
    });
}

void ComponentModel::reset(QList<Component *> rootComponents)
{
    beginResetModel();
    m_uncheckable.clear();
    m_indexByNameCache.clear();
    m_rootComponentList.clear();
    m_modelState = rootComponents.isEmpty() ? ModelState(QFlag(-1)) : ModelState(DefaultChecked);
    for (const Qt::CheckState state : scCheckStates)
        m_initialCheckedState.insert(state, ComponentSet());
    m_currentCheckedState = m_initialCheckedState;

    const bool showVirtual = m_core->isUpdater() || ComponentSwitches::virtualComponentsVisible();
    for (Component *component : std::as_const(rootComponents)) {
        connect(component, &Component::virtualStateChanged, this,
                &ComponentModel::onVirtualStateChanged, Qt::UniqueConnection);
        if (!component->isVirtual() || showVirtual)
            m_rootComponentList.append(component);
    }
    endResetModel();
    postModelReset();
}

void ComponentModel::postModelReset()
{
    QList<Component *> components = m_rootComponentList;
    if (!m_core->isUpdater()) {
        for (Component *root : std::as_const(m_rootComponentList))
            components += root->childItems();
    }

    ComponentSet checkedComponents;
    for (Component *component : std::as_const(components)) {
        if (component->checkState() == Qt::Checked)
            checkedComponents.insert(component);
        connect(component, &Component::virtualStateChanged, this,
                &ComponentModel::onVirtualStateChanged, Qt::UniqueConnection);
    }
    // Brings the tristate ancestors of the checked components in line.
    updateCheckedState(checkedComponents, Qt::Checked);

    for (Component *component : std::as_const(components)) {
        if (!component->isCheckable())
            m_uncheckable.insert(component);
        m_initialCheckedState[component->checkState()].insert(component);
    }
    m_currentCheckedState = m_initialCheckedState;
    updateAndEmitModelState();
}

void ComponentModel::setCheckedState(ModelStateFlag state)
{
    switch (state) {
    case AllChecked:
        updateCheckedState(m_currentCheckedState.value(Qt::Unchecked), Qt::Checked);
        break;
    case AllUnchecked:
        updateCheckedState(m_currentCheckedState.value(Qt::Checked), Qt::Unchecked);
        break;
    case DefaultChecked:
        updateCheckedState(m_currentCheckedState.value(Qt::Checked), Qt::Unchecked);
        updateCheckedState(m_initialCheckedState.value(Qt::Checked), Qt::Checked);
        break;
    default:
        break;
    }
    updateAndEmitModelState();
}

void ComponentModel::onVirtualStateChanged()
{
    reset(m_core->components(AbstractComponentCore::Root));
}

QSet<QModelIndex> ComponentModel::updateCheckedState(const ComponentSet &components,
                                                     Qt::CheckState state)
{
    // The set and all its ancestors, each once, ordered by tree name so that
    // every child comes after its parent.
    QMultiMap<QString, Component *> nodes;
    for (Component *component : components) {
        for (Component *node = component; node; node = node->parentComponent()) {
            const QString treeName = node->treeName();
            if (nodes.values(treeName).contains(node))
                break;
            nodes.insert(treeName, node);
        }
    }

    QSet<QModelIndex> changed;
    const QList<Component *> ordered = nodes.values();
    const bool updater = m_core->isUpdater();
    for (auto it = ordered.crbegin(); it != ordered.crend(); ++it) {
        Component *node = *it;
        if (!node->isEnabled() || node->isUnstable())
            continue;
        if (!updater) {
            if (node->forcedInstallation() && node->checkState() != Qt::Unchecked)
                continue;
            if (!node->autoDependencies().isEmpty())
                continue;
        }

        Qt::CheckState newState = state;
        if (node->isTristate()) {
            const int count = node->childCount();
            bool anyChecked = false;
            bool anyUnchecked = false;
            bool anyPartial = false;
            for (int i = 0; i < count && !anyPartial; ++i) {
                switch (node->childAt(i)->checkState()) {
                case Qt::Checked:
                    anyChecked = true;
                    break;
                case Qt::Unchecked:
                    anyUnchecked = true;
                    break;
                case Qt::PartiallyChecked:
                    anyPartial = true;
                    break;
                }
            }
            if (count == 0 || anyPartial || (anyChecked && anyUnchecked))
                newState = Qt::PartiallyChecked;
            else
                newState = anyChecked ? Qt::Checked : Qt::Unchecked;
        }

        if (newState == node->checkState())
            continue;
        node->setCheckState(newState);
        changed.insert(indexOf(node));
        for (const Qt::CheckState each : scCheckStates)
            m_currentCheckedState[each].remove(node);
        m_currentCheckedState[newState].insert(node);
    }
    return changed;
}

void ComponentModel::updateAndEmitModelState()
{
    if (m_rootComponentList.isEmpty()) {
        m_modelState = ModelState(QFlag(-1));
        return;
    }

    m_modelState = m_currentCheckedState == m_initialCheckedState ? ModelState(DefaultChecked)
                                                                  : ModelState(PartiallyChecked);
    const bool noneChecked = m_currentCheckedState.value(Qt::Checked).isEmpty();
    const bool noneUnchecked = m_currentCheckedState.value(Qt::Unchecked).isEmpty();
    const bool nonePartial = m_currentCheckedState.value(Qt::PartiallyChecked).isEmpty();
    if (noneChecked && nonePartial) {
        m_modelState &= ~ModelState(PartiallyChecked);
        m_modelState |= AllUnchecked;
    }
    if (noneUnchecked && nonePartial) {
        m_modelState &= ~ModelState(PartiallyChecked);
        m_modelState |= AllChecked;
    }
    emit checkStateChanged(m_modelState);
}

} // namespace Tavlo
