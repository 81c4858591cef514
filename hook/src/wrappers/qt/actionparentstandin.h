#ifndef WEXEL_QTWRAPPER_ACTIONPARENTSTANDIN_H
#define WEXEL_QTWRAPPER_ACTIONPARENTSTANDIN_H

// Stand-in until the menu delegates bring parentForAction: the widget an
// action is shown in is the first that lists it, else the action's parent.

#include <QtGui/QAction>

namespace Wexel {
namespace QtWrapper {

inline QObject *parentForActionStandIn(QAction *action)
{
    const QList<QObject *> objects = action->associatedObjects();
    for (QObject *object : objects) {
        if (object->isWidgetType())
            return object;
    }
    return action->parent();
}

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_ACTIONPARENTSTANDIN_H
