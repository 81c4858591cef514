#include "componentmodel.h"

#include "packagemanagercore.h"


namespace Tavlo {

ComponentModel::ComponentModel(int columns, PackageManagerCore *core)
    : QAbstractItemModel(core)
    , m_core(core)
{
    m_headerData.insert(0, columns, QVariant());
    qRegisterMetaType<ModelState>("Tavlo::ComponentModel::ModelState");
    qRegisterMetaType<ModelStateFlag>("Tavlo::ComponentModel::ModelStateFlag");
}

ComponentModel::~ComponentModel() = default;

QModelIndex ComponentModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rootComponentList.count())
        return QModelIndex();
    return createIndex(row, column, m_rootComponentList.at(row));
}

QModelIndex ComponentModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int ComponentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rootComponentList.count());
}

int ComponentModel::columnCount(const QModelIndex &) const
{
    return int(m_headerData.size());
}

QVariant ComponentModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

bool ComponentModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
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
    return Qt::ItemFlags(49);
}

Component *ComponentModel::componentFromIndex(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Component *>(index.internalPointer()) : nullptr;
}

QModelIndex ComponentModel::indexFromComponentName(const QString &name) const
{
    return m_indexByNameCache.value(name);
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

PackageManagerCore *ComponentModel::core() const
{
    return m_core;
}

ComponentModel::ModelState ComponentModel::checkedState() const
{
    return m_modelState;
}

bool ComponentModel::componentsSelected() const
{
    return !checked().isEmpty();
}

void ComponentModel::reset(QList<Component *>)
{
    beginResetModel();
    m_uncheckable.clear();
    m_indexByNameCache.clear();
    m_rootComponentList.clear();
    m_modelState = ModelState(QFlag(-1));
    for (const Qt::CheckState state : { Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked })
        m_initialCheckedState.insert(state, ComponentSet());
    m_currentCheckedState = m_initialCheckedState;
    endResetModel();
}

void ComponentModel::setCheckedState(ModelStateFlag)
{
}

void ComponentModel::onVirtualStateChanged()
{
}

} // namespace Tavlo
