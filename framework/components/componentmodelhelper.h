#ifndef TAVLO_COMPONENTMODELHELPER_H
#define TAVLO_COMPONENTMODELHELPER_H

#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QVariant>

#include <utility>

namespace Tavlo {

class Component;
class ComponentPrivate;

// The tree-item side of a component: the data the selection page shows, by
// role, and the tree questions answered from the component's private data.
class ComponentModelHelper
{
public:
    enum Roles {
        FlagsRole = Qt::UserRole - 1,
        InstallActionRole = Qt::UserRole + 1,
        LocalDisplayVersionRole,
        RemoteDisplayVersionRole,
        ReleaseDateRole,
        UncompressedSizeRole,
        ExpandedByDefaultRole
    };

    enum InstallAction {
        Install,
        Uninstall,
        KeepInstalled,
        KeepUninstalled
    };

    ComponentModelHelper();

    void setPrivate(ComponentPrivate *componentPrivate);

    int childCount() const;
    Component *childAt(int index) const;
    QList<Component *> childItems() const;

    QVariant data(int role = Qt::UserRole + 1) const;
    void setData(const QVariant &value, int role = Qt::UserRole + 1);

    Qt::ItemFlags flags() const;
    void setFlags(Qt::ItemFlags flags);
    void changeFlags(bool set, Qt::ItemFlags flags);

    bool isEnabled() const;
    void setEnabled(bool enabled);

    bool isCheckable() const;
    void setCheckable(bool checkable);

    bool isTristate() const;
    void setTristate(bool tristate);

    void setSelectable(bool selectable);

    Qt::CheckState checkState() const;
    void setCheckState(Qt::CheckState state);
    // Counts the changes of any component's check state in the process, so
    // that a result computed from the check states can tell it is stale.
    static quint64 checkStateGeneration();
    // Counts the changes of what the install and uninstall calculation reads
    // from components and aliases: check states, flags, values, installed
    // state, and components coming and going.
    static quint64 stateGeneration();
    static void markStateChanged();

    bool isExpandedByDefault() const;
    void setExpandedByDefault(bool expanded);

    InstallAction installAction() const;
    void setInstallAction(InstallAction action);

protected:
    ~ComponentModelHelper();

    // The tool tip and the size text are made from the component's values
    // when first read (by deferredData): formatting them for each of
    // thousands of components costs a headless run that never shows them.
    void setDataDeferred(int role);
    virtual QVariant deferredData(int role) const;

private:
    const QList<Component *> &visibleChildren() const;

    const QVariant *stored(int role) const;
    void store(int role, const QVariant &value) const;

    // A component holds a handful of roles; a short list of pairs saves the
    // hash's first span, allocated for each of thousands of components.
    mutable QList<std::pair<int, QVariant>> m_values;
    mutable quint8 m_deferredRoles = 0;
    ComponentPrivate *m_componentPrivate = nullptr;
    // What the check state, flags and install action roles read as, kept
    // with every change: the calculations ask them of every component.
    Qt::CheckState m_checkState = Qt::Unchecked;
    Qt::ItemFlags m_flags;
    InstallAction m_installAction = Install;
};

QDataStream &operator<<(QDataStream &out, ComponentModelHelper::InstallAction action);
QDataStream &operator>>(QDataStream &in, ComponentModelHelper::InstallAction &action);
QDebug operator<<(QDebug debug, ComponentModelHelper::InstallAction action);

} // namespace Tavlo

Q_DECLARE_METATYPE(Tavlo::ComponentModelHelper::InstallAction)

#endif // TAVLO_COMPONENTMODELHELPER_H
