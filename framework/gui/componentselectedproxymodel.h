#ifndef TAVLO_COMPONENTSELECTEDPROXYMODEL_H
#define TAVLO_COMPONENTSELECTEDPROXYMODEL_H

#include <QtCore/QSet>
#include <QtCore/QSortFilterProxyModel>

namespace Tavlo {

class Component;
class PackageManagerCore;

enum SelectionMode {
    Install = 0,
    Uninstall = 1
};

// The rows of a component model the core is about to install (or remove),
// with their ancestors, and installed components that have such a row
// below them. The size column holds the size the action moves.
class ComponentSelectedProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(ComponentSelectedProxyModel)

public:
    ComponentSelectedProxyModel(PackageManagerCore *core, SelectionMode mode, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setSourceModel(QAbstractItemModel *sourceModel) override;

    // Evaluates every row again against the core's current name sets.
    void invalidate();

    bool childSelected(const Component *component) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool accepts(const Component *component) const;
    const QSet<QString> &names() const;

    PackageManagerCore *m_core;
    SelectionMode m_mode;

    // Read once per evaluation of all rows: the mode's name set and the
    // components that have one of those names below them. Asking the core
    // and walking the descendants for every row made a refresh quadratic.
    mutable bool m_namesKnown = false;
    mutable QSet<QString> m_names;
    mutable QSet<const Component *> m_ancestorsOfNamed;
};

} // namespace Tavlo

#endif // TAVLO_COMPONENTSELECTEDPROXYMODEL_H
