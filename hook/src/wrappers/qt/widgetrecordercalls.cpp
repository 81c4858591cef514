// The recorder's script calls: what a completed user action becomes in the
// queue of recorded entries.
#include "widgetrecorder.h"

#include "activateitem.h"
#include "clickbutton.h"
#include "clicktab.h"
#include "drag.h"
#include "eventqueuehelpers.h"
#include "inspector.h"
#include "matchtext.h"
#include "menuitem.h"
#include "mouseclick.h"
#include "mousedrag.h"
#include "objectname.h"
#include "opencontextmenu.h"
#include "passwordinput.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"
#include "qtwutil.h"
#include "setwindowstate.h"
#include "spinupdown.h"
#include "typetext.h"

#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindowStateChangeEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <cstdlib>

namespace Wexel {
namespace QtWrapper {

namespace {
SharedPtr<Object> intValue(int value)
{
    return Inspector::self()->createPrimitive(value);
}

SharedPtr<Object> textValue(const QString &text)
{
    return Inspector::self()->createPrimitive(text.toUtf8().constData());
}

bool isItemView(QObject *object)
{
    // isViewType fills view, which is why it is dereferenced only after a true result.
    QObject *view = nullptr;
    return isViewType(object, "QAbstractScrollArea", &view) && view->inherits("QAbstractItemView");
}

// The scroll area the object is (the viewport of), or null.
QObject *scrollAreaOf(QObject *object)
{
    QObject *view = nullptr;
    return isViewType(object, "QAbstractScrollArea", &view) ? view : nullptr;
}

// Without mnemonic markers, and cut before a shortcut after a tab.
QString simplifiedItemText(const QString &text)
{
    // "&Open\tCtrl+O" becomes "Open". The cut is made at the last tab, so an earlier tab stays
    // part of the text.
    QString simple = removeMnemonic(text);
    const qsizetype tab = simple.lastIndexOf(QLatin1Char('\t'));
    if (tab >= 0)
        simple.truncate(tab);
    return simple;
}

QString escapedItemText(const QString &text, int occurrence)
{
    // Backslashes are doubled first; done second, that step would also double the ones put before
    // underscores. The second "save_as" becomes "save\_as_2": the unescaped underscore sets off
    // the occurrence, and a first occurrence gets no suffix.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    if (occurrence > 1)
        escaped += QLatin1Char('_') + QString::number(occurrence);
    return escaped;
}

// The index's text with the count of its equal texts up to it.
template<typename TextAt>
QString occurrenceName(int index, TextAt textAt)
{
    // For "Copy", "Paste", "Copy" and index 2 the count for "Copy" reaches 2, giving "Copy_2".
    // Texts are simplified before counting, so "&Copy" and "Copy" are equal. A negative index
    // skips the loop and yields an empty name.
    QHash<QString, int> seen;
    QString text;
    int occurrence = 0;
    for (int i = 0; i <= index; ++i) {
        text = simplifiedItemText(textAt(i));
        occurrence = ++seen[text];
    }
    return escapedItemText(text, occurrence);
}

QString tab_name(QTabBar *bar, int index)
{
    return occurrenceName(index, [bar](int i) { return bar->tabText(i); });
}

QString item_name(QWidget *widget, int index)
{
    // The index is a position in the full action list, separators included, and must lie below its
    // size.
    const QList<QAction *> actions = widget->actions();
    return occurrenceName(index, [&actions](int i) { return actions.at(i)->text(); });
}

// The record's entry in the queue, found from the back.
EventQueuePosition findInQueue(FList<EventData> *queue, int sequence)
{
    // The iterator is stepped back before it is read because end() holds no entry; an empty queue
    // returns end() straight away.
    for (auto it = queue->end(); it != queue->begin();) {
        --it;
        if (it->sequenceNumber() == sequence)
            return it;
    }
    return queue->end();
}

// One level of the path to a menu entry: the menu or bar's qualified name, the widget itself, and
// the text of the entry that opens the next level.
struct MenuItem
{
    QString name;
    QObject *object;
    QString itemText;
};
}

bool WidgetRecorder::prepareRecordAbstractItemViewClick(const ViewItem &item, ObjectList *args, QString *itemText)
{
    // Failing before args is touched lets callers use this as a condition and fall back to another
    // form with an empty list.
    if (!item.isValid())
        return false;
    args->push_back(intValue(item.relX));
    // A point below the item is pulled up to its last pixel row: height 20 with relY 35 records
    // 19.
    args->push_back(intValue(item.itemHeight < item.relY ? item.itemHeight - 1 : item.relY));
    *itemText = item.name;
    return true;
}

void WidgetRecorder::logMouseClickEvent(const EventData &record, const Method *method, QObject *object,
                                        const QString &name, const ObjectList &args, const QString &itemText)
{
    // The raw mouse records of this action are removed before the call is logged, so that the call
    // stands in for them.
    removeAllRelatedMouseEvents(record);
    const QTime time = actionTime(record);
    EventData call = createEventData(method, name, args, object);
    // A null text means the click hit no item; the record then keeps its default.
    if (!itemText.isNull())
        call.setItemText(itemText);
    call.setTimeStamp(time);
    logEvent(call);
    m_clickJustLogged = true;
}

void WidgetRecorder::recordMouseClick(int x, int y, int modifier, int button, const EventData &record,
                                      QObject *object, bool *recorded)
{
    *recorded = false;
    // The press is used up even when no click gets recorded below.
    m_pressPending = false;
    QString name = record.objectId();
    QString itemText;
    const Method *method = nullptr;
    bool noExtraArguments = false;
    ObjectList args;
    // This is what the press hit. Where its relative position is used, it replaces the x and y of
    // the release.
    const ViewItem item = m_state.mousePressViewItem();
    QObject *area = scrollAreaOf(object);
    QObject *listView = nullptr;

    // Only name and position change here; method stays null, so the generic choice further down
    // picks the call.
    if (item.kind == ViewItem::NamedItem) {
        name = item.name;
        x = item.relX;
        y = item.relY;
    } else if (area && area->inherits("QAbstractItemView")) {
        // A combo box's popup list gets a generic click with the item's text, while other item
        // views use the coordinate form with arguments clamped to the item.
        if (item.kind == ViewItem::ItemViewItem && isComboList(area)) {
            itemText = item.name;
            x = item.relX;
            y = item.relY;
        } else if (item.kind == ViewItem::ItemViewItem && prepareRecordAbstractItemViewClick(item, &args, &itemText)) {
            method = mouseClickOCMBByNameMethod();
        }
    } else if (area && area->inherits("QGraphicsView")) {
        // With an empty press name the background was hit, and x and y stay relative to the view.
        if (!m_state.isMousePressOidEmpty()) {
            x = item.relX;
            y = item.relY;
        }
    } else if (area) {
        // A plain click.
    } else if (isViewType(object, "QListView", &listView)) {
        if (item.isValid()) {
            itemText = item.name;
            x = item.relX;
            y = item.relY - item.itemTop;
            if (item.itemHeight < y)
                y = item.itemHeight - 1;
        }
    } else if (isSimpleButton(object)) {
        // Just a plain left click becomes clickButton, which takes the name alone. A right click
        // or one with Ctrl held falls through to a mouse click, which can carry button and
        // modifier.
        if (button == Qt::LeftButton && modifier == 0) {
            method = clickButtonByNameMethod();
            noExtraArguments = true;
        }
    } else if (auto *bar = qobject_cast<QTabBar *>(object)) {
        // A click on a tab is logged in there already. Beside the tabs nothing was logged, and the
        // generic click below applies.
        if (recordTabBarClickTab(record, bar, x, y)) {
            *recorded = true;
            return;
        }
    } else if (isSpinWidget(object) && object->isWidgetType()) {
        // The upper half steps up and the lower half down: at height 24, y 12 is up and y 13 is
        // down. QRect's bottom is the last row inside, hence the added one.
        const QRect geometry = static_cast<QWidget *>(object)->geometry();
        const int height = geometry.bottom() - geometry.top() + 1;
        method = y <= height / 2 ? spinUpByNameMethod() : spinDownByNameMethod();
    }

    // A release outside the button is no click of it.
    auto *abstractButton = qobject_cast<QAbstractButton *>(object);
    // Leaving here keeps *recorded false. For check boxes and radio buttons the rectangle is the
    // style's click area, not the whole widget.
    if (abstractButton && isButton(object) && !buttonRect(abstractButton).contains(x, y))
        return;
    if (!method) {
        // Without coordinate recording the call names the object and nothing else, so
        // noExtraArguments also drops modifier and button.
        if (m_state.mouseRecordCoordinates()) {
            method = mouseClickOCMBByNameMethod();
            args.push_back(intValue(x));
            args.push_back(intValue(y));
        } else {
            method = mouseClickOByNameMethod();
            noExtraArguments = true;
        }
    }
    // The coordinate form is completed here: x and y were pushed above, by the item view or the
    // generic branch, and modifier and button must follow in that order.
    if (!noExtraArguments && !isSpinWidget(object)) {
        args.push_back(intValue(modifier));
        args.push_back(intValue(button));
    }
    logMouseClickEvent(record, method, object, name, args, itemText);
    *recorded = true;
}

void WidgetRecorder::recordMouseDoubleClick(int x, int y, int modifier, int button, const EventData &record,
                                            QObject *object)
{
    m_clickJustLogged = false;
    QString name = record.objectId();
    QString itemText;
    const ViewItem item = m_state.mousePressViewItem();
    const Method *method = nullptr;
    ObjectList args;
    // As for a single click, a named item replaces both the target and the origin of the
    // coordinates, and the call is chosen below.
    if (item.kind == ViewItem::NamedItem) {
        name = item.name;
        x = item.relX;
        y = item.relY;
    } else if (isItemView(object) && prepareRecordAbstractItemViewClick(item, &args, &itemText)) {
        method = doubleClickOCMBByNameMethod();
        args.push_back(intValue(modifier));
        args.push_back(intValue(button));
    }
    if (!method) {
        if (m_state.mouseRecordCoordinates()) {
            method = doubleClickOCMBByNameMethod();
            args = ObjectList{intValue(x), intValue(y), intValue(modifier), intValue(button)};
        } else {
            method = doubleClickOByNameMethod();
        }
    }
    EventData call = createEventData(method, name, args, object);
    call.setTimeStamp(record.timeStamp());
    call.setItemText(itemText);
    // Qt sends press, release, double click, release. The first pair may already stand in the
    // queue as a click, which has to go before this call is added, or replay would click once too
    // often.
    removeClickForDoubleClick(record, call);
    logEvent(call);
    // The release that still follows belongs to this double click and must not complete another
    // click.
    m_eatNextRelease = true;
}

void WidgetRecorder::recordMouseDrag(int x, int y, int modifier, int button, bool itemDrag, const EventData &record)
{
    const QTime time = actionTime(record);
    // For an item the start is made relative to m_graphicsItemPos, while the distance is measured
    // from m_dragStartPos in view coordinates.
    const QPoint start = itemDrag ? m_dragStartPos - m_graphicsItemPos : m_dragStartPos;
    const ObjectList args{intValue(start.x()),
                          intValue(start.y()),
                          intValue(x - m_dragStartPos.x()),
                          intValue(y - m_dragStartPos.y()),
                          intValue(modifier),
                          intValue(button)};
    EventData call(itemDrag ? dragItemByByNameMethod() : mouseDragByNameMethod(), m_dragSourceName, args);
    call.setTimeStamp(time);
    removeOpenContextMenuForMouseDrag(record, call);
    logEvent(call);
    // The source name is spent with the call; the next drag has to set its own.
    m_dragSourceName.clear();
}

bool WidgetRecorder::recordGraphicsViewMouseDrag(QObject *object, QMouseEvent *event, const EventData &record,
                                                 QGraphicsView *view)
{
    if (!view || !canRecordMouseDrag(object))
        return false;
    const ViewItem item = m_state.mousePressViewItem();
    if (item.kind != ViewItem::GraphicsItem)
        return false;
    const QPoint press = m_state.mousePressPos();
    const QPoint position = event->position().toPoint();
    // The distance is the sum of both axes: with a start distance of 10, 6 across and 4 down is a
    // drag, 5 and 4 is not.
    if (std::abs(press.x() - position.x()) + std::abs(press.y() - position.y()) < QApplication::startDragDistance())
        return false;
    removeAllRelatedMouseEvents(record);
    removeMousePressEventIfNeeded();
    // A press on an item with a name drags that item; without one the drag is recorded on the
    // view.
    const bool itemDrag = !m_state.isMousePressOidEmpty();
    m_dragSourceName = itemDrag ? m_state.mousePressOid() : qualifiedNameOf(view);
    m_dragStartPos = press;
    if (itemDrag) {
        // The scene point may map elsewhere than the press did, for instance after scrolling.
        // Start and item offset shift together, so the item-relative start stays the same. Press
        // 50, offset 10, mapped point 40: the offset becomes 0 and the start 40 - 0, equal to 50 -
        // 10. A release at 90 then gives a distance of 50.
        const QPoint p = view->mapFromScene(item.scenePos);
        m_graphicsItemPos += p - m_dragStartPos;
        m_dragStartPos = p;
    }
    // The buttons held besides the one that acted: on a release that one is
    // no longer among buttons(), so an XOR would put it back in.
    const int modifier = int(event->buttons() & ~event->button()) | int(event->modifiers());
    recordMouseDrag(position.x(), position.y(), modifier, int(event->button()), itemDrag, record);
    return true;
}

void WidgetRecorder::recordDragAndDrop(const QString &targetName, int x, int y, int action)
{
    // Source name and start come from setDragStart, which must have run before the drop. The
    // prefix marks the text argument as an object's symbolic name.
    const ObjectList args{intValue(m_dragStartPos.x()),
                          intValue(m_dragStartPos.y()),
                          textValue(QStringLiteral(":[__wexel__symbolic__name__]") + targetName),
                          intValue(x),
                          intValue(y),
                          intValue(action)};
    EventData call(dragAndDropNCNCAMethod(), m_dragSourceName, args);
    // No raw record is passed in to take a time from, so the current time is used.
    call.setTimeStamp(QTime::currentTime());
    logEvent(call);
    m_dragSourceName.clear();
}

bool WidgetRecorder::recordContextMenu(int x, int y, int modifier, const EventData &record, QObject *object)
{
    FList<EventData> *queue = m_eventQueue;
    // Nothing before the record (a flush just emptied the queue, say):
    // nothing to tell the menu's origin by.
    EventQueuePosition previous = previousEventForData(record);
    if (!queue || previous == queue->end())
        return false;
    bool overwrite = false;
    // The user's choice in the menu may already be recorded. The entry before it then tells where
    // the menu came from, so the search goes one step further back.
    if (previous->type() == EventData::MethodCall && previous->methodName() == QLatin1String("activateItem")) {
        if (previous == queue->begin())
            return false;
        overwrite = true;
        --previous;
    }
    // The menu is attributed to this object only if the preceding entry concerns the same one;
    // otherwise nothing has been changed yet.
    if (previous->objectId() != record.objectId())
        return false;
    removeAllRelatedMouseEvents(record);
    m_clickJustLogged = false;
    m_eatNextRelease = false;
    m_pressPending = false;
    m_contextMenuOpened = false;

    QString name = record.objectId();
    QString itemText;
    ObjectList args;
    const ViewItem item = m_state.mousePressViewItem();
    QObject *area = scrollAreaOf(object);
    if (item.kind == ViewItem::NamedItem) {
        name = item.name;
        args = ObjectList{intValue(item.relX), intValue(item.relY), intValue(modifier)};
    } else if (area && area->inherits("QAbstractItemView") && prepareRecordAbstractItemViewClick(item, &args, &itemText)) {
        args.push_back(intValue(modifier));
    } else if (area && area->inherits("QGraphicsView")) {
        args = ObjectList{intValue(item.relX), intValue(item.relY), intValue(modifier)};
    } else {
        args = ObjectList{intValue(x), intValue(y), intValue(modifier)};
    }
    EventData call = createEventData(openContextMenuByNameMethod(), name, args, object);
    call.setItemText(itemText);
    // After a recorded activateItem, appending would put the menu's opening behind the choice made
    // in it. The entry in front is overwritten instead: an entry on the tree followed by
    // activateItem becomes openContextMenu followed by activateItem. Its old time is kept so the
    // times stay in queue order.
    if (!overwrite) {
        removeClickForOpenContextMenu(record, call);
        logEvent(call);
    } else {
        const QTime kept = previous->timeStamp();
        *previous = call;
        previous->setTimeStamp(kept);
    }
    return true;
}

bool WidgetRecorder::recordTypeKey(int key, int modifiers, int eventType, const EventData &record, QObject *object)
{
    QString text;
    // A modifier key pressed by itself is spelled out here, apart from the key sequences built
    // below.
    switch (key) {
    case Qt::Key_Shift:
        text = QStringLiteral("<Shift>");
        break;
    case Qt::Key_Control:
        text = QStringLiteral("<Control>");
        break;
    case Qt::Key_Meta:
        text = QStringLiteral("<Meta>");
        break;
    case Qt::Key_Alt:
        text = QStringLiteral("<Alt>");
        break;
    default:
        break;
    }
    if (!text.isEmpty()) {
        // Where keystrokes are merged into text, a lone modifier isn't recorded; a call for it
        // would end the open type() call.
        if (allowKeyEventCompression(object))
            return false;
    } else {
        int combined = key;
        // QKeySequence expects key and modifiers in one number: S with Control becomes "Ctrl+S",
        // stored as "<Ctrl+S>".
        for (const int modifier : {int(Qt::ShiftModifier), int(Qt::ControlModifier), int(Qt::AltModifier),
                                   int(Qt::MetaModifier)}) {
            if (modifiers & modifier)
                combined |= modifier;
        }
        QString sequence = QKeySequence(combined).toString(QKeySequence::PortableText);
        // The keypad flag is left out of the combined number, so it is written by hand: keypad 5
        // becomes "<NumPad5>".
        if (modifiers & Qt::KeypadModifier)
            sequence.prepend(QStringLiteral("NumPad"));
        // A sequence of a single null character has no usable name, so the key goes unrecorded.
        if (sequence.size() == 1 && sequence.at(0) == QChar(0))
            return false;
        text = QLatin1Char('<') + sequence + QLatin1Char('>');
        // A character key in a password field is a character of the secret,
        // keypad digits and shifted letters included.
        const int commandModifiers = int(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Qt numbers Escape, Tab, the arrows and similar keys from Key_Escape upwards, so these
        // keep their names, as does Ctrl+A.
        if (isPasswordInput(object) && key < Qt::Key_Escape && !(modifiers & commandModifiers))
            text = QStringLiteral("*");
    }
    // Event type 30 adds a second pair of brackets: "<Shift>" becomes "<<Shift>>".
    if (eventType == 30)
        text = QLatin1Char('<') + text + QLatin1Char('>');
    EventData call(typeTextByNameMethod(), record.objectId(), ObjectList{textValue(text)});
    associateObjectWithEventData(call, object);
    call.setTimeStamp(actionTime(record));
    logEvent(call);
    // Later text must not join a type() call from before this key: "ab", Return, "c" stay three
    // calls in order.
    m_typingOpen = false;
    return true;
}

void WidgetRecorder::recordTypeText(const QString &typed, const QString &objectName, QObject *object)
{
    QString text = recordableText(object, typed);
    // Consecutive texts on one object grow a single call: "he" and then "l" remove type("he") and
    // log type("hel"). If the open call has left the queue or belongs to another object, a new
    // call starts with just the new text.
    if (m_typingOpen && m_eventQueue && allowKeyEventCompression(object)) {
        const EventQueuePosition open = findInQueue(m_eventQueue, m_typingRecord);
        if (open != m_eventQueue->end() && open->objectId() == objectName) {
            m_eventQueue->remove(open);
            text = m_typedText + text;
        }
    }
    EventData call(typeTextByNameMethod(), objectName, ObjectList{textValue(text)});
    associateObjectWithEventData(call, object);
    call.setTimeStamp(QTime::currentTime());
    logEvent(call);
    // The number, joined text and flag are stored together, so the next text extends the whole
    // call and not just its last piece.
    m_typingRecord = call.sequenceNumber();
    m_typingOpen = true;
    m_typedText = text;
}

bool WidgetRecorder::recordTabBarClickTab(const EventData &record, QTabBar *bar, int x, int y)
{
    const int index = bar->tabAt(QPoint(x, y));
    // tabAt gives -1 beside the tabs; false tells the caller that nothing was logged.
    if (index < 0)
        return false;
    logMouseClickEvent(record, clickTabByNameMethod(), bar, record.objectId(),
                       ObjectList{textValue(tab_name(bar, index))}, QString());
    return true;
}

bool WidgetRecorder::recordTabWidgetClickTab(const EventData &record, QTabWidget *widget, QTabBar *bar, int x, int y)
{
    // The position is in the bar's coordinates, although the click is recorded on the tab widget
    // under that widget's name.
    const int index = bar->tabAt(QPoint(x, y));
    if (index < 0)
        return false;
    logMouseClickEvent(record, clickTabByNameMethod(), widget, qualifiedNameOf(widget),
                       ObjectList{textValue(tab_name(bar, index))}, QString());
    return true;
}

bool WidgetRecorder::startMenuActivation(int index)
{
    // The click flags are cleared even without an entry, since a menu's press and release must not
    // count as a click.
    m_clickJustLogged = false;
    m_eatNextRelease = false;
    m_pressPending = false;
    return index != -1;
}

void WidgetRecorder::recordMenuActivate(const EventData &record, int index, QMenuBar *bar, QObject *object)
{
    if (!startMenuActivation(index))
        return;
    EventData call = createEventData(activateItemByNameMethod(), record.objectId(), ObjectList(), object);
    call.setItemText(item_name(bar, index));
    logEvent(call);
}

void WidgetRecorder::recordMenuActivate(const EventData &record, int index, QMenu *menu, QObject *object)
{
    if (!startMenuActivation(index))
        return;
    QList<MenuItem> chain;
    // The walk goes from the innermost menu outwards and prepends, so the chain reads outermost
    // first. For File > Recent > a.txt it holds the bar with "File" and the File menu with
    // "Recent"; "a.txt" is logged last, from index. A menu without a parent menu or bar leaves the
    // chain empty.
    for (QAction *action = menu->menuAction(); action;) {
        QWidget *parent = parentForAction(action, true);
        if (auto *parentMenu = qobject_cast<QMenu *>(parent)) {
            chain.prepend({qualifiedNameOf(parentMenu), parentMenu,
                           item_name(parentMenu, activeMenuItemIndex(parentMenu, true))});
            action = parentMenu->menuAction();
        } else if (auto *parentBar = qobject_cast<QMenuBar *>(parent)) {
            chain.prepend({qualifiedNameOf(parentBar), parentBar, item_name(parentBar, activeMenuItemIndex(parentBar))});
            break;
        } else {
            break;
        }
    }
    QString name = record.objectId();
    if (!chain.isEmpty()) {
        const QString outer = chain.first().name;
        PropertyMap properties = parseNameByProperties(outer, nullptr);
        // The outermost menu may have been told apart by its occurrence only
        // while it was one of several open ones.
        if (properties.contains(QStringLiteral("occurrence"))) {
            properties.remove(QStringLiteral("occurrence"));
            const QString plain = qualifiedNameFromProperties(properties);
            for (MenuItem &entry : chain)
                entry.name.replace(outer, plain);
        }
        // An inner menu's name can contain the outer one's, so the same replacement is made in the
        // record's name. If nothing was stripped, it replaces the name by itself.
        name.replace(outer, chain.first().name);
        // Each level gets its own activateItem, outermost first, because replay has to open a menu
        // before it can choose in it.
        for (const MenuItem &entry : chain) {
            EventData step = createEventData(activateItemByNameMethod(), entry.name, ObjectList(), entry.object);
            step.setItemText(entry.itemText);
            logEvent(step);
        }
    }
    EventData call = createEventData(activateItemByNameMethod(), name, ObjectList(), object);
    call.setItemText(item_name(menu, index));
    logEvent(call);
    m_menuBarPressRecorded = false;
}

bool WidgetRecorder::recordWindowStateChanged(QEvent *event, QWidget *widget)
{
    const Qt::WindowStates now = widget->windowState();
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
    int state = 0;
    // Minimized is tested first because a window can be minimized and maximized at once; it then
    // records 3, not 2. State 1 needs a previous special state, so a change of none of these flags
    // records nothing.
    if (now & Qt::WindowMinimized)
        state = 3;
    else if (now & Qt::WindowMaximized)
        state = 2;
    else if (now & Qt::WindowFullScreen)
        state = 4;
    else if (before & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        state = 1;
    else
        return false;
    const SharedPtr<Object> wrapped = wrapAndRegisterQObject(widget);
    const QString name = wrapped ? wrapped->qualifiedName() : QString();
    const EventData call(setWindowStateByNameMethod(), name, ObjectList{intValue(state)});
    // Entering these states also moves, resizes or shows the window, which the call repeats on
    // replay, so those raw records are dropped. Minimizing keeps them.
    if (state != 3) {
        removeLastEventOnObject(name, QStringLiteral("QResizeEvent"));
        removeLastEventOnObject(name, QStringLiteral("QMoveEvent"));
        removeLastEventOnObject(name, QStringLiteral("QShowEvent"));
    }
    // Earlier state calls are dealt with before the new one is logged, so that it can't be taken
    // for one of them.
    removeLastSetWindowState(name, state);
    logEvent(call);
    return true;
}

} // namespace QtWrapper
} // namespace Wexel
