#include "qteventdelegate.h"

#include "class.h"
#include "enum.h"
#include "event.h"
#include "finputevents.h"
#include "globalclass.h"
#include "inspector.h"
#include "objectattribute.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"
#include "qtwutil.h"
#include "sendqevent.h"
#include "setcursor.h"
#include "signature.h"
#include "windowhelpers.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>
#include <QtWidgets/QWidget>

#include <memory>
#include <utility>

namespace Wexel {
namespace QtWrapper {

int ApplicationEventDelegate::lastEventType = -1;

namespace {

constexpr int ButtonMask = 0x1ffffff;
constexpr int ModifierMask = int(0xfe000000);

const Enum *enumOf(const char *className, const char *enumName)
{
    const Class *cls = Inspector::self()->type(QString::fromLatin1(className));
    return cls ? cls->enumerator(QString::fromLatin1(enumName)) : nullptr;
}

Argument parameter(const char *name, int primitive, const Enum *e = nullptr)
{
    const ObjectAttribute attribute =
        primitive == Inspector::Char ? ObjectAttribute::Pointer() : ObjectAttribute::Value();
    return Argument(QString::fromLatin1(name), Inspector::self()->type(primitive), attribute, e);
}

void movePointer(const Point<> &native)
{
    if (!native.isValid())
        return;
    if (NativeInterface *interface = adapterNativeInterface())
        set_cursor(interface, NativePoint(native.x, native.y, native.extra), useCursorAnimation(), nullptr, false);
}

QPoint globalOf(QWidget *widget, const QPoint &local)
{
    const Point<> global = geometryDelegateMapToGlobal(widget, local);
    return global.isValid() ? QPoint(global.x, global.y) : QPoint();
}

} // namespace

void ApplicationEventDelegate::initQtEvents()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    auto *global = const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()));
    const Enum *type = enumOf("QEvent", "Type");
    const Enum *device = enumOf("QInputDevice", "DeviceType");
    const Enum *pointState = enumOf("Qt", "TouchPointState");
    const Enum *modifier = enumOf("Qt", "KeyboardModifier");
    const Enum *reason = enumOf("QContextMenuEvent", "Reason");
    const Enum *button = enumOf("Qt", "MouseButton");
    const int Int = Inspector::Int;
    const int Short = Inspector::Short;
    const int Bool = Inspector::Bool;
    const int Char = Inspector::Char;
    const std::pair<const char *, Signature> events[] = {
        {"QMouseEvent", Signature(parameter("type", Int, type), parameter("x", Int), parameter("y", Int),
                                  parameter("button", Int, button), parameter("buttons_or_state", Int),
                                  parameter("optional_modifiers", Int))},
        {"QTouchEvent", Signature(parameter("type", Int, type), parameter("deviceType", Int, device),
                                  parameter("modifier", Int, modifier),
                                  parameter("touchPointsStates", Int, pointState), parameter("x", Int),
                                  parameter("y", Int))},
        {"QKeyEvent", Signature(parameter("type", Int, type), parameter("key", Int), parameter("ascii", Int),
                                parameter("state", Int), parameter("text", Char), parameter("autorep", Bool),
                                parameter("count", Short))},
        {"QMoveEvent", Signature(parameter("x", Int), parameter("y", Int), parameter("mouseX", Int),
                                 parameter("mouseY", Int))},
        {"QResizeEvent", Signature(parameter("width", Int), parameter("height", Int), parameter("mouseX", Int),
                                   parameter("mouseY", Int))},
        {"QWheelEvent", Signature(parameter("x", Int), parameter("y", Int), parameter("delta", Int),
                                  parameter("state", Int), parameter("orientation", Int))},
        {"QCloseEvent", Signature()},
        {"QShowEvent", Signature()},
        {"QHideEvent", Signature()},
        {"QEvent", Signature(parameter("type", Int, type))},
        {"QContextMenuEvent", Signature(parameter("reason", Int, reason), parameter("x", Int), parameter("y", Int),
                                        parameter("state", Int))},
        {"QInputMethodEvent", Signature(parameter("text", Char))},
        {"QDropEvent", Signature(parameter("x", Int), parameter("y", Int))},
        {"QDragMoveEvent", Signature(parameter("x", Int), parameter("y", Int))},
        {"QDragEnterEvent", Signature(parameter("x", Int), parameter("y", Int))},
        {"QDragLeaveEvent", Signature()},
        {"QFileOpenEvent", Signature(parameter("file", Char))},
        {"QHelpEvent", Signature(parameter("type", Int, type), parameter("x", Int), parameter("y", Int))},
        {"QWindowStateChangeEvent", Signature(parameter("oldState", Int))},
        {"QShortcutEvent", Signature(parameter("key", Char), parameter("id", Int), parameter("ambiguous", Bool))},
    };
    for (const auto &entry : events)
        global->addEvent(new Event(global, QString::fromLatin1(entry.first), entry.second, true, global->numEvents()));
}

bool ApplicationEventDelegate::sendEvent(const Event *event, SharedPtr<Object> receiver,
                                         const ObjectList &arguments)
{
    Inspector *inspector = Inspector::self();
    const QString name = event->name();
    const int given = int(arguments.size());
    const bool mouse = name == QLatin1String("QMouseEvent");
    if (given != event->signature().size() && !(mouse && (given == 5 || given == 6))) {
        lastEventType = -1;
        inspector->setError(QStringLiteral("Number of arguments is not equal to signature"));
        return false;
    }
    if (!receiver || !receiver->isA(classOfQObjectType<QObject>())) {
        inspector->setError(QStringLiteral("object should be QObject derived"));
        return false;
    }
    auto *object = static_cast<QObject *>(receiver->data());
    if (!object)
        return true;
    auto integer = [&](int i) { return arguments.at(i) ? arguments.at(i)->toInteger() : 0; };
    auto text = [&](int i) { return arguments.at(i) ? arguments.at(i)->toString() : QString(); };
    QWidget *widget = object->isWidgetType() ? static_cast<QWidget *>(object) : nullptr;
    QWidget *eventWidget = widget ? getEventWidget(widget) : nullptr;

    // Acts without an event of its own; the chain of a press ends here.
    auto acted = [] {
        lastEventType = -1;
        return false;
    };
    std::unique_ptr<QEvent> built;
    if (mouse) {
        const auto type = QEvent::Type(integer(0));
        const int x = integer(1);
        const int y = integer(2);
        const int button = integer(3);
        int buttons = 0;
        int modifiers = 0;
        if (given == 6) {
            buttons = integer(4);
            modifiers = integer(5);
        } else {
            const int state = integer(4);
            modifiers = state & ModifierMask;
            buttons = state & ButtonMask;
            if (type == QEvent::MouseButtonRelease && (buttons & button))
                buttons &= ~button;
            else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
                buttons |= button;
        }
        if (!widget || blockedByModal(eventWidget, false))
            return true;
        const Point<> global = geometryDelegateMapToGlobal(eventWidget, QPoint(x, y));
        if (!global.isValid())
            return true;
        if (type == QEvent::MouseButtonPress) {
            closePopup(eventWidget, x, y);
            setFocusForClick(eventWidget);
        }
        if (type != QEvent::MouseMove)
            movePointer(geometryDelegateMapToNative(eventWidget, QPoint(x, y)));
        built.reset(new QMouseEvent(type, QPointF(x, y), QPointF(x, y), QPointF(global.x, global.y),
                                    Qt::MouseButton(button), Qt::MouseButtons(buttons),
                                    Qt::KeyboardModifiers(modifiers), QPointingDevice::primaryPointingDevice()));
    } else if (name == QLatin1String("QTouchEvent")) {
        if (!widget || blockedByModal(eventWidget, false))
            return true;
        const QPoint local(integer(4), integer(5));
        const QPoint global = eventWidget->mapToGlobal(local);
        movePointer(geometryDelegateMapToNative(eventWidget, local));
        QEventPoint point(0, QEventPoint::State(integer(3)), QPointF(local), QPointF(global));
        built.reset(new QTouchEvent(QEvent::Type(integer(0)), suitableTouchDevice(QInputDevice::DeviceType(integer(1))),
                                    Qt::KeyboardModifiers(integer(2)), {point}));
    } else if (name == QLatin1String("QKeyEvent")) {
        if (!widget || blockedByModal(eventWidget, false))
            return true;
        if (!eventWidget->hasFocus())
            eventWidget->setFocus();
        built.reset(FKeyEvent::construct(QEvent::Type(integer(0)), integer(1), integer(2), integer(3), text(4),
                                         integer(5) != 0, ushort(integer(6))));
    } else if (name == QLatin1String("QMoveEvent")) {
        if (!widget || blockedByModal(eventWidget, false))
            return true;
        movePointer(Point<>(integer(2), integer(3), -1));
        eventWidget->move(integer(0), integer(1));
        return acted();
    } else if (name == QLatin1String("QResizeEvent")) {
        if (!widget || blockedByModal(widget, false))
            return true;
        movePointer(Point<>(integer(2), integer(3), -1));
        widget->resize(integer(0), integer(1));
        return acted();
    } else if (name == QLatin1String("QWheelEvent")) {
        if (!widget || blockedByModal(eventWidget, false))
            return true;
        const QPoint local(integer(0), integer(1));
        const Point<> global = geometryDelegateMapToGlobal(eventWidget, local);
        if (!global.isValid())
            return true;
        movePointer(geometryDelegateMapToNative(eventWidget, local));
        built.reset(FWheelEvent::construct(local, QPoint(global.x, global.y), integer(2), integer(3),
                                           Qt::Orientation(integer(4))));
    } else if (name == QLatin1String("QCloseEvent")) {
        if (!widget || blockedByModal(widget, false))
            return true;
        widget->close();
        return acted();
    } else if (name == QLatin1String("QEvent")) {
        if (widget && blockedByModal(widget, false))
            return true;
        built.reset(new QEvent(QEvent::Type(integer(0))));
    } else if (name == QLatin1String("QShowEvent")) {
        if (!widget || blockedByModal(widget, true))
            return true;
        eventWidget->show();
        return acted();
    } else if (name == QLatin1String("QHideEvent")) {
        if (!widget || blockedByModal(widget, false))
            return true;
        eventWidget->hide();
        return acted();
    } else if (name == QLatin1String("QContextMenuEvent")) {
        if (!widget || blockedByModal(widget, false))
            return true;
        const QPoint local(integer(1), integer(2));
        const Point<> global = geometryDelegateMapToGlobal(eventWidget, local);
        if (!global.isValid())
            return true;
        closePopup(eventWidget, local.x(), local.y());
        movePointer(geometryDelegateMapToNative(eventWidget, local));
        built.reset(FContextMenuEvent::construct(QContextMenuEvent::Reason(integer(0)), local,
                                                 QPoint(global.x, global.y), integer(3)));
    } else if (name == QLatin1String("QDropEvent")) {
        if (widget && blockedByModal(widget, false))
            return true;
        return acted();
    } else if (name == QLatin1String("QDragMoveEvent")) {
        if (!widget || blockedByModal(widget, false))
            return true;
        const Point<> native = geometryDelegateMapToNative(eventWidget, QPoint(integer(0), integer(1)));
        if (!native.isValid())
            return true;
        movePointer(native);
        return acted();
    } else if (name == QLatin1String("QDragEnterEvent")) {
        if (widget && blockedByModal(widget, false))
            return true;
        if (lastEventType == QEvent::MouseButtonPress) {
            if (!widget)
                return true;
            const std::unique_ptr<QMouseEvent> move(
                FMouseEvent::construct(QEvent::MouseMove, QPoint(integer(0), integer(1)), 0, Qt::LeftButton));
            sendSpontaneousEvent(object, move.get());
        }
        return acted();
    } else if (name == QLatin1String("QDragLeaveEvent")) {
        if (widget && blockedByModal(widget, false))
            return true;
        built.reset(new QDragLeaveEvent);
    } else if (name == QLatin1String("QFileOpenEvent")) {
        QFileOpenEvent open(text(0));
        sendSpontaneousEvent(object, &open);
        return acted();
    } else if (name == QLatin1String("QHelpEvent")) {
        if (!widget)
            return true;
        const QPoint local(integer(1), integer(2));
        QHelpEvent help(QEvent::Type(integer(0)), local, globalOf(eventWidget, local));
        QCoreApplication::sendEvent(eventWidget, &help);
        return acted();
    } else {
        // Declared for the runner, never delivered.
        return false;
    }
    lastEventType = int(built->type());
    sendSpontaneousEvent(widget ? eventWidget : object, built.get());
    return true;
}

} // namespace QtWrapper

QContextMenuEvent *FContextMenuEvent::construct(QContextMenuEvent::Reason reason, const QPoint &position,
                                                const QPoint &global, int state)
{
    return new QContextMenuEvent(reason, position, global, Qt::KeyboardModifiers(state & int(0xfe000000)));
}

QWheelEvent *FWheelEvent::construct(const QPoint &position, const QPoint &global, int delta, int state,
                                    Qt::Orientation orientation)
{
    const QPoint angle = orientation == Qt::Vertical ? QPoint(0, delta) : QPoint(delta, 0);
    return new QWheelEvent(QPointF(position), QPointF(global), QPoint(), angle, Qt::MouseButtons(state),
                           Qt::KeyboardModifiers(state & int(0xfe000000)), Qt::NoScrollPhase, false,
                           Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
}

} // namespace Wexel
