#include "qwidgetwindowinteractiondelegate.h"

#include "qobjectwrapper.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>

namespace Wexel {
namespace QtWrapper {

namespace {
// Runs the step on the top-level widget behind the object, or says why not.
FunctionCallResult<void> onToplevel(const QWidgetWindowInteractionDelegate *delegate, SharedPtr<Object> object,
                                    const std::function<void(QWidget *)> &step)
{
    QWidget *widget = nullptr;
    QString error;
    if (!delegate->unwrapToplevelQWidget(object, widget, error))
        return FunctionCallResult<void>::error(error);
    step(widget);
    return FunctionCallResult<void>::success();
}
}

QWidgetWindowInteractionDelegate::QWidgetWindowInteractionDelegate()
    : WindowInteractionDelegate(QStringLiteral("QWidget"))
{
}

bool QWidgetWindowInteractionDelegate::unwrapToplevelQWidget(SharedPtr<Object> object, QWidget *&widget,
                                                             QString &error) const
{
    widget = unwrapQObject<QWidget>(object);
    const QString type = object ? object->className() : QString();
    if (!widget) {
        error = QStringLiteral("Cannot interact with null object of type %1").arg(type);
        return false;
    }
    if (!widget->isWindow()) {
        error = QStringLiteral("Cannot replay window interaction on non-toplevel object of type %1").arg(type);
        return false;
    }
    return true;
}

FunctionCallResult<void> QWidgetWindowInteractionDelegate::closeWindow(SharedPtr<Object> object)
{
    return onToplevel(this, object, [](QWidget *widget) { widget->close(); });
}

FunctionCallResult<void> QWidgetWindowInteractionDelegate::maximizeWindow(SharedPtr<Object> object)
{
    return onToplevel(this, object, [](QWidget *widget) { widget->showMaximized(); });
}

FunctionCallResult<void> QWidgetWindowInteractionDelegate::minimizeWindow(SharedPtr<Object> object)
{
    return onToplevel(this, object, [](QWidget *widget) { widget->showMinimized(); });
}

FunctionCallResult<void> QWidgetWindowInteractionDelegate::moveWindowTo(SharedPtr<Object> object, int x, int y)
{
    return onToplevel(this, object, [x, y](QWidget *widget) {
        widget->setGeometry(QRect(QPoint(x, y), widget->geometry().size()));
    });
}

FunctionCallResult<void> QWidgetWindowInteractionDelegate::resizeWindowTo(SharedPtr<Object> object, int width,
                                                                          int height)
{
    return onToplevel(this, object, [width, height](QWidget *widget) {
        widget->setGeometry(QRect(widget->geometry().topLeft(), QSize(width, height)));
    });
}

FunctionCallResult<void> QWidgetWindowInteractionDelegate::restoreWindow(SharedPtr<Object> object)
{
    return onToplevel(this, object, [](QWidget *widget) { widget->showNormal(); });
}

FunctionCallResult<void> QWidgetWindowInteractionDelegate::setFullscreenWindow(SharedPtr<Object> object)
{
    return onToplevel(this, object, [](QWidget *widget) { widget->showFullScreen(); });
}

// Raised only: the window is not activated.
FunctionCallResult<void> QWidgetWindowInteractionDelegate::setForegroundWindow(SharedPtr<Object> object)
{
    return onToplevel(this, object, [](QWidget *widget) { widget->raise(); });
}

FunctionCallResult<void> QWidgetWindowInteractionDelegate::setFocusedWindow(SharedPtr<Object> object)
{
    return onToplevel(this, object, [](QWidget *widget) { widget->setFocus(Qt::OtherFocusReason); });
}

FunctionCallResult<SharedPtr<Object>> QWidgetWindowInteractionDelegate::focusedWindow()
{
    QWidget *active = QApplication::activeWindow();
    return FunctionCallResult<SharedPtr<Object>>::success(active ? wrapAndRegisterQObject(active)
                                                                 : SharedPtr<Object>());
}

FunctionCallResult<ScreenRectangle> QWidgetWindowInteractionDelegate::windowGeometry(SharedPtr<Object> object)
{
    QWidget *widget = nullptr;
    QString error;
    if (!unwrapToplevelQWidget(object, widget, error))
        return FunctionCallResult<ScreenRectangle>::error(error);
    const QRect geometry = widget->geometry();
    return FunctionCallResult<ScreenRectangle>::success(
        ScreenRectangle(geometry.x(), geometry.y(), geometry.width(), geometry.height()));
}

} // namespace QtWrapper
} // namespace Wexel
