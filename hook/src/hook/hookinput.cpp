// The runner's direct input, object bounds and process queries.
#include "hook.h"
#include "hook_p.h"

#include "autprocess.h"
#include "class.h"
#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "inspector.h"
#include "nativeinterface.h"
#include "nativemodifiers.h"
#include "screenpointclass.h"
#include "screenrectangleclass.h"

namespace Wexel {

namespace {

// The mouse-press flags: what the runner gave besides the required values.
enum MouseFlag { HasObject = 1, HasModifiers = 2, HasButton = 4, HasPosition = 8 };

bool refuse(const QString &text)
{
    Inspector::self()->setError(text);
    return false;
}

bool failed(const FunctionCallResult<void> &result)
{
    return result.isError() && !refuse(result.errorMessage());
}

} // namespace

QVariant Hook::autInfo(const ArgumentList &arguments)
{
    const QString key = arguments.isEmpty() ? QString() : arguments.first().toString();
    if (key == QLatin1String("environmentVariable")) {
        if (arguments.size() < 2 || !m_process)
            return QString(QLatin1String(""));
        return m_process->environmentVariable(arguments.at(1).toString());
    }
    if (key == QLatin1String("arguments"))
        return m_process ? m_process->arguments() : QStringList();
    if (key == QLatin1String("startTime"))
        return m_process ? QVariant(m_process->startTime()) : QVariant(quint64(0));
    hookLogLine(QStringLiteral("Hook::autInfo: Unknown autInfo type ") + key);
    return QVariant();
}

bool Hook::keyPress(const QString &key, bool press) const
{
    if (key.isEmpty())
        return refuse(QStringLiteral("Empty key press requested"));
    QString name;
    if (key.size() == 1)
        name = key;
    else if (key.startsWith(QLatin1Char('<')) && key.endsWith(QLatin1Char('>')))
        name = key.mid(1, key.size() - 2);
    else
        return refuse(QStringLiteral("Single character or special key between angular brackets expected"));
    NativeInterface *native = nativeInterface();
    if (!native)
        return refuse(QStringLiteral("Platform plugin not set"));
    return !failed(native->keyboardPressRelease(name, press));
}

bool Hook::mousePress(SharedPtr<Object> object, int flags, int x, int y, int button, int modifiers,
                      bool pressNotMove, bool pressed) const
{
    // Only one named button may become a button value.
    if ((flags & HasButton) && MouseButton::valueAsString(button).isNull())
        return refuse(QStringLiteral("Invalid button %1").arg(button));
    const MouseButton::Value pressedButton =
        MouseButton::Value((flags & HasButton) ? button : int(MouseButton::PrimaryButton));
    const int hookModifiers = (flags & HasModifiers) ? modifiers : 0;

    if (flags & HasObject) {
        const Class *rectangleClass = objectModelScreenRectangleClass();
        const Class *pointClass = screenPointClass();
        if (object && rectangleClass && object->isA(rectangleClass) && !object->isNull()) {
            const ScreenRectangle area = unwrapScreenRectangle(object);
            if (!area.isValid())
                return refuse(QStringLiteral("Invalid screen rectangle"));
            if (flags & HasPosition) {
                x += area.x;
                y += area.y;
            } else {
                x = area.x + area.width / 2;
                y = area.y + area.height / 2;
            }
            flags |= HasPosition;
        } else if (object && pointClass && object->isA(pointClass) && !object->isNull()) {
            const ScreenPoint point = unwrapScreenPoint(object);
            if (flags & HasPosition) {
                x += point.x;
                y += point.y;
            } else {
                x = point.x;
                y = point.y;
            }
            flags |= HasPosition;
        } else {
            // A null handle is claimed by no wrapper.
            Wrapper *wrapper = object ? wrapperForObject(d_func()->wrappers, object) : nullptr;
            if (!wrapper)
                return refuse(QStringLiteral("No wrapper claimed the object ownership"));
            const Point<2> point = (flags & HasPosition) ? Point<2>(x, y, -1) : Point<2>();
            if (pressNotMove)
                return !failed(wrapper->pointerPress(object, point, pressedButton, hookModifiers, pressed, 1));
            const FunctionCallResult<Point<1>> moved = wrapper->pointerMove(object, point);
            return !(moved.isError() && !refuse(moved.errorMessage()));
        }
    }

    if (!pressNotMove && !(flags & (HasObject | HasPosition)))
        return refuse(QStringLiteral("Overload not found"));
    const FunctionCallResult<int> nativeModifiers = wexelModifiersToNative(hookModifiers);
    if (nativeModifiers.isError())
        return refuse(nativeModifiers.errorMessage());
    NativeInterface *native = nativeInterface();
    if (!native)
        return refuse(QStringLiteral("Platform plugin not set"));
    const NativePoint position = (flags & HasPosition) ? NativePoint(x, y, -1) : NativePoint();
    if (pressNotMove)
        return !failed(native->pointerPress(pressedButton, pressed, position, nativeModifiers.value(), 1));
    return !failed(native->pointerMove(position));
}

SharedPtr<Object> Hook::objectGlobalBounds(SharedPtr<Object> object)
{
    if (!object) {
        refuse(QStringLiteral("Cannot fetch geometry for invalid object."));
        return SharedPtr<Object>();
    }
    auto *geometry = getDelegate<GeometryDelegate>(object->type());
    if (!geometry) {
        refuse(QStringLiteral("Cannot fetch geometry for object of type %1.").arg(object->className()));
        return SharedPtr<Object>();
    }
    const Rect<> bounds = geometry->globalBounds(object);
    return wrapScreenRectangle(ScreenRectangle(bounds.x, bounds.y, bounds.width, bounds.height));
}

} // namespace Wexel
