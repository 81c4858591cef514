#ifndef WEXEL_QTWRAPPER_MENUACTIVATORQUEUE_H
#define WEXEL_QTWRAPPER_MENUACTIVATORQUEUE_H

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

// The type of the event that makes the adapter work the queue off.
constexpr int ProcessActivateQueueEvent = 9000;

// One entry to click later: the menu or menu bar that shows it and the
// entry's position in that widget's actions.
struct ActivateStruct
{
    QPointer<QWidget> widget;
    int index = -1;
};

// Appends the entry and posts one event for it to the adapter, so the
// click happens after the script call that asked for it has returned.
void queueActivateMenu(const ActivateStruct &entry);
// Clicks every queued entry in order. A menu gone before or during its
// click sets the inspector's error and drops the entries behind it.
void processActivateMenuQueue();
// The entries not yet worked off.
int activateQueueSize();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MENUACTIVATORQUEUE_H
