#include "componentnotelabel.h"

#include "component.h"
#include "packagemanagercore.h"

#include <QtCore/QSet>

namespace Tavlo {

ComponentNoteLabel::ComponentNoteLabel(Kind kind, PackageManagerCore *core, QWidget *parent)
    : QLabel(parent)
    , m_kind(kind)
    , m_core(core)
{
    setObjectName(kind == Installation ? QLatin1String("InstallationNoteLabel")
                                       : QLatin1String("RemovalNoteLabel"));
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    hide();
}

// The list is read backwards: the list to install has each component after
// those it depends on, the list to remove has the dependants first, so each
// line follows the line of its reason when the reason is noted too. A
// component is noted once, for the first reason met.
void ComponentNoteLabel::updateNote()
{
    const QList<Component *> list = calculated();
    const QSet<const Component *> listed(list.cbegin(), list.cend());
    const QString text = m_kind == Installation ? tr("\"%1\" is installed anyway: \"%2\" depends on it.")
                                                : tr("\"%1\" is removed too: it depends on \"%2\".");
    QStringList lines;
    QSet<const Component *> noted;
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        const Component *reason = *it;
        for (const Component *component : related(reason)) {
            if (!listed.contains(component) || noted.contains(component) || !againstBox(component))
                continue;
            noted.insert(component);
            lines.append(text.arg(component->displayName().toHtmlEscaped(),
                                  reason->displayName().toHtmlEscaped()));
        }
    }
    setText(lines.join(QLatin1String("<br>")));
    setVisible(!lines.isEmpty());
}

QList<Component *> ComponentNoteLabel::calculated() const
{
    if (m_kind == Installation)
        return m_core->isUninstaller() ? QList<Component *>() : m_core->orderedComponentsToInstall();
    return m_core->isInstaller() ? QList<Component *>() : m_core->componentsToUninstall();
}

// What a component to install needs is installed with it, as the
// calculation reads its dependencies; a component goes along with a removed
// one it depends on.
QList<Component *> ComponentNoteLabel::related(const Component *reason) const
{
    if (m_kind == Removal)
        return m_core->dependees(reason);
    QList<Component *> needed;
    for (const QString &dependency : reason->currentDependencies()) {
        if (Component *component = m_core->componentByName(dependency))
            needed.append(component);
    }
    return needed;
}

// Installation: a box the user sees in the tree and left unticked; virtual
// components and those that come with others have none. Removal: a box
// still ticked.
bool ComponentNoteLabel::againstBox(const Component *component) const
{
    if (m_kind == Removal)
        return !component->uninstallationRequested();
    return !component->isSelected() && component->isCheckable() && !component->isUnstable()
        && !component->isVirtual() && (m_core->isUpdater() || component->autoDependencies().isEmpty());
}

} // namespace Tavlo
