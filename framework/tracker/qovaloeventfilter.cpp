/*
 * Turns the application's Qt events into tracker records: the event types named in the
 * configuration are kept in a map, and matching events are described by object path, name,
 * position and data and passed to tracker->sendEvent(). They take one of two routes through
 * eventFilter(): holdInput() keeps pointer, key and resize events in the pending fields, and the
 * switch after it reports the other types at once. Held input and held resizes share path, name
 * and position, so whichever is waiting must be sent before the other is stored. The application
 * object must exist when tracked types are set, since the filter is installed on it.
 */
#include "qovaloeventfilter.h"

#include "ovalotrackerimpl.h"
#include "qovalocategoryfilter.h"
#include "qovalologging.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaEnum>
#include <QtGui/QKeySequence>
#include <QtGui/qevent.h>

#include <cmath>
#include <climits>

namespace {

const QMetaEnum &eventTypes()
{
    static const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
    return types;
}

// valueToKey() gives null for a number outside the enum, which becomes an empty string. The types
// passed here have gone through trackedEvents or are QEvent::Resize, so they have a key.
QString typeName(int type)
{
    return QString::fromLatin1(eventTypes().valueToKey(type));
}

template <typename Enum>
QString keyOf(int value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(value));
}

// Truncated toward zero; values beyond int (from synthetic events) end at
// its bounds instead of overflowing.
int coordinate(qreal value)
{
    // NaN compares false with both bounds below, so without this exit it would reach the int
    // conversion, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // For example, -3.7 becomes -3 and 3e9 becomes INT_MAX.
    const qreal truncated = std::trunc(value);
    if (truncated <= qreal(INT_MIN))
        return INT_MIN;
    if (truncated >= qreal(INT_MAX))
        return INT_MAX;
    return int(truncated);
}

OvaloTracker::EventCoordinates coordinates(const QPointF &point)
{
    return { coordinate(point.x()), coordinate(point.y()) };
}

// Keys that carry text are recorded as "[text]" unless a command modifier
// makes them a shortcut: keypad and AltGr keys type text too.
QString keyData(const QKeyEvent *event)
{
    // Shift is absent because it only changes which text is typed: Shift+A is recorded as
    // "[text]", Ctrl+C as "Ctrl+C", and a key without text, such as F5, as "F5".
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!event->text().isEmpty() && !(event->modifiers() & commands))
        return QStringLiteral("[text]");
    return QKeySequence(QKeyCombination(event->modifiers(), Qt::Key(event->key())))
        .toString(QKeySequence::PortableText);
}

} // namespace

QOvaloEventFilter::QOvaloEventFilter(OvaloTrackerImpl *tracker)
    : tracker(tracker)
{
    // The current list and later changes both go through setTrackedEvents(). The tracker's
    // configuration must already exist here.
    connect(tracker->configuration(), &QOvaloConfiguration::eventsChanged, this,
            &QOvaloEventFilter::setTrackedEvents);
    setTrackedEvents(tracker->configuration()->events());
}

QOvaloEventFilter::~QOvaloEventFilter()
{
    // instance() is null once the application object is gone, and then there is nothing to detach
    // from.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void QOvaloEventFilter::setCategoryFilter(QOvaloCategoryFilter *filter)
{
    // Not deleted by this class, so it has to stay valid while events are filtered. Null turns the
    // category test off.
    categoryFilter = filter;
}

void QOvaloEventFilter::setTrackedEvents(const QStringList &events)
{
    trackedEvents.clear();
    const QMetaEnum &types = eventTypes();
    for (const QString &name : events) {
        const QByteArray key = name.toLatin1();
        bool found = false;
        for (int i = 0; i < types.keyCount(); ++i) {
            // Exact, case-sensitive match: "MouseMove" is found, "mousemove" only leads to the
            // warning below.
            if (key == types.key(i)) {
                trackedEvents.insert(types.value(i), name);
                found = true;
                break;
            }
        }
        if (!found)
            qCWarning(lcOvaloEventFilter) << "unknown event enabled:" << name;
    }
    // A filter installed earlier stays installed; eventFilter() then finds no type in the map and
    // lets events pass.
    if (trackedEvents.isEmpty()) {
        qCInfo(lcOvaloEventFilter) << "no events to track";
        return;
    }
    qCInfo(lcOvaloEventFilter) << "tracking events" << trackedEvents.values();
    // Repeating this after a change does not deliver events twice: Qt keeps a filter once per
    // watched object and moves it to the front.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
    else
        qCCritical(lcOvaloEventFilter) << "QGuiApplication needs to be created before the Brenvo Ovalo Tracker can be initialized";
}

bool QOvaloEventFilter::isTracked(QEvent *event) const
{
    return trackedEvents.contains(event->type());
}

QString QOvaloEventFilter::generateName(QObject *object)
{
    QStringList parts;
    // An unnamed QLabel inside "panel" inside "main" gives "main/panel/QLabel", while objectName()
    // gives "panel" for it.
    for (QObject *o = object; o; o = o->parent()) {
        const QString name = o->objectName();
        parts.prepend(name.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : name);
    }
    return parts.join(QLatin1Char('/'));
}

QString QOvaloEventFilter::objectName(QObject *object)
{
    for (QObject *o = object; o; o = o->parent()) {
        if (!o->objectName().isEmpty())
            return o->objectName();
    }
    return QString();
}

void QOvaloEventFilter::sendPendingInput()
{
    // Only the flag ends the hold; the fields keep their old values until they are overwritten.
    inputPending = false;
    tracker->sendEvent(typeName(pendingType), pendingPath, pendingName, pendingPosition, pendingData);
}

void QOvaloEventFilter::sendPendingResize()
{
    resizePending = false;
    // The position carries width and height here. No data is passed, since pendingData belongs to
    // input events.
    tracker->sendEvent(typeName(QEvent::Resize), pendingPath, pendingName, pendingPosition);
}

bool QOvaloEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    const int type = event->type();
    // Comes before the tracked-type test, so even an untracked event releases a held input that it
    // does not continue.
    if (inputPending) {
        // The same action delivered to one more object is not a new one.
        const bool sameAction = event->isInputEvent() && type == pendingType
            && static_cast<QInputEvent *>(event)->timestamp() == pendingTimestamp;
        // A press stamped 5000 that reaches the window and then a button stays held, and
        // holdInput() replaces the path with the button's. A release stamped 5080 differs in type,
        // so the press is sent first.
        if (!sameAction)
            sendPendingInput();
    }
    if (!trackedEvents.contains(type))
        return false;
    // Sizes 100x50, 120x60 and 150x80 in a row are reported once, as 150x80, when a tracked event
    // of another type arrives.
    if (resizePending && type != QEvent::Resize)
        sendPendingResize();

    if (categoryFilter) {
        const QString category = categoryFilter->category(watched);
        if (!category.isEmpty() && !tracker->configuration()->categories().contains(category)) {
            qCDebug(lcOvaloEventFilter) << "category filtered:" << category;
            // What is still held here is the same action at an earlier receiver; it is dropped
            // too, so the action is not reported for that one instead.
            inputPending = false;
            return false;
        }
    }

    const QString path = generateName(watched);
    const QString name = objectName(watched);
    if (holdInput(event, path, name))
        return false;

    std::optional<OvaloTracker::EventCoordinates> position;
    std::optional<QString> data;
    // The origin depends on the type: the scene for touch, the receiver for drops and gestures,
    // the screen for context menus. A failed cast leaves the values unset and the event is still
    // sent.
    switch (type) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (const auto *touch = dynamic_cast<QTouchEvent *>(event); touch && touch->pointCount() > 0)
            position = coordinates(touch->points().first().scenePosition());
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (const auto *drop = dynamic_cast<QDropEvent *>(event))
            position = coordinates(drop->position());
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (const auto *focus = dynamic_cast<QFocusEvent *>(event))
            data = keyOf<Qt::FocusReason>(focus->reason());
        break;
    case QEvent::ContextMenu:
        if (const auto *menu = dynamic_cast<QContextMenuEvent *>(event))
            position = OvaloTracker::EventCoordinates{ menu->globalPos().x(), menu->globalPos().y() };
        break;
    case QEvent::Shortcut:
        if (const auto *shortcut = dynamic_cast<QShortcutEvent *>(event))
            data = shortcut->key().toString(QKeySequence::PortableText);
        break;
    case QEvent::NativeGesture:
        if (const auto *gesture = dynamic_cast<QNativeGestureEvent *>(event)) {
            position = coordinates(gesture->position());
            data = keyOf<Qt::NativeGestureType>(gesture->gestureType());
        }
        break;
    default:
        break;
    }
    tracker->sendEvent(typeName(type), path, name, position, data);
    return false;
}

// Pointer, key and resize events wait for what comes next; true when the
// event is one of them.
bool QOvaloEventFilter::holdInput(QEvent *event, const QString &path, const QString &name)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (const auto *resize = dynamic_cast<QResizeEvent *>(event)) {
            pendingPath = path;
            pendingName = name;
            pendingPosition = OvaloTracker::EventCoordinates{ resize->size().width(), resize->size().height() };
            resizePending = true;
        }
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Wheel:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        // The static cast relies on this test, because a plain QEvent can carry one of these type
        // numbers. Such an event is neither held nor sent.
        if (event->isSinglePointEvent()) {
            const auto *pointer = static_cast<QSinglePointEvent *>(event);
            pendingData = keyOf<Qt::MouseButtons>(int(pointer->button()));
            pendingPosition = coordinates(pointer->globalPosition());
            pendingTimestamp = pointer->timestamp();
            break;
        }
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (const auto *key = dynamic_cast<QKeyEvent *>(event)) {
            pendingData = keyData(key);
            // Clears the position left by an earlier pointer or resize event, which would
            // otherwise be sent with the key.
            pendingPosition.reset();
            pendingTimestamp = key->timestamp();
            break;
        }
        return true;
    default:
        return false;
    }
    pendingType = event->type();
    pendingPath = path;
    pendingName = name;
    inputPending = true;
    return true;
}
