// The recorder's decisions around a delivery: which raw records stay out
// of the queue, and which call an event completes once it was delivered.
#include "widgetrecorder.h"

#include "event.h"
#include "eventqueuehelpers.h"
#include "inspector.h"
#include "menuitem.h"
#include "objectname.h"
#include "qgraphicsitemdelegate.h"
#include "qobjectdelegate.h"
#include "qobjectwrapper.h"
#include "qtevents.h"
#include "qtitemdelegate.h"
#include "qtwrapper.h"
#include "qtwutil.h"
#include "scroll.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QShortcut>
#include <QtGui/QWindowStateChangeEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <cmath>
#include <cstdlib>

namespace Wexel {
namespace QtWrapper {

namespace {
// Goes through the wrapper so that names compared with record.objectId() or stored as a call's
// target have the same qualified form.
QString nameOf(QObject *object)
{
    return wrapQObject(object)->qualifiedName();
}

// Both queries are needed: a move has no causing button, so only buttons() shows a held left
// button, while on a left release buttons() no longer contains it and only button() does. Other
// event types give false before any cast, so callers may pass any event.
bool leftInvolved(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto *mouse = static_cast<const QMouseEvent *>(event);
        return mouse->button() == Qt::LeftButton || mouse->buttons().testFlag(Qt::LeftButton);
    }
    default:
        return false;
    }
}

// The distance is horizontal plus vertical travel, and reaching the limit already counts. With a
// start distance of 10, a move by (6, 4) is a drag and one by (6, 3) is not.
bool atLeastDragDistance(const QPoint &a, const QPoint &b)
{
    return (a - b).manhattanLength() >= QApplication::startDragDistance();
}

// Looks one parent up only; a widget nested deeper below a desktop window is not matched.
bool isDesktopOrOnDesktop(QObject *receiver)
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget)
        return false;
    const auto onDesktop = [](const QWidget *w) { return w && w->windowType() == Qt::Desktop; };
    return onDesktop(widget) || onDesktop(widget->parentWidget());
}

// The argument count is tested before argument(0) is read, so a record without arguments simply
// does not match. The comparison is on the argument's text, not on a number.
bool isMouseEventRecord(const EventData &data, const QString &firstArgument)
{
    return data.type() == EventData::ScriptEvent && data.eventName() == QLatin1String("QMouseEvent")
        && data.numArguments() > 0 && data.argument(0).valueText() == firstArgument;
}

// Meant for presses and double clicks, where buttons() already contains the causing button and the
// exclusive or takes it out again. A left double click with the right button held has 3 ^ 1 = 2,
// leaving just the right button. On a release the same formula would add the button instead.
int eventState(const QMouseEvent *event)
{
    return (int(event->buttons()) ^ int(event->button())) | int(event->modifiers());
}
} // namespace

// Runs before the receiver sees the event, so state read here is the state before delivery. True
// drops the raw record, either because it is noise or because a call was recorded in its place;
// false leaves it for eatEventAfter to find in the queue and perhaps replace.
bool WidgetRecorder::eatEvent(QEvent *event, QObject *receiver, const EventData &record)
{
    if (!Application::isEventCompressionEnabled(receiver))
        return false;
    // The touch recorder is asked first and gets m_pressPending by pointer, so it can change
    // whether a later release is considered for a click.
    if (m_touchRecorder.eatEvent(event, receiver, record, &m_pressPending))
        return true;
    auto *widget = qobject_cast<QWidget *>(receiver);
    switch (int(event->type())) {
    // A move or resize is dropped only as the consequence of a setWindowState call on this same
    // object. Show below accepts such a call on any object.
    case QEvent::Move:
    case QEvent::Resize:
        return lastWasMethodForObject(QStringLiteral("setWindowState"), record.objectId());
    case QEvent::Show:
        return lastWasMethod(QStringLiteral("setWindowState"));
    case QEvent::Wheel:
        return isComboList(receiver) != nullptr;
    case QEvent::WindowStateChange: {
        if (receiver->inherits("QTipLabel"))
            return true;
        if (!widget)
            return false;
        // A change event that leaves the state as it was has nothing to replay, so it is dropped
        // before recordWindowStateChanged gets to decide.
        if (widget->windowState() == static_cast<QWindowStateChangeEvent *>(event)->oldState())
            return true;
        return recordWindowStateChanged(event, widget);
    }
    // The text is recorded on a widget, so one has to be found for receivers that are not widgets:
    // an action climbs its parents to the nearest widget, a shortcut looks at its direct parent
    // only. Ctrl+S becomes "<Ctrl+S>". Without an owner nothing is recorded, yet the event is
    // still dropped.
    case QEvent::Shortcut: {
        QWidget *owner = widget;
        if (auto *action = qobject_cast<QAction *>(receiver)) {
            for (QObject *up = action->parent(); up && !owner; up = up->parent())
                owner = qobject_cast<QWidget *>(up);
        } else if (auto *shortcut = qobject_cast<QShortcut *>(receiver)) {
            owner = qobject_cast<QWidget *>(shortcut->parent());
        }
        if (owner) {
            const QString sequence =
                static_cast<QShortcutEvent *>(event)->key().toString(QKeySequence::PortableText);
            recordTypeText(QLatin1Char('<') + sequence + QLatin1Char('>'), nameOf(owner), owner);
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        // These three flags are saved because recording a menu call below may change them, while
        // the press itself is still being judged. They are put back before eatPressOrMove runs.
        const bool clickJustLogged = m_clickJustLogged;
        const bool eatNextRelease = m_eatNextRelease;
        const bool pressPending = m_pressPending;
        // Menus and menu bars are left out because they have their own handling in eatPressOrMove
        // and eatRelease; this is for widgets embedded in a menu.
        QWidget *menuAbove = widget && !qobject_cast<QMenu *>(widget) && !qobject_cast<QMenuBar *>(widget)
            ? parentInheriting(widget, "QMenu")
            : nullptr;
        if (auto *menu = qobject_cast<QMenu *>(menuAbove)) {
            // A press on a widget inside a menu chooses the menu's entry.
            QWidget *shower = parentForAction(menu->menuAction(), true);
            // The call belongs to the menu or bar that shows the entry, not to the pressed widget,
            // so the object id is changed on a copy and the original record stays intact for the
            // code after this block.
            EventData copy = record;
            if (auto *parentMenu = qobject_cast<QMenu *>(shower)) {
                copy.setObjectId(nameOf(parentMenu));
                recordMenuActivate(copy, activeMenuItemIndex(parentMenu, true), parentMenu, parentMenu);
            } else if (auto *bar = qobject_cast<QMenuBar *>(shower); bar && !m_menuBarPressRecorded) {
                copy.setObjectId(nameOf(bar));
                recordMenuActivate(copy, activeMenuItemIndex(bar), bar, bar);
                // Keeps further presses inside the same open menu from recording the menu bar
                // entry again. A press that is not on a widget embedded in a menu resets it.
                m_menuBarPressRecorded = true;
            }
        } else {
            m_menuBarPressRecorded = false;
        }
        m_clickJustLogged = clickJustLogged;
        m_eatNextRelease = eatNextRelease;
        m_pressPending = pressPending;
        // A slider is recorded as one scroll to its final value: the press just notes the name,
        // moves are dropped, and eatMouseButtonReleaseAfter logs the call. Sliders in a combo box
        // popup are excluded and take the path through eatPressOrMove.
        if (isSliderWidget(receiver) && !isComboList(receiver)) {
            m_sliderName = nameOf(receiver);
            return true;
        }
        return eatPressOrMove(event, receiver, record);
    }
    case QEvent::MouseMove:
        if (isSliderWidget(receiver) && !isComboList(receiver))
            return true;
        return eatPressOrMove(event, receiver, record);
    case QEvent::MouseButtonRelease:
        return eatRelease(static_cast<QMouseEvent *>(event), receiver, record);
    case QEvent::MouseButtonDblClick: {
        QWidget *view = nullptr;
        // Called for the press information it stores, which ignoreMouseMoveOnView compares with
        // after delivery; the view it returns is not used. The record is kept because
        // eatEventAfter searches the queue for it.
        generateMousePressInfo(receiver, &view, static_cast<QMouseEvent *>(event));
        return false;
    }
    case QEvent::ContextMenu: {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // A menu opened by keyboard or by other means has no pointer position worth replaying, so
        // its raw record stays.
        if (menuEvent->reason() != QContextMenuEvent::Mouse)
            return false;
        // A menu at the end of a drag is not worth a call.
        if (qualifiedNamesEqual(record.objectId(), m_state.mousePressOid())
            && atLeastDragDistance(m_state.mousePressPos(), menuEvent->pos()))
            return true;
        // The context menu event does not carry buttons, so they are read from the application.
        // The right button is masked out: right held with Ctrl leaves only Ctrl.
        const int state = (int(QGuiApplication::mouseButtons()) | int(menuEvent->modifiers())) & ~int(Qt::RightButton);
        if (recordContextMenu(menuEvent->pos().x(), menuEvent->pos().y(), state, record, receiver)) {
            // Once the menu call stands for the press, the receiver must no longer count as
            // pressed.
            m_pressedObjects.remove(receiver);
            return true;
        }
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // source() is null when the drag comes from another application. Only the first enter or
        // move that has a source widget and a remembered press sets up the drag; later ones stop
        // here because the name is already set.
        if (!drag->source() || !m_dragSourceName.isEmpty() || m_lastPressName.isEmpty())
            return true;
        m_dragSourceName = m_lastPressName;
        // The moves have to go first, so that the record left at the end of the queue can be the
        // press that began the drag. It is then removed too, as the drag call will cover it.
        removeMouseMovesForObjectFromEnd(m_dragSourceName);
        if (m_eventQueue && !m_eventQueue->isEmpty() && isMouseEventRecord(m_eventQueue->last(), QStringLiteral("2")))
            m_eventQueue->remove(std::prev(m_eventQueue->end()));
        QObject *source = drag->source();
        QObject *view = nullptr;
        // For a scroll area the viewport stands in as source, since that is the child the mouse
        // events arrive at. It also makes the parent test for a graphics view below work.
        if (isViewType(source, "QAbstractScrollArea", &view)) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(view))
                source = area->viewport();
        }
        auto *sourceWidget = qobject_cast<QWidget *>(source);
        if (!sourceWidget)
            return true;
        m_pressedObjects.remove(sourceWidget);
        if (auto *graphicsView = qobject_cast<QGraphicsView *>(sourceWidget->parentWidget())) {
            const QPoint at = drag->position().toPoint();
            // When an item is found, it replaces the widget as drag source and the start point
            // becomes relative to it: a start of (120, 80) with an item position of (100, 50)
            // turns into (20, 30).
            if (GraphicsItemHierarchyDelegate::getItemInfo(graphicsView, at.x(), at.y(), &m_dragSourceName,
                                                            &m_graphicsItemPos))
                m_dragStartPos -= m_graphicsItemPos;
        }
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        // No source was noted, so there is no drag to finish and the drop is dropped without a
        // call.
        if (m_dragSourceName.isNull())
            return true;
        auto *drop = static_cast<QDropEvent *>(event);
        QObject *target = receiver;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(receiver))
            target = area->viewport();
        QPoint at = drop->position().toPoint();
        QString name = nameOf(target);
        auto *targetWidget = qobject_cast<QWidget *>(target);
        // The viewport's parent is the view, so this finds a graphics view from the target. If an
        // item lies under the pointer, both the name and the position switch to that item;
        // otherwise the viewport's own name and position are kept.
        if (auto *graphicsView = targetWidget ? qobject_cast<QGraphicsView *>(targetWidget->parentWidget()) : nullptr) {
            QString itemName;
            QPoint itemPos;
            if (GraphicsItemHierarchyDelegate::getItemInfo(graphicsView, at.x(), at.y(), &itemName, &itemPos)) {
                name = itemName;
                at -= itemPos;
            }
        } else {
            QWidget *view = nullptr;
            const ViewItem item = getPressedItem(target, &view, at, true, true);
            if (item.kind == ViewItem::ItemViewItem) {
                // The item is looked up with the position in the view, so this must happen before
                // the position is overwritten with the item-relative one. If no item object can be
                // made, the target's name stays.
                if (QObject *itemView = dragRealWidget(target, "QAbstractItemView")) {
                    const SharedPtr<Object> viewItem =
                        createQAbstractItemViewItem(wrapQObject(itemView), at.x(), at.y());
                    if (viewItem)
                        name = viewItem->qualifiedName();
                }
                at = QPoint(item.relX, item.relY);
            } else if (item.kind == ViewItem::NamedItem) {
                name = item.name;
                at = QPoint(item.relX, item.relY);
            }
        }
        recordDragAndDrop(name, at.x(), at.y(), int(drop->proposedAction()));
        return true;
    }
    default:
        return false;
    }
}

// Shared by presses, moves and, through eatRelease, left releases on combo box popups. The order
// of the tests matters: a running drag swallows everything first, then desktop and menus, before
// anything is recorded.
bool WidgetRecorder::eatPressOrMove(QEvent *event, QObject *receiver, const EventData &record)
{
    const bool move = event->type() == QEvent::MouseMove;
    if (!m_dragSourceName.isNull())
        return true;
    if (isDesktopOrOnDesktop(receiver))
        return true;
    // Presses and moves in menus are never recorded; the release chooses.
    if (qobject_cast<QMenu *>(receiver))
        return true;
    auto *bar = qobject_cast<QMenuBar *>(receiver);
    if (move && bar)
        return true;
    // Inside an area where drags can be recorded, single moves are redundant:
    // eatMouseButtonReleaseAfter works out the drag from the stored press position and the release
    // position.
    if (move) {
        QObject *area = dragRealWidget(receiver, "QAbstractScrollArea");
        if (!area)
            area = dragRealWidget(receiver, "QScrollView");
        if (area && canRecordMouseDrag(area))
            return true;
    }
    if (!move && bar && leftInvolved(event)) {
        // An entry with a submenu merely opens it, and the choice made there is recorded later.
        // Only an entry without a menu is complete with the press and gets its call at once.
        QAction *action = bar->activeAction();
        if (!action || action->menu())
            return true;
        recordMenuActivate(record, activeMenuItemIndex(bar), bar, bar);
        return true;
    }
    if (QObject *combo = isComboList(receiver); combo && leftInvolved(event)) {
        if (qobject_cast<QScrollBar *>(receiver))
            return true;
        auto *box = qobject_cast<QComboBox *>(combo);
        // A combo box embedded in a graphics view is wrapped through its proxy and view, so that
        // its name includes the scene it sits in; any other combo box is wrapped directly.
        QGraphicsProxyWidget *proxy = m_state.graphicsViewProxyItem();
        const SharedPtr<Object> wrapped = proxy && box && proxy->widget() == box
            ? wrapEmbeddedWidget(proxy, m_state.graphicsViewProxyView(), box)
            : wrapAndRegisterQObject(combo);
        // The popup's items are named below the combo box.
        if (wrapped)
            ObjectHierarchyDelegateBase::setKnownObjectName(wrapped, wrapped->qualifiedName());
        // Only events on the popup's item view are dropped. Its scroll bars were handled above,
        // and other popup widgets keep their records.
        return qobject_cast<QAbstractItemView *>(receiver) != nullptr;
    }
    return false;
}

// The early exits run from the most specific state to the general case. The flag for the double
// click is consumed by the first release that reaches it, so it swallows exactly one.
bool WidgetRecorder::eatRelease(QMouseEvent *event, QObject *receiver, const EventData &record)
{
    if (!m_dragSourceName.isEmpty())
        return true;
    // The release that ends a recorded double click.
    if (m_eatNextRelease) {
        m_eatNextRelease = false;
        return true;
    }
    if (auto *menu = qobject_cast<QMenu *>(receiver)) {
        recordMenuActivate(record, activeMenuItemIndex(menu, false), menu, menu);
        return true;
    }
    // A left release on the menu bar keeps its record, while the matching left press was already
    // dealt with in eatPressOrMove. Other buttons get the general release test.
    if (qobject_cast<QMenuBar *>(receiver)) {
        if (leftInvolved(event))
            return false;
        return eatMouseButtonRelease(receiver, event, record);
    }
    // Goes through the press path because that code also registers the popup's name below the
    // combo box, which has to be in place before the release is turned into a call.
    if (isComboList(receiver) && leftInvolved(event))
        return eatPressOrMove(event, receiver, record);
    return eatMouseButtonRelease(receiver, event, record);
}

// When the press on a tab already became a clickTab call, its release would replay half a click,
// so it is dropped. Every other release is kept, as eatMouseButtonReleaseAfter needs its record in
// the queue.
bool WidgetRecorder::eatMouseButtonRelease(QObject *receiver, QMouseEvent *, const EventData &)
{
    auto *bar = qobject_cast<QTabBar *>(receiver);
    auto *tabs = bar ? qobject_cast<QTabWidget *>(bar->parent()) : nullptr;
    return tabs && lastWasMethodForObject(QStringLiteral("clickTab"), nameOf(tabs));
}

// Runs after delivery, so values and accepted flags read here are the results of the event. The
// return value says the event was dealt with; *replace is reported separately, since an event can
// be dealt with without a call taking its record's place, as with a lone modifier key.
bool WidgetRecorder::eatEventAfter(QEvent *event, QObject *receiver, const EventData &record, bool *replace)
{
    if (!Application::isEventCompressionEnabled(receiver))
        return false;
    switch (int(event->type())) {
    case QEvent::KeyPress:
        return eatKeyPressAfter(static_cast<QKeyEvent *>(event), receiver, record, replace);
    // The switch is on an int so that this plain number can be a case; the same number is handed
    // on to recordTypeKey. Unlike a key press, the event counts as dealt with only if that call
    // reports success.
    case 30: {
        auto *key = static_cast<QKeyEvent *>(event);
        *replace = recordTypeKey(key->key(), int(key->modifiers()), 30, record, typingTarget(receiver));
        m_keyPressedObjects.remove(receiver);
        return *replace;
    }
    case QEvent::InputMethod:
        // Only committed text is recorded. Preedit text is still changing and would otherwise be
        // typed several times.
        recordTypeText(static_cast<QInputMethodEvent *>(event)->commitString(), record.objectId(),
                       typingTarget(receiver));
        m_keyPressedObjects.remove(receiver);
        return true;
    case QEvent::MouseButtonPress:
        if (eatMouseButtonPressAfter(receiver, static_cast<QMouseEvent *>(event), record)) {
            *replace = true;
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // If the pointer stayed on the item of the stored press, small moves in between are noise.
        // They are removed and the first click counts as logged, which is the precondition for the
        // double click call below.
        if (!m_clickJustLogged && isAnyViewType(receiver)
            && ignoreMouseMoveOnView(mouse, qobject_cast<QWidget *>(receiver))) {
            removeRelatedMouseMoveEvents(record);
            m_clickJustLogged = true;
        }
        if (m_eventQueue) {
            // The search starts from this event's own record, since other records may have been
            // added during delivery. Matching mouse records of the same object are cleared from
            // there, and then a directly following one whose first argument is 3 and fourth is 1.
            const EventQueuePosition position = m_eventQueue->findRev(record);
            if (position != m_eventQueue->end()) {
                if (removeEventDataStartFrom(position, record.objectId(), QStringLiteral("QMouseEvent"),
                                             QStringList{QStringLiteral("2")}))
                    m_clickJustLogged = true;
                const EventQueuePosition next = std::next(position);
                if (next != m_eventQueue->end() && next->objectId() == record.objectId()
                    && isMouseEventRecord(*next, QStringLiteral("3")) && next->numArguments() > 3
                    && next->argument(3).valueText() == QLatin1String("1"))
                    m_eventQueue->remove(next);
            }
        }
        QObject *area = nullptr;
        const EventQueuePosition previous = previousEventForData(record);
        const bool previousSameObject =
            m_eventQueue && previous != m_eventQueue->end() && previous->objectId() == record.objectId();
        // The raw record is replaced only when the first click is accounted for and the receiver
        // is a scroll area or the preceding record is on the same object. Otherwise the double
        // click stays raw.
        if (m_clickJustLogged && (isViewType(receiver, "QAbstractScrollArea", &area) || previousSameObject)) {
            const QPoint at = mouse->position().toPoint();
            recordMouseDoubleClick(at.x(), at.y(), eventState(mouse), int(mouse->button()), record, receiver);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        return eatMouseButtonReleaseAfter(receiver, static_cast<QMouseEvent *>(event), record, replace);
    case QEvent::TouchBegin:
        // Whether the receiver accepted the touch is known only after delivery; the touch recorder
        // needs this to judge what follows.
        if (!event->isAccepted())
            m_touchRecorder.touchBeginIgnored(record);
        return false;
    default:
        return false;
    }
}

bool WidgetRecorder::eatKeyPressAfter(QKeyEvent *event, QObject *receiver, const EventData &record, bool *replace)
{
    m_keyPressedObjects.remove(receiver);
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        // A lone modifier does nothing to replay.
        if (m_eventQueue) {
            // The record was queued before delivery, so it has to be taken out here. This is why
            // *replace is false although the event is dealt with: nothing is left to replace.
            const EventQueuePosition found = m_eventQueue->findRev(record);
            if (found != m_eventQueue->end())
                m_eventQueue->remove(found);
        }
        *replace = false;
        return true;
    default:
        break;
    }
    const QString text = event->text();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Shift is allowed because the text already reflects it: Shift+A arrives as "A". Ctrl+A fails
    // here and is recorded as a key, and so is a digit from the keypad, which carries the keypad
    // modifier.
    const bool plain = (modifiers & ~Qt::KeyboardModifiers(Qt::ShiftModifier)) == Qt::NoModifier;
    // AltGr can arrive as Ctrl and Alt together, and characters such as "@" are typed that way on
    // some layouts. The match is exact, so a further modifier makes it a key again.
    const bool altGr = modifiers == (Qt::ControlModifier | Qt::AltModifier);
    // Typing is the widget's it ends up in, for compression and masking.
    QObject *typed = typingTarget(receiver);
    if (!text.isEmpty() && text.at(0).isPrint() && (plain || altGr)) {
        recordTypeText(text, record.objectId(), typed);
        *replace = true;
        return true;
    }
    *replace = recordTypeKey(event->key(), int(modifiers), int(event->type()), record, typed);
    return true;
}

// Covers left presses on the bar of a QTabWidget only; a tab bar on its own keeps raw records. The
// call is recorded on the tab widget, and the later release recognises it by that name.
bool WidgetRecorder::eatMouseButtonPressAfter(QObject *receiver, QMouseEvent *event, const EventData &record)
{
    auto *bar = qobject_cast<QTabBar *>(receiver);
    auto *tabs = bar ? qobject_cast<QTabWidget *>(bar->parent()) : nullptr;
    if (!tabs || !(event->button() & Qt::LeftButton))
        return false;
    const QPoint at = event->position().toPoint();
    return recordTabWidgetClickTab(record, tabs, bar, at.x(), at.y());
}

// Decides in fixed order between slider, drag and click. Drags come first because a release far
// from its press must not become a click; a click then needs a matching press in the queue.
bool WidgetRecorder::eatMouseButtonReleaseAfter(QObject *receiver, QMouseEvent *event, const EventData &record,
                                                bool *replace)
{
    if (isSliderWidget(receiver) && !m_sliderName.isEmpty()) {
        // The value is read after delivery, so it is the position at which the slider came to
        // rest. Clearing the name afterwards keeps a later release without a slider press from
        // logging again.
        const ObjectList value{Inspector::self()->createPrimitive(sliderWidgetValue(receiver))};
        const EventData call = createEventData(scrollToByNameMethod(), m_sliderName, value, receiver);
        logEvent(call);
        m_sliderName.clear();
        return true;
    }
    const QPoint at = event->position().toPoint();
    // After a release buttons() lacks the released button, so the exclusive or adds it: a left
    // release gives 0 ^ 1 = 1. The drag state thus describes the buttons held while dragging.
    const int state = (int(event->button()) ^ int(event->buttons())) | int(event->modifiers());
    // Source name and start position are set before recordMouseDrag, and the raw mouse records are
    // removed before the call is logged. The fallback object supplies the name only if the press
    // stored none.
    const auto startDrag = [&](const QPoint &position, QObject *fallback, bool itemDrag) {
        removeAllRelatedMouseEvents(record);
        m_dragSourceName = m_state.isMousePressOidEmpty() ? nameOf(fallback) : m_state.mousePressOid();
        m_dragStartPos = m_state.mousePressPos();
        recordMouseDrag(position.x(), position.y(), state, int(event->button()), itemDrag, record);
    };
    auto *area = qobject_cast<QAbstractScrollArea *>(dragRealWidget(receiver, "QAbstractScrollArea"));
    if (area && !isComboList(receiver) && canRecordMouseDrag(area)) {
        if (recordGraphicsViewMouseDrag(receiver, event, record, qobject_cast<QGraphicsView *>(area)))
            return true;
        auto *widget = qobject_cast<QWidget *>(receiver);
        if (widget && qualifiedNamesEqual(record.objectId(), m_state.mousePressOid())) {
            // The receiver may be a child of the area, so the release point is brought into
            // viewport coordinates before it is measured against the stored press position.
            const QPoint inViewport = area->viewport()->mapFromGlobal(widget->mapToGlobal(at));
            if (atLeastDragDistance(inViewport, m_state.mousePressPos())) {
                const bool itemDrag = qobject_cast<QAbstractItemView *>(area) && !m_state.isMousePressOidEmpty();
                startDrag(inViewport, area->viewport(), itemDrag);
                return true;
            }
        }
    }
    auto *widget = qobject_cast<QWidget *>(receiver);
    // The second chance for a drag, for widgets outside such areas. Buttons are excluded because a
    // press and release on them is a click however far the pointer moved, and combo box popups
    // because their release chooses an item.
    if (widget && !m_state.isMousePressOidEmpty() && canRecordMouseDrag(receiver) && !isButton(receiver)
        && !isComboList(receiver) && qualifiedNamesEqual(record.objectId(), m_state.mousePressOid())) {
        QPoint position = at;
        // Inside a workspace the position is mapped to it, so that a window moved along with the
        // pointer still shows the distance travelled.
        if (QWidget *workspace = parentInheriting(widget, "QWorkspace"))
            position = widget->mapTo(workspace, at);
        if (atLeastDragDistance(position, m_state.mousePressPos())) {
            startDrag(position, receiver, false);
            return true;
        }
    }
    // A release near the press on the same item is a click even if moves cancelled the pending
    // press; the moves are removed so they do not separate press and release.
    if (!m_pressPending && isAnyViewType(receiver) && ignoreMouseMoveOnView(event, qobject_cast<QWidget *>(receiver))) {
        removeRelatedMouseMoveEvents(record);
        m_pressPending = true;
    }
    if (m_state.graphicsViewProxyItem())
        m_pressPending = true;
    if (!m_pressPending || !m_eventQueue)
        return false;

    // The press is the nearest event record before the release.
    EventQueuePosition position = m_eventQueue->findRev(record);
    if (position == m_eventQueue->end())
        return false;
    EventQueuePosition press = m_eventQueue->end();
    // Steps back before testing, so the release's own record is skipped and the first queue entry
    // is still examined. Calls in between are passed over; only script events count.
    while (position != m_eventQueue->begin()) {
        --position;
        if (position->type() == EventData::ScriptEvent) {
            press = position;
            break;
        }
    }
    if (press == m_eventQueue->end())
        return false;
    const bool inCombo = isComboList(receiver) != nullptr;
    // Popup items are compared by their literal ids; elsewhere the names are parsed first, so that
    // different spellings of the same name can match.
    const bool sameObject = inCombo ? press->objectId() == record.objectId()
                                    : ObjectName(press->objectId()) == ObjectName(record.objectId());
    if (!sameObject)
        return false;
    // A slow click counts only where holding the button is usual.
    if (press->timeStamp().isValid() && record.timeStamp().isValid()
        && press->timeStamp().msecsTo(record.timeStamp()) > 499
        && !(isButton(receiver) || isSpinWidget(receiver) || qobject_cast<QTabBar *>(receiver)
             || isAnyViewType(receiver)))
        return false;

    // The position is relative to the receiver unless the record names the pressed item itself;
    // then the item-relative point stored at the press is used, so the click does not depend on
    // where the item is shown.
    int x = at.x();
    int y = at.y();
    const ViewItem item = m_state.mousePressViewItem();
    if (!isButton(receiver) && !item.name.isNull() && ObjectName(record.objectId()) == ObjectName(item.name)) {
        x = item.relX;
        y = item.relY;
    }
    // Here the state leaves the released button out, unlike the drag state above: a plain left
    // click passes 0 plus modifiers, with the button given separately. The outcome comes back
    // through *replace.
    recordMouseClick(x, y, int(event->buttons()) | int(event->modifiers()), int(event->button()), record, receiver,
                     replace);
    m_state.clearProxyHelper();
    return *replace;
}

// True means that the movement since the press can be ignored and the release may complete a
// click. It requires the same item and less than the drag distance, the exact opposite of
// atLeastDragDistance: with a limit of 10, a shift by (4, 3) gives 7 and is ignored.
bool WidgetRecorder::ignoreMouseMoveOnView(QMouseEvent *event, QWidget *view)
{
    if (!view)
        return false;
    QWidget *found = nullptr;
    const ViewItem item = getPressedItem(view, &found, event->position().toPoint(), true, false);
    const ViewItem pressed = m_state.mousePressViewItem();
    if (item == pressed && std::abs(item.viewX - pressed.viewX) + std::abs(item.viewY - pressed.viewY)
            < QApplication::startDragDistance())
        return true;
    // In a popup the pointer may travel over many items before the release. The stored item is
    // replaced by the current one, keeping press name and position, so that the click recorded
    // afterwards uses the chosen item.
    if (isComboList(view)) {
        // The item under the pointer when the popup's list is released is the chosen one.
        m_state.setMousePressInfo(m_state.mousePressOid(), m_state.mousePressPos(), item, true);
        return true;
    }
    return false;
}

} // namespace QtWrapper
} // namespace Wexel
