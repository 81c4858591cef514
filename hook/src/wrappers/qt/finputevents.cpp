#include "finputevents.h"

#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

namespace {
Qt::KeyboardModifiers modifiersOf(int state)
{
    return Qt::KeyboardModifiers(state & FInputState::ModifierMask) & Qt::KeyboardModifierMask;
}
}

QMouseEvent *FMouseEvent::construct(QEvent::Type type, const QPoint &pos, const QPoint &globalPos, int button,
                                    int state)
{
    int buttons = state & FInputState::ButtonMask;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        buttons |= button;
    else if (type == QEvent::MouseButtonRelease)
        buttons &= ~button;
    return new QMouseEvent(type, QPointF(pos), QPointF(pos), QPointF(globalPos), Qt::MouseButton(button),
                           Qt::MouseButtons(buttons), modifiersOf(state));
}

QMouseEvent *FMouseEvent::construct(QEvent::Type type, const QPoint &pos, int button, int state)
{
    return construct(type, pos, pos, button, state);
}

QContextMenuEvent *FContextMenuEvent::construct(QContextMenuEvent::Reason reason, const QPoint &pos, int state)
{
    return new QContextMenuEvent(reason, pos, QCursor::pos(), modifiersOf(state));
}

QKeyEvent *FKeyEvent::construct(QEvent::Type type, int key, int, int state, const QString &text, bool autorepeat,
                                int count)
{
    return new QKeyEvent(type, key, Qt::KeyboardModifiers(state) & Qt::KeyboardModifierMask, text, autorepeat,
                         ushort(count));
}
