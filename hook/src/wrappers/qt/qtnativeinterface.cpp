#include "qtnativeinterface.h"

#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "interactiondelegate.h"
#include "keyeventinfo.h"
#include "nativemodifiers.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"
#include "sendqevent.h"
#include "stringtokeyandstate.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
using Result = FunctionCallResult<void>;

const QString NoCoordinatesForButton =
    QStringLiteral("Fallback wrapper cannot use mouse button without either object or coordinates");
const QString NoCoordinatesForClick =
    QStringLiteral("Fallback wrapper cannot click without either object or coordinates");
const QString NoObject = QStringLiteral("No object found at the specified position");
const QString NoInteraction = QStringLiteral("No interaction delegate found for object");

// The object under a valid point and the point in its own coordinates.
struct Target
{
    QString error;
    SharedPtr<Object> object;
    Point<2> relative;
};

// An object without a geometry cannot be aimed at, so it counts as none.
Target targetAt(const NativePoint &point, const QString &noCoordinates)
{
    Target target;
    if (!point.isValid()) {
        target.error = noCoordinates;
        return target;
    }
    target.object = QtNativeInterface::objectAt(point);
    GeometryDelegate *geometry =
        target.object ? getDelegate<GeometryDelegate>(target.object->type()) : nullptr;
    if (!geometry) {
        target.error = NoObject;
        return target;
    }
    const Point<> relative = geometry->globalToRelative(target.object, point.x, point.y);
    target.relative = relative.isValid() ? Point<2>(relative.x, relative.y, -1) : Point<2>();
    return target;
}

InteractionDelegate *interactionOf(SharedPtr<Object> object)
{
    return getDelegate<InteractionDelegate>(object->type());
}

} // namespace

QtNativeInterface::QtNativeInterface(const QString &reason, Application *application)
    : NullNativeInterface(reason), m_application(application)
{
}

Qt::MouseButton QtNativeInterface::wexelButtonToQtButton(int button)
{
    return Qt::MouseButton(Application::wexelButtonToQtButton(button));
}

Qt::KeyboardModifiers QtNativeInterface::wexelModifiersToQtModifiers(int modifiers)
{
    return Qt::KeyboardModifiers(Application::wexelModifiersToQtModifiers(modifiers));
}

SharedPtr<Object> QtNativeInterface::objectAt(const NativePoint &point)
{
    const QPoint global(point.x, point.y);
    QWindow *window = QGuiApplication::topLevelAt(global);
    if (window && !window->inherits("QWidgetWindow"))
        return wrapQObject(window);
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return SharedPtr<Object>();
    QWidget *widget = QApplication::widgetAt(global);
    return widget ? wrapQObject(widget) : SharedPtr<Object>();
}

QObject *QtNativeInterface::keyEventReceiver()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
    }
    return QGuiApplication::focusObject();
}

Qt::KeyboardModifiers QtNativeInterface::applicationKeyboardModifiers()
{
    return QGuiApplication::keyboardModifiers();
}

FunctionCallResult<void> QtNativeInterface::pointerButton(MouseButton::Value button, bool press,
                                                          const NativePoint &point, int)
{
    const Target target = targetAt(point, NoCoordinatesForButton);
    if (!target.error.isEmpty())
        return Result::error(target.error);
    const int hookButton = button == MouseButton::NoButton ? int(MouseButton::LeftButton) : int(button);
    const Qt::MouseButton qtButton = wexelButtonToQtButton(hookButton);
    if (qtButton == Qt::NoButton)
        return Result::error(QStringLiteral("Invalid button %1").arg(hookButton));
    InteractionDelegate *interaction = interactionOf(target.object);
    if (!interaction)
        return Result::error(NoInteraction);
    return interaction->mousePress(target.object, target.relative.x, target.relative.y, int(qtButton),
                                   int(m_modifiers), press);
}

FunctionCallResult<void> QtNativeInterface::pointerMove(const NativePoint &point)
{
    QCursor::setPos(point.x, point.y);
    return Result::success();
}

FunctionCallResult<void> QtNativeInterface::pointerPress(MouseButton::Value button, bool press,
                                                         const NativePoint &point, int nativeModifiers,
                                                         int clickCount)
{
    const Target target = targetAt(point, NoCoordinatesForButton);
    if (!target.error.isEmpty())
        return Result::error(target.error);
    if (!m_application)
        return Result::error(reason());
    return m_application->pointerPress(target.object, target.relative, button, nativeModifiersToWexel(nativeModifiers), press,
                                       clickCount);
}

FunctionCallResult<void> QtNativeInterface::pointerClick(MouseButton::Value button, const NativePoint &point,
                                                         int nativeModifiers, int clickCount)
{
    const Target target = targetAt(point, NoCoordinatesForClick);
    if (!target.error.isEmpty())
        return Result::error(target.error);
    if (!m_application)
        return Result::error(reason());
    return m_application->pointerClick(target.object, target.relative, button, nativeModifiersToWexel(nativeModifiers),
                                       clickCount);
}

FunctionCallResult<void> QtNativeInterface::doubleClick(MouseButton::Value button, const NativePoint &point,
                                                        int nativeModifiers)
{
    const Target target = targetAt(point, NoCoordinatesForClick);
    if (!target.error.isEmpty())
        return Result::error(target.error);
    if (!m_application)
        return Result::error(reason());
    return m_application->doubleClick(target.object, target.relative, button, nativeModifiersToWexel(nativeModifiers));
}

FunctionCallResult<void> QtNativeInterface::tap(const NativePoint &point, int nativeModifiers)
{
    const Target target = targetAt(point, NoCoordinatesForClick);
    if (!target.error.isEmpty())
        return Result::error(target.error);
    // The interface takes native bits; the adapter and Qt take the hook's.
    const Qt::KeyboardModifiers modifiers = wexelModifiersToQtModifiers(nativeModifiersToWexel(nativeModifiers));
    InteractionDelegate *interaction = interactionOf(target.object);
    if (!interaction)
        return Result::error(NoInteraction);
    return interaction->tapObject(target.object, target.relative.x, target.relative.y, int(modifiers), 0);
}

FunctionCallResult<void> QtNativeInterface::keyboardPressRelease(const QString &key, bool press)
{
    if (key.isEmpty())
        return Result::error(QStringLiteral("Single character or special key expected"));
    QObject *receiver = keyEventReceiver();
    if (!receiver)
        return Result::error(QStringLiteral("No object has keyboard focus"));
    if (key.size() == 1)
        return postStandardKey(receiver, key.at(0), press);
    return postSpecialKey(receiver, key, press);
}

FunctionCallResult<void> QtNativeInterface::postStandardKey(QObject *receiver, const QChar &character, bool press)
{
    const QEvent::Type type = press ? QEvent::KeyPress : QEvent::KeyRelease;
    const int key = uchar(character.toUpper().toLatin1());
    Qt::KeyboardModifiers modifiers = applicationKeyboardModifiers() | m_modifiers;
    if (character.category() == QChar::Letter_Uppercase)
        modifiers.setFlag(Qt::ShiftModifier, press);
    postInputEvent(receiver, new QKeyEvent(type, key, modifiers, QString(character), false, 1));
    m_modifiers = modifiers;
    return Result::success();
}

FunctionCallResult<void> QtNativeInterface::postSpecialKey(QObject *receiver, const QString &text, bool press)
{
    int key = 0;
    int state = 0;
    if (!stringToKeyAndState(text, &key, &state))
        return Result::error(QStringLiteral("Unknown or unsupported special key <%1>").arg(text));
    const QEvent::Type type = press ? QEvent::KeyPress : QEvent::KeyRelease;
    Qt::KeyboardModifiers modifiers = applicationKeyboardModifiers() | m_modifiers;
    const Qt::KeyboardModifiers own = modifierOfKey(key);
    if (own != Qt::NoModifier)
        modifiers.setFlag(Qt::KeyboardModifier(int(own)), press);
    const QString eventText = text.size() == 1 ? text : QString();
    postInputEvent(receiver, new QKeyEvent(type, key, modifiers, eventText, false, 1));
    m_modifiers = modifiers;
    return Result::success();
}

} // namespace QtWrapper
} // namespace Wexel
