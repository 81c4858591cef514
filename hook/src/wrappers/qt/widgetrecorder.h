#ifndef WEXEL_QTWRAPPER_WIDGETRECORDER_H
#define WEXEL_QTWRAPPER_WIDGETRECORDER_H

#include "eventdata.h"
#include "flist.h"
#include "object.h"
#include "objectlist.h"
#include "qtevents.h"
#include "recordingstate.h"
#include "touchrecorder.h"
#include "viewitem.h"

#include <QtCore/QEvent>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QTime>

class QEvent;
class QGraphicsView;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QTabBar;
class QTabWidget;
class QWidget;

namespace Wexel {

class Event;
class Method;

namespace QtWrapper {

// Turns what the user does while the runner records into script calls in
// the adapter's queue of recorded entries. One per adapter; its fields
// carry a recording's state from one event to the next and from one
// recording to the next.
class WidgetRecorder : public QObject
{
    Q_OBJECT

public:
    // The objects the recorder keeps a flag for; a destroyed one is forgotten.
    enum ObjectSet { KeyPressedObjects, PressedObjects, MovedObjects, ResizedObjects };

    // The queue stays the adapter's.
    WidgetRecorder(FList<EventData> *queue, QObject *parent);

    // Empties the flags, names, maps and times; the nesting state and the
    // open type() call's position stay.
    void reset();
    // Delivers the event through notify, exactly once, and records what
    // it means while the runner records.
    bool handleEvent(QObject *receiver, QEvent *event, NotifyFunction notify);
    // While recording, the first admission test: an event the application
    // sent itself, of a kind recorded only when it is spontaneous, passes
    // unrecorded once the flags are reset. Inline: most events leave here.
    static bool passesUnrecorded(const QEvent *event)
    {
        const QEvent::Type type = event->type();
        if (event->spontaneous() || recordedWhenSent(type) || type == QEvent::Move || type == QEvent::Close
            || type == QEvent::Show || type == QEvent::Hide)
            return false;
        s_spontClose = false;
        s_spontMove = false;
        return true;
    }
    // Types recorded also when the application sends them itself.
    static bool recordedWhenSent(QEvent::Type type)
    {
        return type == QEvent::Shortcut || type == QEvent::DragEnter || type == QEvent::DragMove
            || type == QEvent::DragLeave || type == QEvent::Drop || type == QEvent::InputMethod;
    }
    // The event's descriptor with its arguments appended; null for an
    // event that is never recorded.
    const Event *convertEvent(QEvent *event, QObject *receiver, ObjectList *args);
    bool ignoreTypeDuringRecording(const QObject *object) const;
    static bool ignoreNameDuringRecording(const QString &name);

    // Before delivery: true keeps the raw record out of the queue.
    bool eatEvent(QEvent *event, QObject *receiver, const EventData &record);
    // After delivery, the raw record queued: true when the event completed
    // a call; *replace says whether that call takes the record's place.
    bool eatEventAfter(QEvent *event, QObject *receiver, const EventData &record, bool *replace);
    bool eatKeyPressAfter(QKeyEvent *event, QObject *receiver, const EventData &record, bool *replace);
    bool eatMouseButtonPressAfter(QObject *receiver, QMouseEvent *event, const EventData &record);
    bool eatMouseButtonRelease(QObject *receiver, QMouseEvent *event, const EventData &record);
    // A move or release on an item view (its viewport) that stays on the
    // pressed item, or picks one in a combo box's popup.
    bool ignoreMouseMoveOnView(QMouseEvent *event, QWidget *view);
    FList<EventData> *queue() const { return m_eventQueue; }

    // A record whose name is the object's real name; until the hook-up is
    // complete it also carries the object.
    EventData createEventData(const Event *event, const QString &name, const ObjectList &args, QObject *object);
    EventData createEventData(const Method *method, const QString &name, const ObjectList &args,
                              QObject *object);
    void associateObjectWithEventData(EventData &data, QObject *object);

    // The press, the names.
    RecordingState &state() { return m_state; }
    // peek: the level's press information is neither cleared nor written.
    ViewItem getPressedItem(QObject *object, QWidget **view, const QPoint &point, bool peek, bool extensionsFirst);
    void generateMousePressInfo(QObject *object, QWidget **view, const QMouseEvent *event);
    QString generateQualifiedName(QObject *object, const QEvent *event);
    QString calculateRealName(QObject *object, const QString &name);
    // Appends type, x, y, button, buttons and modifiers.
    const Event *convertMouseEvent(const QMouseEvent *event, ObjectList *args);

    // The recorded calls; record is the raw record of the event that
    // completes the action.
    void recordMouseClick(int x, int y, int modifier, int button, const EventData &record, QObject *object,
                          bool *recorded);
    void recordMouseDoubleClick(int x, int y, int modifier, int button, const EventData &record, QObject *object);
    void recordMouseDrag(int x, int y, int modifier, int button, bool itemDrag, const EventData &record);
    bool recordGraphicsViewMouseDrag(QObject *object, QMouseEvent *event, const EventData &record,
                                     QGraphicsView *view);
    void recordDragAndDrop(const QString &targetName, int x, int y, int action);
    bool recordContextMenu(int x, int y, int modifier, const EventData &record, QObject *object);
    bool recordTypeKey(int key, int modifiers, int eventType, const EventData &record, QObject *object);
    void recordTypeText(const QString &text, const QString &objectName, QObject *object);
    bool recordTabBarClickTab(const EventData &record, QTabBar *bar, int x, int y);
    bool recordTabWidgetClickTab(const EventData &record, QTabWidget *widget, QTabBar *bar, int x, int y);
    void recordMenuActivate(const EventData &record, int index, QMenuBar *bar, QObject *object);
    void recordMenuActivate(const EventData &record, int index, QMenu *menu, QObject *object);
    bool recordWindowStateChanged(QEvent *event, QWidget *widget);
    void logMouseClickEvent(const EventData &record, const Method *method, QObject *object, const QString &name,
                            const ObjectList &args, const QString &itemText);
    // Appends the item-relative x and y; false for an invalid item.
    bool prepareRecordAbstractItemViewClick(const ViewItem &item, ObjectList *args, QString *itemText);

    // What the intake and the tests read and set between events.
    QString lastPressName() const { return m_lastPressName; }
    QPoint dragStartPos() const { return m_dragStartPos; }
    void setDragStart(const QString &sourceName, const QPoint &position);
    QString dragSourceName() const { return m_dragSourceName; }
    bool clickJustLogged() const { return m_clickJustLogged; }
    bool eatNextRelease() const { return m_eatNextRelease; }
    bool pressPending() const { return m_pressPending; }
    void setPressPending(bool pending) { m_pressPending = pending; }
    bool typingOpen() const { return m_typingOpen; }
    QString typedText() const { return m_typedText; }
    bool contextMenuOpened() const { return m_contextMenuOpened; }
    bool menuBarPressRecorded() const { return m_menuBarPressRecorded; }
    QPoint graphicsItemPos() const { return m_graphicsItemPos; }
    bool objectFlag(ObjectSet set, QObject *object) const;
    bool hasObjectFlag(ObjectSet set, QObject *object) const;
    void setObjectFlag(ObjectSet set, QObject *object, bool value);

public Q_SLOTS:
    // Clears the object of the first queued record that carries the
    // destroyed sender, until the adapter has fixed its queue.
    void removeObjectFromExtraData();

private Q_SLOTS:
    void forgetObject(QObject *object);

private:
    // handleEvent's stages while the runner records.
    bool recordEvent(QObject *receiver, QEvent *event, NotifyFunction notify);
    // After a release: the click it completes, if any.
    bool eatMouseButtonReleaseAfter(QObject *receiver, QMouseEvent *event, const EventData &record,
                                    bool *replace);
    bool eatPressOrMove(QEvent *event, QObject *receiver, const EventData &record);
    bool eatRelease(QMouseEvent *event, QObject *receiver, const EventData &record);
    // Clears the click flags; false for no entry.
    bool startMenuActivation(int index);
    QMap<QObject *, bool> &objectSet(ObjectSet set);
    const QMap<QObject *, bool> &objectSet(ObjectSet set) const;

    QPoint m_graphicsItemPos;
    RecordingState m_state;
    QString m_lastPressName;
    QPoint m_dragStartPos;
    FList<EventData> *m_eventQueue;
    bool m_clickJustLogged = false;
    QString m_dragSourceName;
    bool m_eatNextRelease = false;
    bool m_pressPending = false;
    bool m_typingOpen = false;
    QString m_typedText;
    // The open type() call, found by its number: a flush or a removal
    // leaves no stale position behind.
    int m_typingRecord = -1;
    bool m_contextMenuOpened = false;
    bool m_menuBarPressRecorded = false;
    QString m_sliderName;
    QMap<QObject *, bool> m_keyPressedObjects;
    QMap<QObject *, bool> m_pressedObjects;
    QMap<QObject *, bool> m_movedObjects;
    QMap<QObject *, bool> m_resizedObjects;
    bool m_moveBurst = false;
    QTime m_lastMoveTime;
    bool m_resizeBurst = false;
    QTime m_lastResizeTime;
    TouchRecorder m_touchRecorder;
    // Set by a native event filter for a close or move the window system
    // caused but Qt sends as its own; none sets them yet.
    static bool s_spontClose;
    static bool s_spontMove;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_WIDGETRECORDER_H
