#include "menugeometrydelegates.h"

#include "replay_widget.h"
#include "menuitem.h"
#include "windowhelpers.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace Wexel {
namespace QtWrapper {

namespace {
template<typename W>
W *nativeOf(SharedPtr<Object> object)
{
    return object && !object->isNull() ? static_cast<W *>(static_cast<QObject *>(object->data())) : nullptr;
}

// The item's widget when it may be measured: an action with a record whose
// widget lives and is shown.
QWidget *shownWidget(SharedPtr<Object> object)
{
    if (!nativeOf<QAction>(object))
        return nullptr;
    QWidget *widget = menuItemWidget(object);
    return widget && widget->isVisible() ? widget : nullptr;
}
}

QRect menuItemRect(QAction *action, QWidget *widget)
{
    if (auto *bar = qobject_cast<QMenuBar *>(widget))
        return bar->actionGeometry(action);
    if (auto *menu = qobject_cast<QMenu *>(widget))
        return menu->actionGeometry(action);
    return QRect();
}

MenuBarGeometryDelegate::MenuBarGeometryDelegate() : QWidgetGeometryDelegate(QStringLiteral("QMenuBar")) {}

SharedPtr<Object> MenuBarGeometryDelegate::childAt(SharedPtr<Object> object, int x, int y)
{
    auto *bar = nativeOf<QMenuBar>(object);
    if (!bar)
        return SharedPtr<Object>();
    for (QAction *action : bar->actions()) {
        if (bar->actionGeometry(action).contains(QPoint(x, y)))
            return wrapMenuItem(action, bar);
    }
    return SharedPtr<Object>();
}

MenuGeometryDelegate::MenuGeometryDelegate() : QWidgetGeometryDelegate(QStringLiteral("QMenu")) {}

SharedPtr<Object> MenuGeometryDelegate::childAt(SharedPtr<Object> object, int x, int y)
{
    auto *menu = nativeOf<QMenu>(object);
    QAction *action = menu ? menu->actionAt(QPoint(x, y)) : nullptr;
    return action ? wrapMenuItem(action, menu) : SharedPtr<Object>();
}

MenuItemGeometryDelegate::MenuItemGeometryDelegate(const QString &className) : GeometryDelegate(className) {}

Rect<> MenuItemGeometryDelegate::globalBounds(SharedPtr<Object> object)
{
    QWidget *widget = shownWidget(object);
    if (!widget)
        return Rect<>(0, 0, -1, -1, -1);
    return geometryDelegateMapToGlobal(widget, menuItemRect(nativeOf<QAction>(object), widget));
}

Rect<> MenuItemGeometryDelegate::nativeGlobalBounds(SharedPtr<Object> object)
{
    QWidget *widget = shownWidget(object);
    if (!widget)
        return Rect<>(0, 0, -1, -1, -1);
    return geometryDelegateMapToNative(widget, menuItemRect(nativeOf<QAction>(object), widget));
}

Point<> MenuItemGeometryDelegate::relativeToNative(SharedPtr<Object> object, int x, int y)
{
    QWidget *widget = shownWidget(object);
    if (!widget)
        return Point<>();
    const QRect rect = menuItemRect(nativeOf<QAction>(object), widget);
    return geometryDelegateMapToNative(widget, rect.topLeft() + QPoint(x, y));
}

SharedPtr<Object> MenuItemGeometryDelegate::childAt(SharedPtr<Object>, int, int)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> MenuItemGeometryDelegate::focusProxy(SharedPtr<Object> object)
{
    return object;
}

MenuItemInteractionDelegate::MenuItemInteractionDelegate(const QString &className)
    : InteractionDelegate(className)
{
}

bool MenuItemInteractionDelegate::click(SharedPtr<Object> object)
{
    QWidget *widget = menuItemWidget(object);
    if (!widget)
        return false;
    const QRect rect = menuItemRect(nativeOf<QAction>(object), widget);
    return clickImpl(widget, rect.x() + rect.width() / 2, rect.y() + rect.height() / 2, 0, 1, 1);
}

bool MenuItemInteractionDelegate::click(SharedPtr<Object> object, int x, int y, int button, int modifiers)
{
    QWidget *widget = menuItemWidget(object);
    if (!widget)
        return false;
    const QRect rect = menuItemRect(nativeOf<QAction>(object), widget);
    return clickImpl(widget, rect.x() + x, rect.y() + y, modifiers, button, 1);
}

bool MenuItemInteractionDelegate::openContextMenu(SharedPtr<Object> object, int x, int y, int modifiers)
{
    QWidget *widget = menuItemWidget(object);
    if (!widget)
        return false;
    const QRect rect = menuItemRect(nativeOf<QAction>(object), widget);
    return openContextMenuImpl(widget, rect.x() + x, rect.y() + y, modifiers);
}

FunctionCallResult<void> MenuItemInteractionDelegate::ensureReady(SharedPtr<Object>)
{
    return FunctionCallResult<void>::success();
}

} // namespace QtWrapper
} // namespace Wexel
