/*
 * Simulates clicks, context menus and drags by building Qt events and sending them straight to a
 * widget. Delivery is synchronous, so the widget has handled the whole sequence when a function
 * returns. Success means the events were sent, not that the widget accepted them.
 */
#include "envstandins.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
// Here button is the one that caused the event and buttons are those held afterwards, so a release
// passes Qt::NoButton for the latter and a move for the former.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

Qt::KeyboardModifiers qtModifiers(int modifiers)
{
    Qt::KeyboardModifiers result;
    if (modifiers & 0x1)
        result |= Qt::ShiftModifier;
    if (modifiers & 0x2)
        result |= Qt::ControlModifier;
    if (modifiers & 0x4)
        result |= Qt::AltModifier;
    return result;
}
}

bool clickImpl(QWidget *widget, int x, int y, int modifiers, int button, int clickCount)
{
    if (!widget)
        return false;
    const QPoint at(x, y);
    const auto qtButton = Qt::MouseButton(button);
    const Qt::KeyboardModifiers mods = qtModifiers(modifiers);
    // A count of 2 sends press, release, double click, release, as Qt does for a real double
    // click. A count of 0 sends nothing and still returns true.
    for (int i = 0; i < clickCount; ++i) {
        sendMouse(widget, i == 0 ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick, at, qtButton,
                  qtButton, mods);
        sendMouse(widget, QEvent::MouseButtonRelease, at, qtButton, Qt::NoButton, mods);
    }
    return true;
}

bool openContextMenuImpl(QWidget *widget, int x, int y, int modifiers)
{
    if (!widget)
        return false;
    const QPoint at(x, y);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at), qtModifiers(modifiers));
    QCoreApplication::sendEvent(widget, &event);
    return true;
}

bool dragItemImpl(QWidget *widget, int x, int y, int dx, int dy, int modifiers, int button, int)
{
    // A scroll area's viewport handles the mouse, so the point is taken as relative to that
    // viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        widget = area->viewport();
    if (!widget)
        return false;
    const auto qtButton = Qt::MouseButton(button);
    const Qt::KeyboardModifiers mods = qtModifiers(modifiers);
    const QPoint from(x, y);
    const QPoint to(x + dx, y + dy);
    sendMouse(widget, QEvent::MouseButtonPress, from, qtButton, qtButton, mods);
    // From (10, 10) by (20, 0) the moves go to (20, 10) and then (30, 10), with the button held.
    sendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, qtButton, mods);
    sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, qtButton, mods);
    sendMouse(widget, QEvent::MouseButtonRelease, to, qtButton, Qt::NoButton, mods);
    return true;
}

} // namespace QtWrapper
} // namespace Wexel
