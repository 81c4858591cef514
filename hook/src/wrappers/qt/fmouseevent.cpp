#include "fmouseevent.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>

namespace {
constexpr int ButtonBits = 0x1FFFFFF;
}

int FMouseEvent::mouseButtonsFor(QEvent::Type type, int button, int state)
{
    int buttons = state & ButtonBits;
    if (type == QEvent::MouseButtonPress)
        buttons |= button;
    else if (type == QEvent::MouseButtonRelease)
        buttons &= ~button;
    return buttons;
}

QMouseEvent *FMouseEvent::construct(QEvent::Type type, const QPoint &local, const QPoint &global, int button,
                                    int state)
{
    const auto modifiers = Qt::KeyboardModifiers::fromInt(int(unsigned(state) & ~unsigned(ButtonBits)));
    const auto buttons = Qt::MouseButtons::fromInt(mouseButtonsFor(type, button, state));
    return new QMouseEvent(type, QPointF(local), QPointF(global), Qt::MouseButton(button), buttons, modifiers,
                           QPointingDevice::primaryPointingDevice());
}
