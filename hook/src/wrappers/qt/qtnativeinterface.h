#ifndef WEXEL_QTWRAPPER_QTNATIVEINTERFACE_H
#define WEXEL_QTWRAPPER_QTNATIVEINTERFACE_H

#include "nullnativeinterface.h"
#include "object.h"

#include <QtCore/Qt>

class QObject;

namespace Wexel {
namespace QtWrapper {

class Application;

// Input for platforms the hook cannot inject into: pointer input goes to
// the object under the point through its interaction delegate, keys are
// posted to the focus object as Qt events. Everything else is refused with
// the reason, and copies for other threads refuse everything.
class QtNativeInterface : public NullNativeInterface
{
public:
    QtNativeInterface(const QString &reason, Application *application);

    using NullNativeInterface::pointerButton;
    FunctionCallResult<void> pointerButton(MouseButton::Value button, bool press, const NativePoint &point,
                                           int clickCount) override;
    FunctionCallResult<void> pointerMove(const NativePoint &point) override;
    FunctionCallResult<void> pointerPress(MouseButton::Value button, bool press, const NativePoint &point,
                                          int nativeModifiers, int clickCount) override;
    using NullNativeInterface::pointerClick;
    FunctionCallResult<void> pointerClick(MouseButton::Value button, const NativePoint &point, int nativeModifiers,
                                          int clickCount) override;
    FunctionCallResult<void> doubleClick(MouseButton::Value button, const NativePoint &point,
                                         int nativeModifiers) override;
    FunctionCallResult<void> keyboardPressRelease(const QString &key, bool press) override;
    FunctionCallResult<void> tap(const NativePoint &point, int nativeModifiers) override;

    static Qt::MouseButton wexelButtonToQtButton(int button);
    static Qt::KeyboardModifiers wexelModifiersToQtModifiers(int modifiers);
    // A plain QWindow under the point, else the widget there; null for none.
    static SharedPtr<Object> objectAt(const NativePoint &point);
    // The open popup, else the focus object.
    static QObject *keyEventReceiver();
    static Qt::KeyboardModifiers applicationKeyboardModifiers();

    FunctionCallResult<void> postStandardKey(QObject *receiver, const QChar &character, bool press);
    FunctionCallResult<void> postSpecialKey(QObject *receiver, const QString &text, bool press);

    // What the keys have pressed so far.
    Qt::KeyboardModifiers synthesizedModifiers() const { return m_modifiers; }

private:
    Application *m_application;
    Qt::KeyboardModifiers m_modifiers;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTNATIVEINTERFACE_H
