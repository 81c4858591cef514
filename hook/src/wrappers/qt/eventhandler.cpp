/*
 * Maps Qt events to handler names and calls the script handlers registered under them. An event
 * can be reported twice, under its Qt class name and under a made-up name for a window that opens.
 * For each name the inspector is first asked whether a handler might exist, and only then is the
 * receiver wrapped and the handlers looked up. The calls go out through the hook, if there is one.
 */
#include "eventhandler.h"

#include "hook.h"
#include "inspector.h"
#include "qobjectwrapper.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {

void callBack(const QString &handler, const SharedPtr<Object> &receiver)
{
    // A null name means that no handler is registered, which is the usual case.
    if (handler.isNull())
        return;
    if (Hook *hook = Hook::instance()) {
        ObjectList arguments;
        arguments.push_back(receiver);
        hook->sendCallBack(handler, arguments);
    }
}

} // namespace

// Several event types share one name because handlers are registered by event class, not by type.
// Types not listed give a null string, which the caller takes as nothing to report.
QString eventTypeToString(const QEvent::Type &type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return QStringLiteral("QMouseEvent");
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return QStringLiteral("QKeyEvent");
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        return QStringLiteral("QFocusEvent");
    case QEvent::Move:
        return QStringLiteral("QMoveEvent");
    case QEvent::Resize:
        return QStringLiteral("QResizeEvent");
    case QEvent::Show:
        return QStringLiteral("QShowEvent");
    case QEvent::Hide:
        return QStringLiteral("QHideEvent");
    case QEvent::Close:
        return QStringLiteral("QCloseEvent");
    case QEvent::Wheel:
        return QStringLiteral("QWheelEvent");
    case QEvent::DragEnter:
        return QStringLiteral("QDragEnterEvent");
    case QEvent::DragMove:
        return QStringLiteral("QDragMoveEvent");
    case QEvent::DragLeave:
        return QStringLiteral("QDragLeaveEvent");
    case QEvent::Drop:
        return QStringLiteral("QDropEvent");
    case QEvent::ContextMenu:
        return QStringLiteral("QContextMenuEvent");
    case QEvent::InputMethod:
        return QStringLiteral("QInputMethodEvent");
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return QStringLiteral("QTabletEvent");
    case QEvent::StyleChange:
        return QStringLiteral("QEvent");
    case QEvent::WindowStateChange:
        return QStringLiteral("QWindowStateChangeEvent");
    case QEvent::Shortcut:
        return QStringLiteral("QShortcutEvent");
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return QStringLiteral("QTouchEvent");
    default:
        return QString();
    }
}

// Gives a name only to the show event of a top-level widget and a null string otherwise. The
// widget check has to come before the static_cast, which does no check itself.
QString convertToFakeEvent(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::Show || !receiver || !receiver->isWidgetType()
        || !static_cast<QWidget *>(receiver)->isWindow())
        return QString();
    // Goes from the most specific class to the most general: a message box is also a dialog, so
    // testing QDialog first would report it as DialogOpened.
    if (receiver->inherits("QMessageBox"))
        return QStringLiteral("MessageBoxOpened");
    if (receiver->inherits("QDialog"))
        return QStringLiteral("DialogOpened");
    if (receiver->inherits("QMainWindow"))
        return QStringLiteral("MainWindowOpened");
    return QStringLiteral("ToplevelWidgetOpened");
}

// Calls up to three handlers for one event, from narrow to wide: the one for this object, the one
// for its type, then the global one. None of them stops the next. A null receiver has neither
// object nor type, so just the global handler is tried.
void handleEvent(SharedPtr<Object> receiver, const QString &eventName)
{
    const Inspector *inspector = Inspector::self();
    if (receiver) {
        callBack(inspector->eventHandler(receiver, eventName), receiver);
        callBack(inspector->eventHandler(receiver->type(), eventName), receiver);
    }
    callBack(inspector->eventHandler(eventName), receiver);
}

void triggerEventHandlers(QObject *receiver, QEvent *event)
{
    const Inspector *inspector = Inspector::self();
    const QString name = eventTypeToString(event->type());
    // This check runs for every event passed in, so it comes before the costlier wrapping and
    // registering of the receiver.
    if (!name.isEmpty() && inspector->mightHaveEventHandler(name))
        handleEvent(wrapAndRegisterQObject(receiver), name);
    // Independent of the first report: showing a dialog window can run the handlers for QShowEvent
    // and then those for DialogOpened.
    const QString fake = convertToFakeEvent(receiver, event);
    if (!fake.isEmpty() && inspector->mightHaveEventHandler(fake))
        handleEvent(wrapAndRegisterQObject(receiver), fake);
}

} // namespace QtWrapper
} // namespace Wexel
