#include "qwindowinteractiondelegate.h"

#include "delegatefactory.h"
#include "inspector.h"
#include "mousewheel.h"
#include "qguiprivateheaders.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"
#include "replay_mouse.h"
#include "replay_touch.h"
#include "replaytypetext_qpa.h"
#include "wrapperconfig.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

namespace Wexel {
namespace QtWrapper {

namespace {

QWindow *windowOf(SharedPtr<Object> object)
{
    return unwrapQObject<QWindow>(object);
}

bool failed(const QString &verb, SharedPtr<Object> object)
{
    Inspector::self()->setError(InteractionDelegate::unsupportedText(verb, object));
    return false;
}

FunctionCallResult<void> error(const QString &verb, SharedPtr<Object> object)
{
    return FunctionCallResult<void>::error(InteractionDelegate::unsupportedText(verb, object));
}

QPoint centreOf(QWindow *window)
{
    return window ? QPoint(window->width() / 2, window->height() / 2) : QPoint(0, 0);
}

// A script that gives no point gets (-1, -1): the window's centre, as for
// widgets. Only the pair means that; -1 alone is an offset.
QPoint pointIn(QWindow *window, int x, int y)
{
    return x == -1 && y == -1 ? centreOf(window) : QPoint(x, y);
}

Qt::MouseButton buttonOf(int button)
{
    return Qt::MouseButton(button);
}

Qt::KeyboardModifiers modifiersOf(int modifiers)
{
    return Qt::KeyboardModifiers(modifiers);
}

} // namespace

QWindowInteractionDelegate::QWindowInteractionDelegate() : InteractionDelegate(QStringLiteral("QWindow")) {}

QWindowInteractionDelegate::~QWindowInteractionDelegate() = default;

void addQWindowInteractionDelegate()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    DelegateFactory::self()->addDelegate(new QWindowInteractionDelegate);
}

QString formattedWindowName(QWindow *window)
{
    if (!window)
        return QStringLiteral("<null>");
    const QString className = QString::fromLatin1(window->metaObject()->className());
    if (window->title().isEmpty())
        return QStringLiteral("untitled window of type \"%1\"").arg(className);
    return QStringLiteral("window \"%1\" of type \"%2\"").arg(window->title(), className);
}

bool ignoreWindowFocusFailure()
{
    const Application *application = Application::self();
    const WrapperConfig *config = application ? application->wrapperConfig() : nullptr;
    return config && config->ignoreWindowFocusFailure();
}

void postFakeWindowActivation(QWindow *window)
{
    QGuiPrivateHeaders::postFakeWindowActivation(window);
}

void tryWindowRequestActivate(QWindow *window, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (QGuiApplication::focusWindow() != window && !timer.hasExpired(timeoutMs)) {
        window->requestActivate();
        QThread::msleep(50);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    }
}

FunctionCallResult<void> checkBlockedByModalWindow(QWindow *window)
{
    QWindow *modal = QGuiApplication::modalWindow();
    if (modal && modal != window && !modal->isAncestorOf(window, QWindow::IncludeTransients))
        return FunctionCallResult<void>::error(
            QStringLiteral("Could not set input-focus on object \"%1\" which is blocked by modal window \"%2\"")
                .arg(formattedWindowName(window), formattedWindowName(modal)));
    return FunctionCallResult<void>::success();
}

bool isWindowDisabled(QWindow *)
{
    return false;
}

bool hasSheetOpen(QWindow *)
{
    return false;
}

bool QWindowInteractionDelegate::click(SharedPtr<Object> object)
{
    const QPoint centre = centreOf(windowOf(object));
    return click(object, centre.x(), centre.y(), Qt::LeftButton, Qt::NoModifier);
}

bool QWindowInteractionDelegate::click(SharedPtr<Object> object, int x, int y, int button, int modifiers)
{
    QWindow *window = windowOf(object);
    if (!window)
        return failed(QStringLiteral("mouseClick"), object);
    replayMouseSingleClick(window, pointIn(window, x, y), buttonOf(button), modifiersOf(modifiers), 0);
    return true;
}

FunctionCallResult<void> QWindowInteractionDelegate::mousePress(SharedPtr<Object> object, int x, int y, int button,
                                                                int modifiers, bool press)
{
    QWindow *window = windowOf(object);
    if (!window)
        return error(QStringLiteral("mousePress"), object);
    if (press)
        replayMousePress(window, QPoint(x, y), buttonOf(button), modifiersOf(modifiers));
    else
        replayMouseRelease(window, QPoint(x, y), buttonOf(button), modifiersOf(modifiers));
    return FunctionCallResult<void>::success();
}

bool QWindowInteractionDelegate::doubleClick(SharedPtr<Object> object)
{
    const QPoint centre = centreOf(windowOf(object));
    return doubleClick(object, centre.x(), centre.y(), Qt::LeftButton, Qt::NoModifier);
}

bool QWindowInteractionDelegate::doubleClick(SharedPtr<Object> object, int x, int y, int button, int modifiers)
{
    QWindow *window = windowOf(object);
    if (!window)
        return failed(QStringLiteral("mouseClick"), object);
    replayMouseDoubleClick(window, pointIn(window, x, y), buttonOf(button), modifiersOf(modifiers));
    return true;
}

bool QWindowInteractionDelegate::clickButton(SharedPtr<Object>)
{
    return false;
}

FunctionCallResult<void> QWindowInteractionDelegate::setFocus(SharedPtr<Object> object)
{
    QWindow *window = windowOf(object);
    if (!window)
        return FunctionCallResult<void>::error(QStringLiteral("Cannot interact with null QWindow"));
    if (window->flags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return FunctionCallResult<void>::success();
    const FunctionCallResult<void> blocked = checkBlockedByModalWindow(window);
    if (blocked.isError())
        return blocked;
    const bool ignore = ignoreWindowFocusFailure();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        postFakeWindowActivation(window);
    else
        tryWindowRequestActivate(window, ignore ? 50 : 5000);
    if (ignore || QGuiApplication::focusWindow() == window)
        return FunctionCallResult<void>::success();
    return FunctionCallResult<void>::error(QStringLiteral("Could not set input-focus on %1, Qt focus window is %2")
                                               .arg(formattedWindowName(window),
                                                    formattedWindowName(QGuiApplication::focusWindow())));
}

FunctionCallResult<void> QWindowInteractionDelegate::typeText(SharedPtr<Object> object, const QString &text)
{
    const FunctionCallResult<void> focused = setFocus(object);
    if (focused.isError())
        return focused;
    if (QWindow *window = windowOf(object))
        return replayTypeText(window, text);
    return FunctionCallResult<void>::error(
        QStringLiteral("Could not type on invalid object of type %1").arg(object ? object->className() : QString()));
}

bool QWindowInteractionDelegate::openContextMenu(SharedPtr<Object>, int, int, int)
{
    return false;
}

FunctionCallResult<void> QWindowInteractionDelegate::ensureReady(SharedPtr<Object> object)
{
    QWindow *window = windowOf(object);
    if (!window)
        return FunctionCallResult<void>::error(QStringLiteral("null window cannot be ready"));
    if (!window->isVisible())
        return FunctionCallResult<void>::error(QStringLiteral("Window is not visible"));
    if (!window->isExposed())
        return FunctionCallResult<void>::error(QStringLiteral("Window is not exposed"));
    if (isWindowDisabled(window))
        return FunctionCallResult<void>::error(QStringLiteral("Window is disabled natively"));
    if (hasSheetOpen(window))
        return FunctionCallResult<void>::error(QStringLiteral("Window has a sheet open"));
    if (checkBlockedByModalWindow(window).isError())
        return FunctionCallResult<void>::error(QStringLiteral("Window is blocked by a modal"));
    return FunctionCallResult<void>::success();
}

bool QWindowInteractionDelegate::ensureVisible(SharedPtr<Object> object, int, int)
{
    // Only a window can be made visible.
    QWindow *window = windowOf(object);
    if (!window)
        return false;
    window->setVisible(true);
    return true;
}

SharedPtr<Object> QWindowInteractionDelegate::dragItemBy(SharedPtr<Object> object, int x, int y, int dx, int dy,
                                                         int button, int modifiers)
{
    QWindow *window = windowOf(object);
    if (!window) {
        failed(QStringLiteral("mouseClick"), object);
        return SharedPtr<Object>();
    }
    replayMouseDrag(window, QPoint(x, y), QPoint(dx, dy), buttonOf(button), modifiersOf(modifiers), 0, 0);
    return object;
}

FunctionCallResult<void> QWindowInteractionDelegate::wheel(SharedPtr<Object> object, int x, int y, int dx, int dy,
                                                           int modifiers)
{
    if (objectMouseWheel(object, x, y, dx, dy, modifiers))
        return FunctionCallResult<void>::success();
    return FunctionCallResult<void>::error(QStringLiteral("Could not replay wheel interaction on object of type ")
                                           + (object ? object->className() : QString()));
}

FunctionCallResult<void> QWindowInteractionDelegate::longMouseClick(SharedPtr<Object> object, int x, int y,
                                                                    int button, int modifiers)
{
    QWindow *window = windowOf(object);
    if (!window)
        return error(QStringLiteral("longMouseClick"), object);
    replayMouseSingleClick(window, pointIn(window, x, y), buttonOf(button), modifiersOf(modifiers), 1000);
    return FunctionCallResult<void>::success();
}

FunctionCallResult<void> QWindowInteractionDelegate::longMouseDrag(SharedPtr<Object> object, int x, int y, int dx,
                                                                   int dy, int button, int modifiers)
{
    QWindow *window = windowOf(object);
    if (!window)
        return error(QStringLiteral("longMouseClick"), object);
    replayMouseDrag(window, QPoint(x, y), QPoint(dx, dy), buttonOf(button), modifiersOf(modifiers), 1000, 0);
    return FunctionCallResult<void>::success();
}

FunctionCallResult<void> QWindowInteractionDelegate::tapObject(SharedPtr<Object> object, int x, int y, int modifiers,
                                                               int delayAfterPress)
{
    QWindow *window = windowOf(object);
    if (!window)
        return InteractionDelegate::tapObject(object, x, y, modifiers, delayAfterPress);
    replayTouchSingleTap(window, QPoint(x, y), modifiersOf(modifiers), delayAfterPress);
    return FunctionCallResult<void>::success();
}

FunctionCallResult<void> QWindowInteractionDelegate::touchAndDrag(SharedPtr<Object> object, int x, int y, int dx,
                                                                  int dy, int modifiers, int delayAfterPress)
{
    QWindow *window = windowOf(object);
    if (!window)
        return InteractionDelegate::touchAndDrag(object, x, y, dx, dy, modifiers, delayAfterPress);
    replayTouchDrag(window, QPoint(x, y), QPoint(dx, dy), modifiersOf(modifiers), delayAfterPress, 0);
    return FunctionCallResult<void>::success();
}

FunctionCallResult<void> QWindowInteractionDelegate::doubleTap(SharedPtr<Object> object, int x, int y, int modifiers)
{
    QWindow *window = windowOf(object);
    if (!window)
        return InteractionDelegate::doubleTap(object, x, y, modifiers);
    replayTouchDoubleTap(window, QPoint(x, y), modifiersOf(modifiers));
    return FunctionCallResult<void>::success();
}

FunctionCallResult<void> QWindowInteractionDelegate::touchPressOrRelease(SharedPtr<Object> object, int x, int y,
                                                                         int modifiers, bool press)
{
    QWindow *window = windowOf(object);
    if (!window)
        return error(QStringLiteral("touchPress"), object);
    if (press)
        replayTouchPress(window, QPoint(x, y), modifiersOf(modifiers));
    else
        replayTouchRelease(window, QPoint(x, y), modifiersOf(modifiers));
    return FunctionCallResult<void>::success();
}

} // namespace QtWrapper
} // namespace Wexel
