/*
 * Keeps the recorder's state between events and builds the records its script calls are queued as.
 * Until the hook is initialised a record also carries its object, and a destroyed object is
 * cleared from the queue again. Per-object flags live in four maps keyed by address, which are
 * likewise purged on destruction.
 */
#include "widgetrecorder.h"

#include "hook.h"
#include "qtwrapper.h"

#include <QtCore/QEvent>

namespace Wexel {
namespace QtWrapper {

WidgetRecorder::WidgetRecorder(FList<EventData> *queue, QObject *parent)
    : QObject(parent), m_eventQueue(queue), m_touchRecorder(queue)
{
}

void WidgetRecorder::reset()
{
    m_graphicsItemPos = QPoint();
    m_lastPressName.clear();
    m_dragSourceName.clear();
    m_typedText.clear();
    m_sliderName.clear();
    m_dragStartPos = QPoint();
    m_clickJustLogged = false;
    m_eatNextRelease = false;
    m_pressPending = false;
    // With typing closed, recordTypeText doesn't look up the kept m_typingRecord, so the next text
    // starts a new call.
    m_typingOpen = false;
    m_contextMenuOpened = false;
    m_menuBarPressRecorded = false;
    m_moveBurst = false;
    m_resizeBurst = false;
    m_keyPressedObjects.clear();
    m_pressedObjects.clear();
    m_movedObjects.clear();
    m_resizedObjects.clear();
    m_lastMoveTime = QTime();
    m_lastResizeTime = QTime();
}

EventData WidgetRecorder::createEventData(const Event *event, const QString &name, const ObjectList &args,
                                          QObject *object)
{
    EventData data(event, calculateRealName(object, name), args);
    associateObjectWithEventData(data, object);
    return data;
}

EventData WidgetRecorder::createEventData(const Method *method, const QString &name, const ObjectList &args,
                                          QObject *object)
{
    EventData data(method, calculateRealName(object, name), args);
    associateObjectWithEventData(data, object);
    return data;
}

void WidgetRecorder::associateObjectWithEventData(EventData &data, QObject *object)
{
    const Hook *hook = Application::hook();
    // Without a hook, initialisation counts as incomplete and the object is attached.
    if (!object || (hook && hook->initializationCompleted()))
        return;
    data.setExtraData(object);
    // One connection per record: each destruction clears one record.
    connect(object, &QObject::destroyed, this, &WidgetRecorder::removeObjectFromExtraData);
}

void WidgetRecorder::removeObjectFromExtraData()
{
    if (Application::eventQueueFixed() || !m_eventQueue)
        return;
    // The address is only compared, not dereferenced: when destroyed() is emitted the subclass
    // parts are already gone.
    QObject *gone = sender();
    for (EventData &data : *m_eventQueue) {
        if (data.extraData() == gone) {
            data.setExtraData(nullptr);
            return;
        }
    }
}

void WidgetRecorder::setDragStart(const QString &sourceName, const QPoint &position)
{
    m_dragSourceName = sourceName;
    m_dragStartPos = position;
}

QMap<QObject *, bool> &WidgetRecorder::objectSet(ObjectSet set)
{
    // ResizedObjects leaves the switch for the final return, so every path yields a reference to a
    // map.
    switch (set) {
    case KeyPressedObjects:
        return m_keyPressedObjects;
    case PressedObjects:
        return m_pressedObjects;
    case MovedObjects:
        return m_movedObjects;
    case ResizedObjects:
        break;
    }
    return m_resizedObjects;
}

const QMap<QObject *, bool> &WidgetRecorder::objectSet(ObjectSet set) const
{
    // The cast is harmless because the other overload just selects a member and changes nothing.
    return const_cast<WidgetRecorder *>(this)->objectSet(set);
}

bool WidgetRecorder::objectFlag(ObjectSet set, QObject *object) const
{
    // An unknown object reads as false, the same as a stored false; hasObjectFlag tells the two
    // apart.
    return objectSet(set).value(object, false);
}

bool WidgetRecorder::hasObjectFlag(ObjectSet set, QObject *object) const
{
    return objectSet(set).contains(object);
}

void WidgetRecorder::setObjectFlag(ObjectSet set, QObject *object, bool value)
{
    if (!object)
        return;
    // Inserting overwrites an earlier value. The unique connection below keeps repeated calls from
    // stacking up slots for one object.
    objectSet(set).insert(object, value);
    // A new object at a freed address must start without the old one's flags.
    connect(object, &QObject::destroyed, this, &WidgetRecorder::forgetObject, Qt::UniqueConnection);
}

void WidgetRecorder::forgetObject(QObject *object)
{
    // One connection serves all sets, so the object is removed from each map, whether it was there
    // or not.
    m_keyPressedObjects.remove(object);
    m_pressedObjects.remove(object);
    m_movedObjects.remove(object);
    m_resizedObjects.remove(object);
}

} // namespace QtWrapper
} // namespace Wexel
