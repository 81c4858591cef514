/*
 * Filters a ComponentModel down to the rows that the core's calculated name sets call for, and
 * fills the size column from the component behind each row. Row filtering and size cells both go
 * through accepts, which reads the set through names; that cache is filled on demand and kept
 * until the source reports a change or invalidate drops it. The signals connected here come from
 * the source model, not from the core, so after a new calculation invalidate has to be called.
 */
#include "componentselectedproxymodel.h"

#include "component.h"
#include "componentmodel.h"
#include "componentmodelhelper.h"
#include "humanreadablesize.h"
#include "packagemanagercore.h"

namespace Tavlo {

namespace {

const int scSizeColumn = 5;

} // namespace

ComponentSelectedProxyModel::ComponentSelectedProxyModel(PackageManagerCore *core, SelectionMode mode,
                                                         QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_core(core)
    , m_mode(mode)
{
    // Qt then keeps the parents of an accepted row, so accepts can judge a row without looking at
    // what lies below it in the model.
    setRecursiveFilteringEnabled(true);
}

void ComponentSelectedProxyModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    m_namesKnown = false;
    if (sourceModel == this->sourceModel())
        return;
    if (QAbstractItemModel *old = this->sourceModel())
        disconnect(old, nullptr, this, nullptr);
    // Connected before the base's own handlers, so that a change the source
    // reports is judged against names read afresh.
    if (sourceModel) {
        const auto forget = [this] { m_namesKnown = false; };
        connect(sourceModel, &QAbstractItemModel::dataChanged, this, forget);
        connect(sourceModel, &QAbstractItemModel::modelAboutToBeReset, this, forget);
        connect(sourceModel, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    }
    QSortFilterProxyModel::setSourceModel(sourceModel);
}

void ComponentSelectedProxyModel::invalidate()
{
    m_namesKnown = false;
    QSortFilterProxyModel::invalidate();
}

const QSet<QString> &ComponentSelectedProxyModel::names() const
{
    if (m_namesKnown)
        return m_names;
    m_namesKnown = true;
    m_ancestorsOfNamed.clear();
    if (m_mode == Install)
        m_names = m_core->componentsToInstallNames();
    else if (m_mode == Uninstall)
        m_names = m_core->componentsToUninstallNames();
    else
        m_names.clear();
    // An updater's components have no descendants.
    if (m_core->isUpdater())
        return m_names;
    // Whatever is stored has its own ancestors stored too. With A.B.C and A.B.D both named, the
    // first walk stores A.B and A, and the second stops at A.B.
    for (const QString &name : std::as_const(m_names)) {
        const Component *named = m_core->componentByName(name);
        for (const Component *up = named ? named->parentComponent() : nullptr; up;
             up = up->parentComponent()) {
            if (m_ancestorsOfNamed.contains(up))
                break;
            m_ancestorsOfNamed.insert(up);
        }
    }
    return m_names;
}

bool ComponentSelectedProxyModel::childSelected(const Component *component) const
{
    // An ancestor that is not installed and not named itself is kept by the recursive filter
    // alone, and its size cell stays empty.
    if (!component || !component->isInstalled())
        return false;
    // Called for its effect: it fills m_ancestorsOfNamed when the cache was dropped.
    names();
    return m_ancestorsOfNamed.contains(component);
}

bool ComponentSelectedProxyModel::accepts(const Component *component) const
{
    if (!component || (m_mode != Install && m_mode != Uninstall))
        return false;
    return names().contains(component->name()) || childSelected(component);
}

bool ComponentSelectedProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const auto *model = qobject_cast<const ComponentModel *>(sourceModel());
    if (!model)
        return false;
    return accepts(model->componentFromIndex(model->index(sourceRow, 0, sourceParent)));
}

QVariant ComponentSelectedProxyModel::data(const QModelIndex &index, int role) const
{
    if (index.column() != scSizeColumn)
        return QSortFilterProxyModel::data(index, role);
    const auto *model = qobject_cast<const ComponentModel *>(sourceModel());
    if (!model)
        return QVariant();
    const Component *component = model->componentFromIndex(mapToSource(index));
    if (!accepts(component))
        return QVariant();
    // accepts has let the row through, so the mode is Install or Uninstall here.
    const ComponentModelHelper::InstallAction action = m_mode == Install
        ? ComponentModelHelper::Install : ComponentModelHelper::Uninstall;
    return humanReadableSize(component->uncompressedSize(action), 2);
}

} // namespace Tavlo
