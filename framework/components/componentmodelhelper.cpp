#include "componentmodelhelper.h"

#include "component.h"
#include "component_p.h"
#include "componentswitches.h"

#include <atomic>

namespace Tavlo {

namespace {

// The edit role and the display role are one value.
int storedRole(int role)
{
    return role == Qt::EditRole ? int(Qt::DisplayRole) : role;
}

const Qt::ItemFlags scDefaultFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                   | Qt::ItemIsEnabled);

ComponentModelHelper::InstallAction installActionOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<ComponentModelHelper::InstallAction>())
        return value.value<ComponentModelHelper::InstallAction>();
    return ComponentModelHelper::InstallAction(value.toInt());
}

// The bit of a role whose value can be made when first read.
quint8 deferredBit(int role)
{
    switch (role) {
    case Qt::ToolTipRole:
        return 1;
    case ComponentModelHelper::UncompressedSizeRole:
        return 2;
    default:
        return 0;
    }
}

std::atomic<quint64> s_checkStateGeneration { 0 };
std::atomic<quint64> s_stateGeneration { 0 };

} // namespace

ComponentModelHelper::ComponentModelHelper()
    : m_flags(scDefaultFlags)
{
    // Room for the roles a component of a tree sets, so that they are not
    // added one allocation at a time.
    m_values.reserve(12);
    setCheckState(Qt::Unchecked);
    setFlags(scDefaultFlags);
}

ComponentModelHelper::~ComponentModelHelper() = default;

void ComponentModelHelper::setPrivate(ComponentPrivate *componentPrivate)
{
    m_componentPrivate = componentPrivate;
}

const QList<Component *> &ComponentModelHelper::visibleChildren() const
{
    return ComponentSwitches::virtualComponentsVisible()
        ? m_componentPrivate->m_allChildComponents : m_componentPrivate->m_childComponents;
}

int ComponentModelHelper::childCount() const
{
    return int(visibleChildren().size());
}

Component *ComponentModelHelper::childAt(int index) const
{
    const QList<Component *> &children = visibleChildren();
    if (index < 0 || index >= children.size())
        return nullptr;
    return children.at(index);
}

QList<Component *> ComponentModelHelper::childItems() const
{
    QList<Component *> items;
    for (Component *child : visibleChildren()) {
        items.append(child);
        items += child->childItems();
    }
    return items;
}

const QVariant *ComponentModelHelper::stored(int role) const
{
    for (const auto &entry : m_values) {
        if (entry.first == role)
            return &entry.second;
    }
    return nullptr;
}

void ComponentModelHelper::store(int role, const QVariant &value) const
{
    for (auto &entry : m_values) {
        if (entry.first == role) {
            entry.second = value;
            return;
        }
    }
    m_values.append({ role, value });
}

QVariant ComponentModelHelper::data(int role) const
{
    const int key = storedRole(role);
    const quint8 bit = deferredBit(key);
    if (bit && (m_deferredRoles & bit)) {
        m_deferredRoles &= ~bit;
        store(key, deferredData(key));
    }
    const QVariant *value = stored(key);
    return value ? *value : QVariant();
}

void ComponentModelHelper::setDataDeferred(int role)
{
    m_deferredRoles |= deferredBit(role);
}

QVariant ComponentModelHelper::deferredData(int) const
{
    return QVariant();
}

void ComponentModelHelper::setData(const QVariant &value, int role)
{
    const int key = storedRole(role);
    m_deferredRoles &= ~deferredBit(key);
    if ((key == Qt::CheckStateRole || key == FlagsRole) && data(key) != value) {
        if (key == Qt::CheckStateRole)
            s_checkStateGeneration.fetch_add(1, std::memory_order_relaxed);
        markStateChanged();
    }
    if (key == Qt::CheckStateRole)
        m_checkState = Qt::CheckState(value.toInt());
    else if (key == FlagsRole)
        m_flags = value.isValid() ? Qt::ItemFlags(value.toInt()) : scDefaultFlags;
    else if (key == InstallActionRole)
        m_installAction = installActionOf(value);
    store(key, value);
}

quint64 ComponentModelHelper::checkStateGeneration()
{
    return s_checkStateGeneration.load(std::memory_order_relaxed);
}

quint64 ComponentModelHelper::stateGeneration()
{
    return s_stateGeneration.load(std::memory_order_relaxed);
}

void ComponentModelHelper::markStateChanged()
{
    s_stateGeneration.fetch_add(1, std::memory_order_relaxed);
}

Qt::ItemFlags ComponentModelHelper::flags() const
{
    return m_flags;
}

void ComponentModelHelper::setFlags(Qt::ItemFlags flags)
{
    setData(int(flags), FlagsRole);
}

void ComponentModelHelper::changeFlags(bool set, Qt::ItemFlags flags)
{
    setFlags(set ? this->flags() | flags : this->flags() & ~flags);
}

bool ComponentModelHelper::isEnabled() const
{
    return flags().testFlag(Qt::ItemIsEnabled);
}

void ComponentModelHelper::setEnabled(bool enabled)
{
    changeFlags(enabled, Qt::ItemIsEnabled);
}

bool ComponentModelHelper::isCheckable() const
{
    return flags().testFlag(Qt::ItemIsUserCheckable);
}

void ComponentModelHelper::setCheckable(bool checkable)
{
    if (checkable) {
        if (!isCheckable() && !data(Qt::CheckStateRole).isValid())
            setCheckState(Qt::Unchecked);
    }
    changeFlags(checkable, Qt::ItemIsUserCheckable);
    // Straight into the values: no variable replacement, no signal.
    if (m_componentPrivate) {
        m_componentPrivate->m_vars.insert(QStringLiteral("Checkable"),
                                          checkable ? QStringLiteral("true")
                                                    : QStringLiteral("false"));
    }
}

bool ComponentModelHelper::isTristate() const
{
    return flags().testFlag(Qt::ItemIsAutoTristate);
}

void ComponentModelHelper::setTristate(bool tristate)
{
    changeFlags(tristate, Qt::ItemIsAutoTristate);
}

void ComponentModelHelper::setSelectable(bool selectable)
{
    changeFlags(selectable, Qt::ItemIsSelectable);
}

Qt::CheckState ComponentModelHelper::checkState() const
{
    return m_checkState;
}

void ComponentModelHelper::setCheckState(Qt::CheckState state)
{
    setData(int(state), Qt::CheckStateRole);
}

bool ComponentModelHelper::isExpandedByDefault() const
{
    return data(ExpandedByDefaultRole).toBool();
}

void ComponentModelHelper::setExpandedByDefault(bool expanded)
{
    setData(expanded, ExpandedByDefaultRole);
}

ComponentModelHelper::InstallAction ComponentModelHelper::installAction() const
{
    return m_installAction;
}

void ComponentModelHelper::setInstallAction(InstallAction action)
{
    setData(QVariant::fromValue(action), InstallActionRole);
}

QDataStream &operator<<(QDataStream &out, ComponentModelHelper::InstallAction action)
{
    return out << int(action);
}

QDataStream &operator>>(QDataStream &in, ComponentModelHelper::InstallAction &action)
{
    int value = 0;
    in >> value;
    action = ComponentModelHelper::InstallAction(value);
    return in;
}

QDebug operator<<(QDebug debug, ComponentModelHelper::InstallAction action)
{
    return debug << int(action);
}

} // namespace Tavlo
