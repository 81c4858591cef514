#include "qpanativeinterface.h"

#include "binarystream.h"
#include "qguiprivateheaders.h"
#include "qtwrapper.h"
#include "stringtokeyandstate.h"
#include "widgetdesktopimage.h"
#include "wrapperconfig.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

namespace Wexel {
namespace QtWrapper {

class QPANativeInterface::Private
{
public:
    QMutex mutex;
    Qt::MouseButtons held;
};

namespace {
using Result = FunctionCallResult<void>;

// A loop of one step each way around the press point; it ends where it began.
const QPoint DragOffsets[] = {{0, -1}, {1, 0}, {0, 1}, {0, 1}, {-1, 0}, {-1, 0}, {0, -1}, {0, -1}, {1, 0}, {0, 1}};
constexpr int GlideSteps = 20;
constexpr int StepWait = 50;
constexpr int WheelNotch = 120;

// The platform's pointer only: Qt takes the position from the injected
// event, and would drop a move to where it already believes the pointer is.
void moveCursor(const NativePoint &point)
{
    QCursor::setPos(point.x, point.y);
}

// Whatever Qt queued meanwhile goes out before the caller goes on.
void deliver()
{
    QGuiPrivateHeaders::deliverQueuedInput();
    QCoreApplication::sendPostedEvents();
}

const WrapperConfig *config()
{
    const Application *application = Application::self();
    return application ? application->wrapperConfig() : nullptr;
}

FunctionCallResult<Screenshot> alternativeScreenshot()
{
    QImage image;
    double factor = 1.0;
    if (!widgetOrExtensionDesktopImage(&image, &factor))
        return FunctionCallResult<Screenshot>::error(QStringLiteral("Grabbing desktop screenshot has failed"));
    return FunctionCallResult<Screenshot>::success(Screenshot(image, QPoint(0, 0), factor, 1.0));
}
} // namespace

void processQtEvents(int milliseconds)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(milliseconds);
    while (timer.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QPANativeInterface::QPANativeInterface() : d(QSharedPointer<Private>::create())
{
}

QPANativeInterface::QPANativeInterface(QSharedPointer<Private> shared) : d(std::move(shared))
{
}

QPANativeInterface::~QPANativeInterface() = default;

Qt::KeyboardModifiers QPANativeInterface::modifiersState() const
{
    return Qt::NoModifier;
}

Qt::MouseButtons QPANativeInterface::heldButtons() const
{
    QMutexLocker locker(&d->mutex);
    return d->held;
}

FunctionCallResult<void> QPANativeInterface::sendQtKey(bool press, int key, Qt::KeyboardModifiers modifiers,
                                                       unsigned nativeScanCode, unsigned nativeVirtualKey,
                                                       const QString &text)
{
    QGuiPrivateHeaders::setKeyboardModifiers(modifiers);
    QGuiPrivateHeaders::handleExtendedKeyEvent(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers,
                                               nativeScanCode, nativeVirtualKey, text);
    deliver();
    return Result::success();
}

QStringList QPANativeInterface::getCapabilities() const
{
    return {};
}

FunctionCallResult<Screenshot> QPANativeInterface::desktopScreenshot(const NativeRect &rect, int screen)
{
    const WrapperConfig *settings = config();
    const bool alternative = settings && settings->enableAlternativeScreenshooter();
    FunctionCallResult<Screenshot> shot =
        alternative ? alternativeScreenshot() : NativeInterface::desktopScreenshot(rect, screen);
    if (!alternative && shot.isError())
        shot = alternativeScreenshot();
    if (shot.isError())
        return shot;
    const int rotation = (settings ? settings->displayRotation() : 0) % 4;
    return FunctionCallResult<Screenshot>::success(shot.value().rotated(rotation));
}

void QPANativeInterface::recordScreen(unsigned, const QMap<QString, QVariant> &,
                                      ResponseListener<BinaryStream *> *listener)
{
    listener->error(QStringLiteral("Video streaming is not supported on current platform yet"));
}

FunctionCallResult<QString> QPANativeInterface::getClipboardText()
{
    return FunctionCallResult<QString>::success(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

FunctionCallResult<void> QPANativeInterface::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    return Result::success();
}

FunctionCallResult<NativePoint> QPANativeInterface::pointerPosition()
{
    const QPoint position = QCursor::pos();
    return FunctionCallResult<NativePoint>::success(NativePoint(position.x(), position.y(), -1));
}

FunctionCallResult<void> QPANativeInterface::pointerButton(MouseButton::Value button, bool press, int clickCount)
{
    const QPoint position = QCursor::pos();
    return pointerButton(button, press, NativePoint(position.x(), position.y(), -1), clickCount);
}

FunctionCallResult<void> QPANativeInterface::pointerButton(MouseButton::Value button, bool press,
                                                           const NativePoint &point, int)
{
    const auto qtButton = Qt::MouseButton(Application::wexelButtonToQtButton(int(button)));
    if (qtButton == Qt::NoButton)
        return Result::error(QStringLiteral("Unsupported mouse button value: %1").arg(int(button)));
    Qt::MouseButtons held;
    Qt::KeyboardModifiers modifiers;
    {
        // Never held across the injection: delivery may inject again.
        QMutexLocker locker(&d->mutex);
        d->held.setFlag(qtButton, press);
        held = d->held;
        modifiers = modifiersState();
    }
    moveCursor(point);
    QGuiPrivateHeaders::handleMouseEvent(QPointF(point.x, point.y), held, qtButton, press, modifiers);
    deliver();
    return Result::success();
}

FunctionCallResult<void> QPANativeInterface::pointerMove(const NativePoint &point)
{
    Qt::MouseButtons held;
    Qt::KeyboardModifiers modifiers;
    {
        QMutexLocker locker(&d->mutex);
        held = d->held;
        modifiers = modifiersState();
    }
    moveCursor(point);
    QGuiPrivateHeaders::handleMouseEvent(QPointF(point.x, point.y), held, modifiers);
    deliver();
    return Result::success();
}

FunctionCallResult<void> QPANativeInterface::pointerWarp(const NativePoint &point)
{
    return pointerMove(point);
}

FunctionCallResult<void> QPANativeInterface::wheelRoll(int steps)
{
    Qt::KeyboardModifiers modifiers;
    {
        QMutexLocker locker(&d->mutex);
        modifiers = modifiersState();
    }
    QGuiPrivateHeaders::handleWheelEvent(WheelNotch * steps, modifiers);
    deliver();
    return Result::success();
}

FunctionCallResult<void> QPANativeInterface::pointerDragAndDropBegin(const NativePoint &point,
                                                                     MouseButton::Value button, int stepFactor)
{
    Result result = pointerMove(point);
    if (result.isError())
        return result;
    processQtEvents(StepWait);
    result = pointerButton(button, true, point, 1);
    if (result.isError())
        return result;
    QPoint position(point.x, point.y);
    // A failed move lets go of the button before it is reported.
    const auto circle = [&](int factor) {
        for (const QPoint &offset : DragOffsets) {
            position += offset * factor;
            processQtEvents(StepWait);
            const Result moved = pointerMove(NativePoint(position.x(), position.y(), -1));
            if (moved.isError()) {
                pointerButton(button, false, 1);
                return moved;
            }
        }
        return Result::success();
    };
    if (stepFactor != 1) {
        result = circle(1);
        if (result.isError())
            return result;
    }
    return circle(stepFactor);
}

FunctionCallResult<void> QPANativeInterface::pointerDragAndDropEnd(const NativePoint &point,
                                                                   MouseButton::Value button, int nativeModifiers,
                                                                   bool drop)
{
    if (!drop)
        return pointerButton(button, false, 1);
    pressReleaseModifiers(nativeModifiers, true);
    const QPoint start = QCursor::pos();
    for (int i = 1; i <= GlideSteps; ++i) {
        processQtEvents(StepWait);
        const NativePoint step((point.x * i + (GlideSteps - i) * start.x()) / GlideSteps,
                               (point.y * i + (GlideSteps - i) * start.y()) / GlideSteps, -1);
        const Result moved = pointerMove(step);
        if (moved.isError()) {
            pointerButton(button, false, 1);
            return moved;
        }
    }
    processQtEvents(StepWait);
    const Result released = pointerButton(button, false, point, 1);
    processQtEvents(StepWait);
    const Result modifiers = pressReleaseModifiers(nativeModifiers, false);
    return released.isError() ? released : modifiers;
}

FunctionCallResult<void> QPANativeInterface::keyCode(unsigned, unsigned, NativeKeyCodeSet, bool)
{
    return Result::error(QStringLiteral(
        "Wexel was configured without xkbcommon support; QPA-based keyboard input is not available."));
}

FunctionCallResult<void> QPANativeInterface::typeCharacter(QChar, int)
{
    return Result::error(QStringLiteral("Character typing not supported on QPA yet"));
}

FunctionCallResult<void> QPANativeInterface::keyboardPressRelease(const QString &key, bool press)
{
    if (key.isEmpty())
        return Result::error(QStringLiteral("Single character or special key expected"));
    if (key.size() == 1)
        return sendQtKey(press, uchar(key.at(0).toLatin1()), modifiersState(), 0, 0, key);
    int code = 0;
    int state = 0;
    if (!stringToKeyAndState(key, &code, &state))
        return Result::error(QStringLiteral("Failed translating key code '%1'").arg(key));
    return sendQtKey(press, code, modifiersState(), 0, 0, QString());
}

bool QPANativeInterface::isValidSpecialKey(const QString &name)
{
    int key = 0;
    int state = 0;
    return stringToKeyAndState(name, &key, &state);
}

FunctionCallResult<void> QPANativeInterface::pressReleaseModifiers(int nativeModifiers, bool)
{
    if (nativeModifiers != 0)
        return Result::error(QStringLiteral("Modifier key API not supported on QPA yet"));
    return Result::success();
}

bool QPANativeInterface::isModifierPressed(ModifierKey)
{
    return false;
}

FunctionCallResult<NativeInterface::KeyStroke> QPANativeInterface::charToKeyStroke(QChar, bool)
{
    return FunctionCallResult<KeyStroke>::error(
        QStringLiteral("Keyboary layout translation not supported on QPA yet"));
}

FunctionCallResult<void> QPANativeInterface::touch(TouchType, const NativePoint &, unsigned, unsigned)
{
    return Result::error(QStringLiteral("Touch events are not supported by the QPA native interface yet"));
}

FunctionCallResult<void> QPANativeInterface::sendTextToWindow(const QString &, const QString &)
{
    return Result::error(
        QStringLiteral("Sending text to a window is not supported by the QPA native interface yet"));
}

FunctionCallResult<void> QPANativeInterface::sendKeyEventToFocusWindow(const QString &)
{
    return Result::error(
        QStringLiteral("Sending text to a window is not supported by the QPA native interface yet"));
}

FunctionCallResult<void> QPANativeInterface::sendKeys(const QString &, bool)
{
    return Result::error(QStringLiteral("Send keys is not supported by the QPA native interface yet"));
}

NativeInterface *QPANativeInterface::threadSafeCopy()
{
    return new QPANativeInterface(d);
}

} // namespace QtWrapper
} // namespace Wexel
