// The recorder's intake: which events become raw records, and the order in
// which one event is converted, filtered, queued, delivered and completed.
#include "widgetrecorder.h"

#include "class.h"
#include "event.h"
#include "eventhandler.h"
#include "eventqueuehelpers.h"
#include "extensionmanager.h"
#include "inspector.h"
#include "objectname.h"
#include "passwordinput.h"
#include "qtnamegenerator.h"
#include "qtwrapper.h"
#include "qtwrapperstandins.h"
#include "qtwutil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaEnum>
#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTouchEvent>
#include <QtGui/QWindowStateChangeEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGraphicsObject>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRubberBand>
#include <QtWidgets/QWidget>

#include <cmath>

namespace Wexel {
namespace QtWrapper {

bool WidgetRecorder::s_spontClose = false;
bool WidgetRecorder::s_spontMove = false;

namespace {
// Halves away from zero.
int rounded(qreal value)
{
    return int(std::lround(value));
}

bool isMouseButtonEvent(int type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// The graphics view the object is (the viewport of), and the point in the
// view's viewport.
QGraphicsView *graphicsViewAt(QObject *receiver, const QPoint &point, QPoint *inViewport)
{
    QObject *view = nullptr;
    if (!isViewType(receiver, "QGraphicsView", &view))
        return nullptr;
    auto *graphicsView = qobject_cast<QGraphicsView *>(view);
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!graphicsView || !widget)
        return nullptr;
    *inViewport = graphicsView->viewport()->mapFromGlobal(widget->mapToGlobal(point));
    return graphicsView;
}

// The press on a size grip that starts a resize: the resize replays it.
void removeSizeGripPress(EventQueue *queue)
{
    if (!queue || queue->isEmpty())
        return;
    const EventData &last = queue->last();
    if (last.type() != EventData::ScriptEvent || last.eventName() != QLatin1String("QMouseEvent")
        || last.numArguments() == 0 || last.argument(0).valueText() != QLatin1String("2"))
        return;
    // Kept once found: the class may be registered after the first resize.
    static const Class *sizeGrip = nullptr;
    if (!sizeGrip)
        sizeGrip = Inspector::self()->type(QStringLiteral("QSizeGrip"));
    const QString typeName = ObjectName(last.objectId()).property(QStringLiteral("type")).stringValue();
    const Class *pressed = typeName.isEmpty() ? nullptr : Inspector::self()->type(typeName);
    if (sizeGrip && pressed && pressed->isSubClassOf(sizeGrip))
        queue->remove(std::prev(queue->end()));
}

// Kept out of line: the common path needs no frame for it.
Q_NEVER_INLINE void noteStandInCall(const QEvent *event)
{
    const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    standInCalls().append(QStringLiteral("recorder ")
                          + (name ? QString::fromLatin1(name) : QString::number(int(event->type()))));
}

// Windows, graphics objects and scenes are never recorded; their events
// reach no script handler either. None of them is a widget.
bool isExcludedReceiver(const QObject *receiver)
{
    if (receiver->isWidgetType())
        return false;
    const QMetaObject *meta = receiver->metaObject();
    return receiver->isWindowType() || meta->inherits(&QGraphicsObject::staticMetaObject)
        || meta->inherits(&QGraphicsScene::staticMetaObject);
}

bool keyAcceptedAnyway(QObject *receiver, const QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Space && isButton(receiver))
        return true;
    if (qobject_cast<QAbstractItemView *>(receiver))
        return true;
    return (key == Qt::Key_Return || key == Qt::Key_Enter)
        && (qobject_cast<QLineEdit *>(receiver) || qobject_cast<QComboBox *>(receiver));
}
} // namespace

bool WidgetRecorder::handleEvent(QObject *receiver, QEvent *event, NotifyFunction notify)
{
    // Tests see which events came.
    if (keepsStandInCalls())
        noteStandInCall(event);
    const Inspector *inspector = Inspector::self();
    const bool excluded = isExcludedReceiver(receiver);
    if (!excluded && inspector->isEventRecordingEnabled()) {
        if (passesUnrecorded(event))
            return notify(QCoreApplication::instance(), receiver, event);
        return recordEvent(receiver, event, notify);
    }
    // While nothing records, delivered events reach the script handlers: the
    // receiver is guarded only when a handler may run.
    const bool handlers = !excluded && inspector->mightHaveEventHandlers();
    const QPointer<QObject> guard(handlers ? receiver : nullptr);
    const bool result = notify(QCoreApplication::instance(), receiver, event);
    if (guard && !Inspector::self()->isEventRecordingEnabled() && !Application::s_shuttingDown)
        triggerEventHandlers(receiver, event);
    return result;
}

bool WidgetRecorder::recordEvent(QObject *receiver, QEvent *event, NotifyFunction notify)
{
    const auto passThrough = [&] { return notify(QCoreApplication::instance(), receiver, event); };
    const int type = event->type();
    const auto comp = [receiver] { return Application::isEventCompressionEnabled(receiver); };
    auto *widget = receiver->isWidgetType() ? static_cast<QWidget *>(receiver) : nullptr;

    // Admission: the cheap tests first, most events leave here.
    const bool spontClose = s_spontClose;
    const bool spontMove = s_spontMove;
    s_spontClose = false;
    s_spontMove = false;
    const bool showOrHide = type == QEvent::Show || type == QEvent::Hide;
    if (type == QEvent::Move) {
        if (receiver->inherits("QTipLabel"))
            return passThrough();
        if (!event->spontaneous()) {
            const Qt::WindowType windowType = widget ? widget->windowType() : Qt::Widget;
            if (!spontMove || !widget || !widget->isWindow() || windowType == Qt::Popup || windowType == Qt::Desktop)
                return passThrough();
        }
    } else if (!event->spontaneous() && !recordedWhenSent(event->type()) && !(type == QEvent::Close && spontClose)) {
        if (showOrHide) {
            setObjectFlag(MovedObjects, receiver, false);
            setObjectFlag(ResizedObjects, receiver, false);
        }
        return passThrough();
    } else if (showOrHide) {
        setObjectFlag(MovedObjects, receiver, false);
        setObjectFlag(ResizedObjects, receiver, false);
    }

    ObjectList args;
    const Event *descriptor = convertEvent(event, receiver, &args);
    if (!descriptor || !descriptor->isStatic()
        || Inspector::self()->matchRecordFilter(QStringLiteral("EventType"), descriptor->name()))
        return passThrough();

    auto *mouse = isMouseButtonEvent(type) ? static_cast<QMouseEvent *>(event) : nullptr;
    if (mouse && type == QEvent::MouseMove && widget && comp()) {
        const bool uninteresting = mouse->buttons() == Qt::NoButton || isButton(receiver)
            || receiver->inherits("QTabBar") || (isAnyViewType(receiver) && m_eatNextRelease);
        if (uninteresting && !needMouseTracking(widget))
            return passThrough();
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        // A widget embedded in a graphics view gets its own event through
        // the proxy; that one is recorded.
        if (auto *view = qobject_cast<QGraphicsView *>(dragRealWidget(receiver, "QGraphicsView"))) {
            QPoint inViewport;
            if (graphicsViewAt(receiver, mouse->position().toPoint(), &inViewport)) {
                QGraphicsItem *item = view->itemAt(inViewport);
                auto *proxy = item && item->type() == QGraphicsProxyWidget::Type
                    ? static_cast<QGraphicsProxyWidget *>(item)
                    : nullptr;
                if (proxy && proxy->widget()) {
                    QWidget *embedded = proxy->widget();
                    if (!(isComboList(embedded) && !isComboBox(embedded)))
                        m_state.setGraphicsViewProxyInfo(proxy, view);
                    return passThrough();
                }
            }
        }
    }
    if (type == QEvent::MouseMove && !m_state.isMousePressOidEmpty() && comp()
        && (!widget || canRecordMouseDrag(receiver)))
        return passThrough();

    if (type == QEvent::MouseButtonPress)
        m_pressPending = true;
    else if (type != QEvent::MouseButtonRelease)
        m_pressPending = false;
    if (type != QEvent::MouseButtonDblClick)
        m_clickJustLogged = false;
    if (type != QEvent::MouseButtonRelease)
        m_eatNextRelease = false;
    if (!mouse && type != QEvent::ContextMenu)
        m_state.invalidateMousePressViewItem();

    QWidget *pressView = nullptr;
    if (mouse || type == QEvent::ContextMenu) {
        const QPoint point = mouse ? mouse->position().toPoint() : static_cast<QContextMenuEvent *>(event)->pos();
        QPoint inViewport;
        if (QGraphicsView *view = graphicsViewAt(receiver, point, &inViewport)) {
            pressView = view;
            QGraphicsItem *item = view->itemAt(inViewport);
            QGraphicsObject *object = item ? item->toGraphicsObject() : nullptr;
            if (object && ExtensionManager::initialized() && ExtensionManager::self()->handlesEvent(object, event))
                return passThrough();
        }
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        generateMousePressInfo(receiver, &pressView, mouse);

    if (ignoreTypeDuringRecording(receiver))
        return passThrough();
    const QString name = generateQualifiedName(receiver, event);
    if (ignoreNameDuringRecording(name))
        return passThrough();

    bool releaseHadPress = false;
    if (comp()) {
        const QTime now = QTime::currentTime();
        const auto recent = [&now](const QTime &last) { return last.isValid() && last.msecsTo(now) <= 499; };
        if (type == QEvent::Move) {
            setObjectFlag(ResizedObjects, receiver, false);
            // The first move after a show or hide is the window manager's.
            if (!objectFlag(MovedObjects, receiver)) {
                setObjectFlag(MovedObjects, receiver, true);
                return passThrough();
            }
            if (m_moveBurst && recent(m_lastMoveTime))
                removeLastEventOnObject(name, QStringLiteral("QMoveEvent"));
            m_moveBurst = true;
            m_lastMoveTime = now;
            m_resizeBurst = false;
        } else if (type == QEvent::Resize) {
            m_moveBurst = false;
            setObjectFlag(MovedObjects, receiver, false);
            if (!objectFlag(ResizedObjects, receiver)) {
                setObjectFlag(ResizedObjects, receiver, true);
                return passThrough();
            }
            if (m_resizeBurst && recent(m_lastResizeTime))
                removeLastEventOnObject(name, QStringLiteral("QResizeEvent"));
            else if (!m_resizeBurst)
                removeSizeGripPress(m_eventQueue);
            m_resizeBurst = true;
            m_lastResizeTime = now;
        } else {
            m_moveBurst = false;
            m_resizeBurst = false;
        }

        if (type == QEvent::KeyPress) {
            setObjectFlag(KeyPressedObjects, receiver, true);
            if (widget)
                disableFileDialogCompleter(widget);
        } else if (type == QEvent::KeyRelease) {
            // A release whose press was not recorded is not recorded.
            if (!hasObjectFlag(KeyPressedObjects, receiver))
                return passThrough();
            m_keyPressedObjects.remove(receiver);
        } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            setObjectFlag(PressedObjects, receiver, true);
        } else if (type == QEvent::MouseButtonRelease) {
            releaseHadPress = m_pressedObjects.remove(receiver) > 0;
        }
    }

    // Names made before the runner's descriptors arrive would be wrong.
    auto *generator = static_cast<QtNameGenerator *>(Application::nameGenerator());
    if (!generator->objectDescriptorDataParsed())
        return passThrough();

    const EventData record = createEventData(descriptor, name, args, receiver);
    bool queued = false;
    if (!eatEvent(event, receiver, record)) {
        logEvent(record);
        queued = true;
    }

    // A nested event loop records its presses in a level of their own.
    const bool clickJustLogged = m_clickJustLogged;
    const bool eatNextRelease = m_eatNextRelease;
    const bool pressPending = m_pressPending;
    m_clickJustLogged = false;
    m_eatNextRelease = false;
    m_pressPending = false;
    m_state.incrementLevel();
    const QPointer<QObject> guard(receiver);
    // What follows reads the receiver's answer: the event is delivered now.
    bool deliveredHere = false;
    const bool result = Application::deliver(notify, receiver, event, &deliveredHere);
    const auto finish = [&] { return deliveredHere ? Application::reportDelivered(result) : result; };
    m_state.decrementLevel();
    m_clickJustLogged = clickJustLogged;
    m_eatNextRelease = eatNextRelease;
    m_pressPending = pressPending;
    const bool destroyed = guard.isNull();

    const auto removeRecord = [this, &record] {
        if (!m_eventQueue)
            return;
        const EventQueuePosition found = m_eventQueue->findRev(record);
        if (found != m_eventQueue->end())
            m_eventQueue->remove(found);
    };
    if (queued && !event->isAccepted() && Application::isEventCompressionEnabled(guard.data())) {
        // A key the widget did not want did nothing worth replaying.
        bool rejected = type == QEvent::KeyRelease || type == 30;
        if (type == QEvent::KeyPress)
            rejected = destroyed || !keyAcceptedAnyway(receiver, static_cast<QKeyEvent *>(event));
        if (rejected) {
            removeRecord();
            // Nor is the release of a press that left no record.
            if (type == QEvent::KeyPress)
                m_keyPressedObjects.remove(receiver);
            return finish();
        }
    }

    bool handled = false;
    if (queued && !destroyed) {
        bool replace = true;
        handled = eatEventAfter(event, receiver, record, &replace);
        if (handled && replace) {
            const EventQueuePosition position = replaceEventDataWithLast(record);
            if (m_typingOpen && m_eventQueue && position != m_eventQueue->end())
                m_typingRecord = position->sequenceNumber();
        }
    }
    if (!handled)
        m_typingOpen = false;
    if (queued && !handled && type == QEvent::MouseButtonRelease && !releaseHadPress
        && Application::isEventCompressionEnabled(guard.data()))
        removeRecord();
    return finish();
}

const Event *WidgetRecorder::convertEvent(QEvent *event, QObject *receiver, ObjectList *args)
{
    Inspector *inspector = Inspector::self();
    const auto integer = [args, inspector](int value) { args->push_back(inspector->createPrimitive(value)); };
    QString name;
    switch (int(event->type())) {
    case QEvent::MouseButtonPress:
        m_contextMenuOpened = false;
        name = QStringLiteral("QMouseEvent");
        break;
    case QEvent::MouseButtonRelease:
        // The release that ends a context menu the mouse opened.
        if (m_contextMenuOpened) {
            m_contextMenuOpened = false;
            break;
        }
        name = QStringLiteral("QMouseEvent");
        break;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        name = QStringLiteral("QMouseEvent");
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case 30: {
        auto *key = static_cast<QKeyEvent *>(event);
        QString text = key->text();
        int code = key->key();
        // A character typed into a password field is recorded as "*": its
        // key code would give the secret away as surely as its text.
        const int commandModifiers = int(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (isPasswordInput(receiver) && code < Qt::Key_Escape && !(int(key->modifiers()) & commandModifiers)) {
            code = Qt::Key_Asterisk;
            text = recordableText(receiver, text);
        }
        integer(int(event->type()));
        integer(code);
        integer(!text.isEmpty() && text.at(0).unicode() < 0x100 ? text.at(0).unicode() : 0);
        integer(int(key->modifiers()));
        const bool unprintable = text.size() == 1 && !text.at(0).isPrint();
        args->push_back(inspector->createPrimitive(unprintable ? QString() : text));
        args->push_back(inspector->createPrimitive(key->isAutoRepeat()));
        integer(key->count());
        const Event *descriptor = inspector->globalClass()->event(QStringLiteral("QKeyEvent"));
        for (const SharedPtr<Object> &argument : *args)
            argument->setAutoDelete(true);
        return descriptor;
    }
    case QEvent::Move:
        if (auto *widget = qobject_cast<QWidget *>(receiver)) {
            const QPoint moved = static_cast<QMoveEvent *>(event)->pos();
            const QPoint frame = widget->pos() - widget->geometry().topLeft();
            integer(moved.x() + frame.x());
            integer(moved.y() + frame.y());
            integer(QCursor::pos().x());
            integer(QCursor::pos().y());
            name = QStringLiteral("QMoveEvent");
        }
        break;
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        integer(size.width());
        integer(size.height());
        integer(QCursor::pos().x());
        integer(QCursor::pos().y());
        name = QStringLiteral("QResizeEvent");
        break;
    }
    case QEvent::Show:
        name = QStringLiteral("QShowEvent");
        break;
    case QEvent::Close:
        name = QStringLiteral("QCloseEvent");
        break;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPointF position = wheel->position();
        const QPoint angle = wheel->angleDelta();
        const bool vertical = std::abs(angle.y()) >= std::abs(angle.x());
        integer(int(position.x()));
        integer(int(position.y()));
        integer(vertical ? angle.y() : angle.x());
        integer(int(wheel->buttons()) | int(wheel->modifiers()));
        integer(vertical ? 2 : 1);
        name = QStringLiteral("QWheelEvent");
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        const QPointF position = static_cast<QDropEvent *>(event)->position();
        integer(rounded(position.x()));
        integer(rounded(position.y()));
        name = event->type() == QEvent::DragEnter ? QStringLiteral("QDragEnterEvent")
            : event->type() == QEvent::DragMove   ? QStringLiteral("QDragMoveEvent")
                                                  : QStringLiteral("QDropEvent");
        break;
    }
    case QEvent::DragLeave:
        name = QStringLiteral("QDragLeaveEvent");
        break;
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        integer(int(menu->reason()));
        integer(menu->pos().x());
        integer(menu->pos().y());
        integer(int(QGuiApplication::mouseButtons()) | int(menu->modifiers()));
        m_contextMenuOpened = menu->reason() == QContextMenuEvent::Mouse;
        name = QStringLiteral("QContextMenuEvent");
        break;
    }
    case QEvent::InputMethod: {
        const QString commit = static_cast<QInputMethodEvent *>(event)->commitString();
        args->push_back(inspector->createPrimitive(recordableText(receiver, commit)));
        name = QStringLiteral("QInputMethodEvent");
        break;
    }
    case QEvent::WindowStateChange:
        integer(int(static_cast<QWindowStateChangeEvent *>(event)->oldState()));
        name = QStringLiteral("QWindowStateChangeEvent");
        break;
    case QEvent::Shortcut: {
        auto *shortcut = static_cast<QShortcutEvent *>(event);
        args->push_back(inspector->createPrimitive(shortcut->key().toString(QKeySequence::PortableText)));
        integer(shortcut->shortcutId());
        args->push_back(inspector->createPrimitive(shortcut->isAmbiguous()));
        name = QStringLiteral("QShortcutEvent");
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        const QInputDevice *device = touch->device();
        integer(int(event->type()));
        integer(int(device ? device->type() : QInputDevice::DeviceType::Unknown));
        integer(int(touch->modifiers()));
        integer(int(touch->touchPointStates()));
        const QEventPoint first = touch->points().isEmpty() ? QEventPoint(-1) : touch->points().first();
        args->push_back(inspector->createPrimitive(double(first.position().x())));
        args->push_back(inspector->createPrimitive(double(first.position().y())));
        name = QStringLiteral("QTouchEvent");
        break;
    }
    case QEvent::TouchCancel:
        integer(int(event->type()));
        for (int i = 0; i < 5; ++i)
            integer(0);
        name = QStringLiteral("QTouchEvent");
        break;
    default:
        break;
    }
    const Event *descriptor = nullptr;
    if (!name.isEmpty()) {
        if (name == QLatin1String("QMouseEvent"))
            descriptor = convertMouseEvent(static_cast<QMouseEvent *>(event), args);
        else
            descriptor = inspector->globalClass()->event(name);
    }
    for (const SharedPtr<Object> &argument : *args)
        argument->setAutoDelete(true);
    return descriptor;
}

bool WidgetRecorder::ignoreTypeDuringRecording(const QObject *object) const
{
    const QString className = QString::fromLatin1(object->metaObject()->className());
    return className == QLatin1String("QDesktopScreenWidget") || className == QLatin1String("QTipLabel")
        || qobject_cast<const QRubberBand *>(object)
        || Inspector::self()->matchRecordFilter(QStringLiteral("ObjectType"), className);
}

bool WidgetRecorder::ignoreNameDuringRecording(const QString &name)
{
    return name == QLatin1String("QToolTipGroup") || name == QLatin1String("qt internal alpha effect widget")
        || name.contains(QLatin1String("WebCore::QWebPopup"))
        || Inspector::self()->matchRecordFilter(QStringLiteral("ObjectName"), name);
}

} // namespace QtWrapper
} // namespace Wexel
