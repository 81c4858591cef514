#include "eventqueuehelpers.h"

#include "objectmap.h"
#include "objectname.h"
#include "qtwrapper.h"

namespace Wexel {
namespace QtWrapper {

namespace {
const QString mouseEventName = QStringLiteral("QMouseEvent");

EventQueue *queue()
{
    Application *application = Application::self();
    return application ? &application->eventQueue() : nullptr;
}

QString firstArgument(const EventData &data)
{
    return data.numArguments() > 0 ? data.argument(0).valueText() : QString();
}

QString argumentText(const EventData &data, int i)
{
    return data.numArguments() > i ? data.argument(i).valueText() : QString();
}

bool isEventRecord(const EventData &data, const QString &objectName, const QString &eventName)
{
    return data.type() == EventData::ScriptEvent && data.objectId() == objectName && data.eventName() == eventName;
}

bool isCallOn(const EventData &data, const QString &objectName)
{
    return data.type() == EventData::MethodCall && data.objectId() == objectName;
}

// The entry before the record, or false when there is none.
bool entryBefore(EventQueue *q, const EventData &data, EventQueuePosition *before)
{
    if (!q || q->isEmpty())
        return false;
    EventQueuePosition position = q->findRev(data);
    if (position == q->begin())
        return false;
    *before = std::prev(position);
    return true;
}
}

bool lastWasMethod(const QString &method)
{
    const EventQueue *q = queue();
    return q && !q->isEmpty() && q->last().type() == EventData::MethodCall && q->last().methodName() == method;
}

bool lastWasMethodForObject(const QString &method, const QString &objectName)
{
    return lastWasMethod(method) && queue()->last().objectId() == objectName;
}

void removeLastEventOnObject(const QString &objectName, const QString &eventName)
{
    EventQueue *q = queue();
    if (q && !q->isEmpty() && isEventRecord(q->last(), objectName, eventName))
        q->pop_back();
}

void removeLastSetWindowState(const QString &objectName, int state)
{
    EventQueue *q = queue();
    if (q && !q->isEmpty() && isCallOn(q->last(), objectName)
        && q->last().methodName() == QLatin1String("setWindowState")
        && firstArgument(q->last()) == QString::number(state))
        q->pop_back();
}

EventQueuePosition previousEventForData(const EventData &data)
{
    EventQueue *q = queue();
    if (!q)
        return EventQueuePosition();
    EventQueuePosition before;
    return entryBefore(q, data, &before) ? before : q->end();
}

bool removeEventDataStartFrom(EventQueuePosition position, const QString &objectName, const QString &eventName,
                              const QStringList &firstArguments)
{
    EventQueue *q = queue();
    if (!q || q->isEmpty() || position == q->begin())
        return false;
    bool removed = false;
    while (position != q->begin()) {
        EventQueuePosition before = std::prev(position);
        if (!isEventRecord(*before, objectName, eventName) || !firstArguments.contains(firstArgument(*before)))
            break;
        position = q->remove(before);
        removed = true;
    }
    return removed;
}

bool matchesEventData(EventQueuePosition position, const EventData &data, const QStringList &firstArguments)
{
    return isEventRecord(*position, data.objectId(), mouseEventName)
           && firstArguments.contains(firstArgument(*position));
}

void removeRelatedMouseMoveEvents(const EventData &data)
{
    if (EventQueue *q = queue())
        removeEventDataStartFrom(q->findRev(data), data.objectId(), mouseEventName, {QStringLiteral("5")});
}

void removeMouseMovesForObjectFromEnd(const QString &objectName)
{
    if (EventQueue *q = queue())
        removeEventDataStartFrom(q->end(), objectName, mouseEventName, {QStringLiteral("5")});
}

bool isPressForComboListRelease(EventQueuePosition position, const EventData &data)
{
    if (!ObjectMap::isMultiPropertyName(data.objectId()))
        return false;
    const EventData &entry = *position;
    const PropertyMap properties = parseNameByProperties(entry.objectId(), nullptr);
    const QString type = properties.value(QStringLiteral("type")).stringValue();
    return (type == QLatin1String("QComboBox") || type == QLatin1String("Q3ComboBox"))
           && entry.type() == EventData::ScriptEvent && entry.eventName() == mouseEventName
           && firstArgument(entry) == QLatin1String("2");
}

void removeOpenContextMenuForMouseDrag(const EventData &data, const EventData &drag)
{
    EventQueue *q = queue();
    EventQueuePosition before;
    if (entryBefore(q, data, &before) && isCallOn(*before, drag.objectId())
        && before->methodName() == QLatin1String("openContextMenu"))
        q->remove(before);
}

void removeClickForDoubleClick(const EventData &data, const EventData &doubleClick)
{
    EventQueue *q = queue();
    EventQueuePosition before;
    if (!entryBefore(q, data, &before) || !isCallOn(*before, doubleClick.objectId()))
        return;
    const QString method = before->methodName();
    if ((method == QLatin1String("clickItem") && firstArgument(*before) == firstArgument(doubleClick))
        || method == QLatin1String("mouseClick") || method == QLatin1String("clickButton"))
        q->remove(before);
}

void removeClickForOpenContextMenu(const EventData &data, const EventData &contextMenu)
{
    EventQueue *q = queue();
    EventQueuePosition before;
    if (!entryBefore(q, data, &before) || !isCallOn(*before, contextMenu.objectId())
        || before->timeStamp().msecsTo(data.timeStamp()) > 500)
        return;
    const QString method = before->methodName();
    const bool rightClick = (method == QLatin1String("clickTab"))
                            || (method == QLatin1String("clickItem") && argumentText(*before, 4) == QLatin1String("2"))
                            || (method == QLatin1String("mouseClick")
                                && firstArgument(*before) == firstArgument(contextMenu)
                                && argumentText(*before, 3) == QLatin1String("2"));
    if (rightClick)
        q->remove(before);
}

void removeAllRelatedMouseEvents(const EventData &data)
{
    EventQueue *q = queue();
    if (!q || q->isEmpty())
        return;
    EventQueuePosition position = q->findRev(data);
    const QStringList pressesAndMoves{QStringLiteral("5"), QStringLiteral("2")};
    while (position != q->begin()) {
        EventQueuePosition before = std::prev(position);
        if (!matchesEventData(before, data, pressesAndMoves) && !isPressForComboListRelease(before, data))
            break;
        position = q->remove(before);
    }
}

void removeMousePressEventIfNeeded()
{
    EventQueue *q = queue();
    if (!q || q->count() < 2)
        return;
    const EventQueuePosition before = std::prev(q->end(), 2);
    if (before->type() == EventData::ScriptEvent && before->eventName() == mouseEventName
        && firstArgument(*before) == QLatin1String("2"))
        q->remove(before);
}

EventQueuePosition replaceEventDataWithLast(const EventData &data)
{
    EventQueue *q = queue();
    if (!q)
        return EventQueuePosition();
    if (q->isEmpty())
        return q->end();
    EventQueuePosition found = q->findRev(data);
    // The record itself is newest: nothing comes after it to take its place,
    // and removing it would lose it.
    if (found == std::prev(q->end()))
        return found;
    const EventQueuePosition insertion = found != q->end() ? q->remove(found) : std::prev(q->end());
    const EventData last = q->last();
    const EventQueuePosition inserted = logEvent(insertion, last);
    q->pop_back();
    return inserted;
}

QTime createQTimeFromEventData(EventQueue::ConstIterator position)
{
    const EventQueue *q = queue();
    if (!q || position == q->cend())
        return QTime::currentTime();
    QTime time = position->timeStamp();
    while (position->type() != EventData::ScriptEvent) {
        if (!time.isValid())
            time = position->timeStamp();
        if (position == q->cbegin())
            break;
        --position;
    }
    return time.isValid() ? time : QTime::currentTime();
}

QTime actionTime(const EventData &data)
{
    const EventQueue *q = queue();
    return q ? createQTimeFromEventData(q->findRev(data)) : QTime::currentTime();
}

} // namespace QtWrapper
} // namespace Wexel
