#ifndef WEXEL_QTWRAPPER_EVENTQUEUEHELPERS_H
#define WEXEL_QTWRAPPER_EVENTQUEUEHELPERS_H

// Looks at and rewrites the newest part of the adapter's queue of recorded
// entries, so that a recorded call leaves no press, move or click record
// behind that it makes redundant. Records are found from the back of the
// queue by their sequence number; every function does nothing without an
// adapter, on an empty queue, or where the entry it looks at is missing.

#include "eventdata.h"
#include "flist.h"

#include <QtCore/QStringList>
#include <QtCore/QTime>

namespace Wexel {
namespace QtWrapper {

using EventQueue = FList<EventData>;
using EventQueuePosition = FList<EventData>::Iterator;

// The last entry is a call of that method (on that object).
bool lastWasMethod(const QString &method);
bool lastWasMethodForObject(const QString &method, const QString &objectName);
// Drops the last entry when it is an event record of that name on the object.
void removeLastEventOnObject(const QString &objectName, const QString &eventName);
// Drops the last entry when it is setWindowState(objectName, state).
void removeLastSetWindowState(const QString &objectName, int state);

// The entry before the record (the last entry for a record not queued);
// the end position when there is none: the record is first or the queue empty.
EventQueuePosition previousEventForData(const EventData &data);
// Removes the unbroken run of event records of that name on the object
// whose first argument is one of the texts, walking back from the entry
// before position; the entry at position stays.
bool removeEventDataStartFrom(EventQueuePosition position, const QString &objectName,
                              const QString &eventName, const QStringList &firstArguments);
// The entry at position is a "QMouseEvent" of the record's object with one
// of the first arguments.
bool matchesEventData(EventQueuePosition position, const EventData &data, const QStringList &firstArguments);
// The mouse moves of the record's object just before it.
void removeRelatedMouseMoveEvents(const EventData &data);
// The trailing mouse moves of the object.
void removeMouseMovesForObjectFromEnd(const QString &objectName);
// The entry at position is the press on a combo box whose release, the
// record, happened in the box's popup list.
bool isPressForComboListRelease(EventQueuePosition position, const EventData &data);
// An openContextMenu of the drag's object just before the record.
void removeOpenContextMenuForMouseDrag(const EventData &data, const EventData &drag);
// The first click of a double click.
void removeClickForDoubleClick(const EventData &data, const EventData &doubleClick);
// The right click that opened the menu, when at most 500 ms before it.
void removeClickForOpenContextMenu(const EventData &data, const EventData &contextMenu);
// The presses and moves that led up to the record.
void removeAllRelatedMouseEvents(const EventData &data);
// The second-to-last entry when it is a mouse press record.
void removeMousePressEventIfNeeded();
// Moves the last entry into the record's place (the runner hears of it
// again); its new position, or the end position for an empty queue.
EventQueuePosition replaceEventDataWithLast(const EventData &data);
// The entry's time; for a call without one the first valid time of the
// calls before it, else the current time (also for the end position).
QTime createQTimeFromEventData(EventQueue::ConstIterator position);
// The time of the record's queue entry, found from the back.
QTime actionTime(const EventData &data);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_EVENTQUEUEHELPERS_H
