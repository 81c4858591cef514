#include "qtinteractiondelegate.h"

#include "delegatefactory.h"
#include "finputevents.h"
#include "geometrydelegate.h"
#include "inspector.h"
#include "qgraphicsitemdelegate.h"
#include "qobjectwrapper.h"
#include "qtwutil.h"
#include "replay_touch.h"
#include "replay_widget.h"
#include "replaytypetext.h"
#include "sendqevent.h"
#include "windowhelpers.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <optional>

namespace Wexel {

namespace {

QWidget *widgetOf(SharedPtr<Object> object)
{
    return object && !object->isNull() ? QtWrapper::unwrapQObject<QWidget>(object) : nullptr;
}

QString classNameOf(SharedPtr<Object> object)
{
    return object ? object->className() : QString();
}

bool notVisible(const char *text, SharedPtr<Object> object)
{
    Inspector::self()->setError(QLatin1String(text) + classNameOf(object));
    return false;
}

QPoint centreOf(const QWidget *widget)
{
    // A null widget has Qt's invalid size, whose halves are 0.
    const QSize size = widget ? widget->size() : QSize(0, 0);
    return QPoint(size.width() / 2, size.height() / 2);
}

// The view of a widget found inside a graphics scene, or null.
QGraphicsView *embeddingView(const SharedPtr<Object> &object)
{
    const auto *embedded = object ? dynamic_cast<QtWrapper::EmbeddedWidgetData *>(object->userData()) : nullptr;
    return embedded ? embedded->view.data() : nullptr;
}

// Real input reaches an embedded widget through the view's viewport; the
// point is the widget's own, its centre when none is given.
bool clickEmbedded(const SharedPtr<Object> &object, QGraphicsView *view, std::optional<QPoint> point,
                   int modifiers, int button, int clickCount)
{
    GeometryDelegate *geometry = getDelegate<GeometryDelegate>(object->type());
    const Rect<> bounds = geometry ? geometry->globalBounds(object) : Rect<>();
    if (!bounds.isValid()) {
        Inspector::self()->setError(QStringLiteral("No geometry found for object"));
        return false;
    }
    const QPoint at = view->mapFromGlobal(QPoint(bounds.x, bounds.y))
        + point.value_or(QPoint(bounds.width / 2, bounds.height / 2));
    return QtWrapper::clickImpl(view->viewport(), at.x(), at.y(), modifiers, button, clickCount);
}

} // namespace

QWidgetInteractionDelegate::QWidgetInteractionDelegate(const QString &className) : InteractionDelegate(className) {}

bool QWidgetInteractionDelegate::click(SharedPtr<Object> object)
{
    if (!ensureVisible(object, -1, -1))
        return notVisible("Could not ensure visibility for clicking on object of type ", object);
    return QtWrapper::replayClickOnWidgetObject(object, 1);
}

bool QWidgetInteractionDelegate::click(SharedPtr<Object> object, int x, int y, int button, int modifiers)
{
    if (!ensureVisible(object, x, y))
        return notVisible("Could not ensure visibility for clicking on object of type ", object);
    return QtWrapper::replayClickOnWidgetObject(object, x, y, modifiers, button, 1);
}

FunctionCallResult<void> QWidgetInteractionDelegate::mousePress(SharedPtr<Object> object, int x, int y, int button,
                                                                int modifiers, bool press)
{
    QWidget *widget = widgetOf(object);
    if (!widget)
        return FunctionCallResult<void>::error(QStringLiteral("Could not replay %1 on null widget")
                                                   .arg(press ? QStringLiteral("mousePress")
                                                              : QStringLiteral("mouseRelease")));
    const QPoint local(x, y);
    QtWrapper::postInputEvent(widget, FMouseEvent::construct(press ? QEvent::MouseButtonPress
                                                                   : QEvent::MouseButtonRelease,
                                                             local, widget->mapToGlobal(local), button, modifiers));
    return FunctionCallResult<void>();
}

bool QWidgetInteractionDelegate::doubleClick(SharedPtr<Object> object)
{
    if (!ensureVisible(object, -1, -1))
        return notVisible("Could not ensure visibility for double-clicking on object of type ", object);
    return QtWrapper::replayClickOnWidgetObject(object, 2);
}

bool QWidgetInteractionDelegate::doubleClick(SharedPtr<Object> object, int x, int y, int button, int modifiers)
{
    if (!ensureVisible(object, x, y))
        return notVisible("Could not ensure visibility for double-clicking on object of type ", object);
    return QtWrapper::replayClickOnWidgetObject(object, x, y, modifiers, button, 2);
}

bool QWidgetInteractionDelegate::clickButton(SharedPtr<Object> object)
{
    auto *button = QtWrapper::unwrapQObject<QAbstractButton>(object);
    if (!button) {
        Inspector::self()->setError(unsupportedText(QStringLiteral("clickButton"), object));
        return false;
    }
    if (!ensureVisible(object, -1, -1))
        return notVisible("Could not ensure visibility for clicking on button of type ", object);
    if (embeddingView(object))
        return click(object);
    return QtWrapper::clickButton(button);
}

FunctionCallResult<void> QWidgetInteractionDelegate::setFocus(SharedPtr<Object> object)
{
    QWidget *widget = widgetOf(object);
    if (!widget)
        return FunctionCallResult<void>::error(unsupportedText(QStringLiteral("set focus"), object));
    if (widget->focusProxy() && !(widget->focusProxy()->focusPolicy() & Qt::ClickFocus))
        return FunctionCallResult<void>::error(
            QStringLiteral("Cannot set focus on widget whose focusProxy does not accept focus"));
    if (!(widget->focusPolicy() & Qt::ClickFocus))
        return FunctionCallResult<void>::error(
            QStringLiteral("Cannot set focus on widget which does not accept focus"));
    widget->setFocus(Qt::MouseFocusReason);
    return FunctionCallResult<void>();
}

FunctionCallResult<void> QWidgetInteractionDelegate::typeText(SharedPtr<Object> object, const QString &text)
{
    if (!ensureVisible(object, -1, -1))
        return FunctionCallResult<void>::error(QStringLiteral("Could not ensure visibility for typing on object of type ")
                                               + classNameOf(object));
    QWidget *widget = widgetOf(object);
    return QtWrapper::startReplayTypeText(widget ? QtWrapper::getEventWidget(widget) : nullptr, text);
}

bool QWidgetInteractionDelegate::openContextMenu(SharedPtr<Object> object, int x, int y, int modifiers)
{
    if (!ensureVisible(object, x, y))
        return notVisible("Could not ensure visibility for opening context menu on object of type ", object);
    QWidget *widget = widgetOf(object);
    if (!widget)
        return notVisible("Could not ensure visibility for opening context menu on object of type ", object);
    return QtWrapper::openContextMenuImpl(widget, x, y, modifiers);
}

FunctionCallResult<void> QWidgetInteractionDelegate::ensureReady(SharedPtr<Object> object)
{
    QWidget *widget = widgetOf(object);
    if (!widget)
        return FunctionCallResult<void>::error(unsupportedText(QStringLiteral("check readiness"), object));
    if (auto *toolBar = qobject_cast<QToolBar *>(widget->parentWidget())) {
        const SharedPtr<Object> bar = QtWrapper::wrapQObject(toolBar);
        auto *delegate = bar ? getDelegate<InteractionDelegate>(bar->type()) : nullptr;
        if (delegate) {
            const FunctionCallResult<void> ready = delegate->ensureReady(bar);
            if (ready.isError())
                return FunctionCallResult<void>::error(QStringLiteral("Parent toolbar not ready: ")
                                                       + ready.errorMessage());
            if (!widget->isVisible())
                return FunctionCallResult<void>();
        }
    }
    return QtWrapper::checkModalBlocked(widget, false);
}

bool QWidgetInteractionDelegate::ensureVisible(SharedPtr<Object> object, int, int)
{
    QWidget *widget = widgetOf(object);
    auto *toolBar = widget ? qobject_cast<QToolBar *>(widget->parentWidget()) : nullptr;
    if (!toolBar || widget->isVisible())
        return true;
    auto *extension = qobject_cast<QAbstractButton *>(FObject::findChildByInheritance(toolBar, "QToolBarExtension"));
    auto *mainWindow = qobject_cast<QMainWindow *>(toolBar->parentWidget());
    if (!extension || !mainWindow)
        return false;
    // An overflow shown as a menu would hold this call in the menu's own
    // loop, and never shows the widget itself.
    auto *tool = qobject_cast<QToolButton *>(extension);
    if (tool && tool->menu())
        return false;
    const bool animated = mainWindow->isAnimated();
    mainWindow->setAnimated(false);
    extension->click();
    mainWindow->setAnimated(animated);
    return true;
}

SharedPtr<Object> QWidgetInteractionDelegate::dragItemBy(SharedPtr<Object> object, int x, int y, int dx, int dy,
                                                         int button, int modifiers)
{
    QWidget *widget = QtWrapper::unwrapQObject<QWidget>(object);
    if (!widget) {
        Inspector::self()->setError(QStringLiteral("invalid type (%1) of source object").arg(classNameOf(object)));
        return SharedPtr<Object>();
    }
    return QtWrapper::dragItemImpl(widget, x, y, dx, dy, modifiers, button, 0) ? Inspector::self()->voidObject()
                                                                                 : SharedPtr<Object>();
}

FunctionCallResult<void> QWidgetInteractionDelegate::tapObject(SharedPtr<Object> object, int x, int y, int modifiers,
                                                               int delayAfterPress)
{
    if (!ensureVisible(object, x, y))
        return FunctionCallResult<void>::error(QStringLiteral("Could not ensure visibility for tapping object of type ")
                                               + classNameOf(object));
    QWidget *widget = widgetOf(object);
    if (!widget)
        return FunctionCallResult<void>::error(unsupportedText(QStringLiteral("tap"), object));
    const QPoint at = x == -1 && y == -1 ? centreOf(widget) : QPoint(x, y);
    QWidget *top = widget->window();
    QtWrapper::replayTouchSingleTap(top->windowHandle(), widget->mapTo(top, at), Qt::KeyboardModifiers(modifiers),
                                    delayAfterPress);
    return FunctionCallResult<void>();
}

namespace QtWrapper {

bool replayClickOnWidgetObject(SharedPtr<Object> object, int clickCount)
{
    if (QGraphicsView *view = embeddingView(object))
        return clickEmbedded(object, view, std::nullopt, 0, Qt::LeftButton, clickCount);
    QWidget *widget = widgetOf(object);
    const QPoint centre = centreOf(widget);
    return clickImpl(widget, centre.x(), centre.y(), 0, Qt::LeftButton, clickCount);
}

bool replayClickOnWidgetObject(SharedPtr<Object> object, int x, int y, int modifiers, int button, int clickCount)
{
    if (QGraphicsView *view = embeddingView(object))
        return clickEmbedded(object, view, QPoint(x, y), modifiers, button, clickCount);
    return clickImpl(widgetOf(object), x, y, modifiers, button, clickCount);
}

} // namespace QtWrapper
} // namespace Wexel
