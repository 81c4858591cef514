#include "removalnotelabel.h"

#include "component.h"
#include "packagemanagercore.h"

#include <QtCore/QSet>

namespace Tavlo {

RemovalNoteLabel::RemovalNoteLabel(PackageManagerCore *core, QWidget *parent)
    : QLabel(parent)
    , m_core(core)
{
    setObjectName(QLatin1String("RemovalNoteLabel"));
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    hide();
}

void RemovalNoteLabel::updateNote()
{
    const QList<Component *> removed = m_core->isInstaller() ? QList<Component *>()
                                                             : m_core->componentsToUninstall();
    QSet<const Component *> removedSet;
    for (const Component *component : removed)
        removedSet.insert(component);

    // A component still ticked goes along with a removed one it depends on;
    // the first such one found is named as the reason. The list to remove
    // has the dependants first: read backwards, each line follows its reason.
    QStringList lines;
    QSet<const Component *> noted;
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
        const Component *reason = *it;
        for (const Component *dependant : m_core->dependees(reason)) {
            if (!removedSet.contains(dependant) || dependant->uninstallationRequested()
                || noted.contains(dependant)) {
                continue;
            }
            noted.insert(dependant);
            lines.append(tr("\"%1\" is removed too: it depends on \"%2\".")
                             .arg(dependant->displayName().toHtmlEscaped(),
                                  reason->displayName().toHtmlEscaped()));
        }
    }
    setText(lines.join(QLatin1String("<br>")));
    setVisible(!lines.isEmpty());
}

} // namespace Tavlo
