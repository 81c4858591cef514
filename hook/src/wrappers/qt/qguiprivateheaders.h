#ifndef WEXEL_QGUIPRIVATEHEADERS_H
#define WEXEL_QGUIPRIVATEHEADERS_H

#include <QtCore/QEvent>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

class QWindow;

// What the hook reads of Qt GUI's private parts, and how it feeds synthetic
// input into Qt's window-system interface as the platform would.
namespace QGuiPrivateHeaders {

// Milliseconds on Qt's GUI event clock, the time base of its input events.
quint64 eventTimeElapsed();

void setKeyboardModifiers(Qt::KeyboardModifiers modifiers, int unused = 0);
// Moves the pointer and the position Qt remembers for it.
void setCursorPos(const QPoint &position);
// Makes the window Qt's focus window without asking the window system.
void postFakeWindowActivation(QWindow *window);
QPoint toNativePixels(const QPoint &point, QWindow *window);
QRect toNativePixels(const QRect &rect, QWindow *window);
// Native pixels to device-independent ones by the scaling of no particular
// screen.
QRect fromNativePixels(const QRect &rect);
// Whether a platform integration exists and reports several windows.
bool platformHasMultipleWindows();

// Mouse, wheel and key input at the top-level window under the global
// logical position (the pointer's for the wheel and the keys).
void handleMouseEvent(const QPointF &position, Qt::MouseButtons buttons, Qt::MouseButton button, bool press,
                      Qt::KeyboardModifiers modifiers);
void handleMouseEvent(const QPointF &position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
void handleWheelEvent(int delta, Qt::KeyboardModifiers modifiers);
void handleExtendedKeyEvent(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, unsigned int nativeScanCode,
                            unsigned int nativeVirtualKey, const QString &text);
// Delivers the queued window-system input now on the GUI thread; on any
// other thread it stays queued for the GUI thread, which is never waited for.
void deliverQueuedInput();
// One key event for the window, delivered at once.
void handleKeyEvent(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                    const QString &text, bool autoRepeat, unsigned short count);

} // namespace QGuiPrivateHeaders

#endif // WEXEL_QGUIPRIVATEHEADERS_H
