#include "qguiprivateheaders.h"

#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtGui/qpa/qwindowsysteminterface.h>
#include <QtGui/qpa/qwindowsysteminterface_p.h>

static_assert(QT_VERSION == QT_VERSION_CHECK(6, 4, 2), "the GUI event clock is read as Qt 6.4.2 keeps it");

// QtGui's own entry point, declared only in the test library's headers.
Q_DECL_IMPORT void qt_handleKeyEvent(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                     const QString &text, bool autoRepeat, ushort count);

namespace QGuiPrivateHeaders {

namespace {
QWindow *windowAt(const QPointF &position)
{
    return QGuiApplication::topLevelAt(position.toPoint());
}

ulong timestamp()
{
    return ulong(eventTimeElapsed());
}
} // namespace

quint64 eventTimeElapsed()
{
    return quint64(QWindowSystemInterfacePrivate::eventTime.elapsed());
}

void setKeyboardModifiers(Qt::KeyboardModifiers modifiers, int)
{
    QGuiApplicationPrivate::modifier_buttons = modifiers;
}

void setCursorPos(const QPoint &position)
{
    QCursor::setPos(position);
    QGuiApplicationPrivate::lastCursorPosition = QPointF(position);
}

void postFakeWindowActivation(QWindow *window)
{
    QWindowSystemInterface::handleWindowActivated(window);
}

QPoint toNativePixels(const QPoint &point, QWindow *window)
{
    return QHighDpi::toNativePixels(point, window);
}

QRect toNativePixels(const QRect &rect, QWindow *window)
{
    return QHighDpi::toNativePixels(rect, window);
}

QRect fromNativePixels(const QRect &rect)
{
    return QHighDpi::fromNativePixels(rect, static_cast<const QScreen *>(nullptr));
}

bool platformHasMultipleWindows()
{
    const QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
    return integration && integration->hasCapability(QPlatformIntegration::MultipleWindows);
}

void handleMouseEvent(const QPointF &position, Qt::MouseButtons buttons, Qt::MouseButton button, bool press,
                      Qt::KeyboardModifiers modifiers)
{
    QWindow *window = windowAt(position);
    const QPointF local = window ? window->mapFromGlobal(position) : position;
    QWindowSystemInterface::handleMouseEvent(window, timestamp(), local, position, buttons, button,
                                             press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                                             modifiers);
}

void handleMouseEvent(const QPointF &position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QWindow *window = windowAt(position);
    const QPointF local = window ? window->mapFromGlobal(position) : position;
    QWindowSystemInterface::handleMouseEvent(window, timestamp(), local, position, buttons, Qt::NoButton,
                                             QEvent::MouseMove, modifiers);
}

void handleWheelEvent(int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF position = QCursor::pos();
    QWindow *window = windowAt(position);
    const QPointF local = window ? window->mapFromGlobal(position) : position;
    QWindowSystemInterface::handleWheelEvent(window, timestamp(), local, position, QPoint(), QPoint(0, delta),
                                             modifiers);
}

void handleExtendedKeyEvent(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, unsigned int nativeScanCode,
                            unsigned int nativeVirtualKey, const QString &text)
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        window = windowAt(QCursor::pos());
    QWindowSystemInterface::handleExtendedKeyEvent(window, timestamp(), type, key, modifiers, nativeScanCode,
                                                   nativeVirtualKey, 0, text);
}

void deliverQueuedInput()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::AllEvents);
}

void handleKeyEvent(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                    const QString &text, bool autoRepeat, unsigned short count)
{
    qt_handleKeyEvent(window, type, key, modifiers, text, autoRepeat, count);
}

} // namespace QGuiPrivateHeaders
