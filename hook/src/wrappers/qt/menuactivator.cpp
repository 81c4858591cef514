#include "menuactivator.h"

#include "inspector.h"
#include "nativeinterface.h"
#include "qtwrapper.h"
#include "sendqevent.h"
#include "windowhelpers.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace Wexel {
namespace QtWrapper {

namespace {
bool deletedDuringClick()
{
    Inspector::self()->setError(QStringLiteral("Menu deleted during click"));
    return false;
}

// Sent at once, marked spontaneous, so filters and the widget see it as
// real input.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    sendSpontaneousEvent(widget, &event);
}

Point<1> nativeIn(QWidget *widget, const QPoint &at)
{
    if (!widget)
        return Point<1>();
    const Point<> point = geometryDelegateMapToNative(widget, at);
    return point.isValid() ? Point<1>(point.x, point.y, point.extra) : Point<1>();
}

QPoint screenIn(QWidget *widget, const QPoint &at)
{
    if (!widget)
        return QPoint();
    const Point<> point = geometryDelegateMapToGlobal(widget, at);
    return QPoint(point.x, point.y);
}
}

bool MenuActivatorBase::clickMenu()
{
    QPointer<QWidget> target(widget());
    if (!target)
        return deletedDuringClick();
    const QPoint at = relativePoint();
    // The pointer jumps; the events below do not depend on it.
    if (NativeInterface *native = adapterNativeInterface())
        native->pointerWarp(nativePoint());
    for (int i = 0; i < 7; ++i) {
        if (!target)
            return deletedDuringClick();
        sendMouse(target, QEvent::MouseMove, i % 2 ? at + QPoint(1, 1) : at, Qt::NoButton, Qt::NoButton);
    }
    if (!target)
        return deletedDuringClick();
    sendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    if (!target)
        return deletedDuringClick();
    sendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    if (!target)
        return deletedDuringClick();
    return true;
}

bool MenuActivatorBase::hasSubmenus() const
{
    return false;
}

MenuActivator::MenuActivator(QMenu *menu, int index) : m_menu(menu), m_index(index) {}

bool MenuActivator::clickMenu()
{
    QMenu *menu = m_menu.data();
    if (!menu)
        return deletedDuringClick();
    QAction *action = menu->actions().value(m_index);
    const QRect item = action ? menu->actionGeometry(action) : QRect();
    const QRect shown = menu->geometry();
    if (action && (item.top() > shown.bottom() || item.bottom() < shown.top()))
        menu->setActiveAction(action);
    return MenuActivatorBase::clickMenu();
}

QPoint MenuActivator::screenPoint() const
{
    return screenIn(m_menu.data(), relativePoint());
}

QPoint MenuActivator::relativePoint() const
{
    QMenu *menu = m_menu.data();
    if (!menu)
        return QPoint();
    menu->show();
    QAction *action = menu->actions().value(m_index);
    return (action ? menu->actionGeometry(action) : QRect()).center();
}

Point<1> MenuActivator::nativePoint() const
{
    return nativeIn(m_menu.data(), relativePoint());
}

QWidget *MenuActivator::widget() const
{
    return m_menu.data();
}

bool MenuActivator::hasSubmenus() const
{
    QMenu *menu = m_menu.data();
    QAction *action = menu && m_index >= 0 ? menu->actions().value(m_index) : nullptr;
    return action && QMenu::menuInAction(action);
}

MenuBarActivator::MenuBarActivator(QMenuBar *bar, int index) : m_bar(bar), m_index(index) {}

QPoint MenuBarActivator::screenPoint() const
{
    return screenIn(m_bar.data(), relativePoint());
}

QPoint MenuBarActivator::relativePoint() const
{
    QMenuBar *bar = m_bar.data();
    if (!bar)
        return QPoint();
    QAction *action = bar->actions().value(m_index);
    return action ? bar->actionGeometry(action).center() : QPoint(2, 2);
}

Point<1> MenuBarActivator::nativePoint() const
{
    return nativeIn(m_bar.data(), relativePoint());
}

QWidget *MenuBarActivator::widget() const
{
    return m_bar.data();
}

} // namespace QtWrapper
} // namespace Wexel
