#ifndef TAVLO_COMPONENTMODEL_H
#define TAVLO_COMPONENTMODEL_H

#include <QtCore/QAbstractItemModel>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QVariant>

namespace Tavlo {

class Component;
class AbstractComponentCore;

// The checkable component tree behind the selection page. A click on a box
// sets the component and its descendants, then brings every tristate
// ancestor in line; the model keeps the components per check state and the
// selection it was reset with.
class ComponentModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY(ComponentModel)

public:
    enum ModelStateFlag {
        AllChecked = 0x01,
        AllUnchecked = 0x02,
        DefaultChecked = 0x04,
        PartiallyChecked = 0x08
    };
    Q_DECLARE_FLAGS(ModelState, ModelStateFlag)
    Q_FLAG(ModelState)

    ComponentModel(int columns, AbstractComponentCore *core);
    ~ComponentModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Component *componentFromIndex(const QModelIndex &index) const;
    QModelIndex indexFromComponentName(const QString &name) const;
    // The index of the component's tree name, found from the component up
    // while the index of every row is not built: a headless command asks
    // for a few rows of thousands.
    QModelIndex indexOf(const Component *component) const;

    QSet<Component *> checked() const;
    QSet<Component *> partially() const;
    QSet<Component *> unchecked() const;
    QSet<Component *> uncheckable() const;

    AbstractComponentCore *core() const;
    ModelState checkedState() const;
    bool componentsSelected() const;

Q_SIGNALS:
    void checkStateChanged(Tavlo::ComponentModel::ModelState state);

public Q_SLOTS:
    void reset(QList<Tavlo::Component *> rootComponents = QList<Tavlo::Component *>());
    void setCheckedState(Tavlo::ComponentModel::ModelStateFlag state);

private Q_SLOTS:
    void onVirtualStateChanged();

private:
    using ComponentSet = QSet<Component *>;
    ComponentSet stateSet(Qt::CheckState state) const;

    QSet<QModelIndex> updateCheckedState(const ComponentSet &components, Qt::CheckState state);
    void updateAndEmitModelState();
    void postModelReset();
    void collectComponents(Component *component, const QModelIndex &parent) const;

    AbstractComponentCore *m_core = nullptr;
    ModelState m_modelState = DefaultChecked;
    ComponentSet m_uncheckable;
    QList<QVariant> m_headerData;
    QList<Component *> m_rootComponentList;
    QHash<Qt::CheckState, ComponentSet> m_initialCheckedState;
    QHash<Qt::CheckState, ComponentSet> m_currentCheckedState;
    // Plain indexes: the rows only change with a reset, which empties the
    // table; a persistent index per component would only add bookkeeping.
    mutable QHash<QString, QModelIndex> m_indexByNameCache;
};

} // namespace Tavlo

Q_DECLARE_OPERATORS_FOR_FLAGS(Tavlo::ComponentModel::ModelState)
Q_DECLARE_METATYPE(Tavlo::ComponentModel::ModelState)
Q_DECLARE_METATYPE(Tavlo::ComponentModel::ModelStateFlag)

#endif // TAVLO_COMPONENTMODEL_H
