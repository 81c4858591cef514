#include "globalfunctions.h"

#include "class.h"
#include "delegatefactory.h"
#include "enum.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "qtarguments.h"

#include <atomic>

namespace Wexel {

void deprecateGrabWidget(GlobalMethod *method)
{
    method->deprecate(QStringLiteral("grabWidget() is deprecated. Please use object.grabScreenshot() instead."));
}

namespace QtWrapper {

namespace {
// Kept once found: an enumerator asked for before its class is registered
// is looked up again next time.
const Enum *enumOf(std::atomic<const Enum *> &kept, const char *className, const char *enumName)
{
    if (const Enum *e = kept.load())
        return e;
    const Class *cls = Inspector::self()->type(QLatin1String(className));
    const Enum *e = cls ? cls->enumerator(QLatin1String(enumName)) : nullptr;
    if (e)
        kept.store(e);
    return e;
}
}

Argument pointerArg(const Class *cls, const QString &name)
{
    return Argument(name, cls, ObjectAttribute::Pointer(), nullptr);
}

Argument valueArg(const QString &className, const QString &name)
{
    return Argument(name, Inspector::self()->type(className), ObjectAttribute::Value(), nullptr);
}

Argument enumArg(const Enum *e, const QString &name)
{
    static const Class *const intClass = Inspector::self()->type(Inspector::Int);
    return Argument(name, intClass, ObjectAttribute::Value(), e);
}

Argument modifierArg()
{
    static std::atomic<const Enum *> kept{nullptr};
    return enumArg(enumOf(kept, "Qt", "KeyboardModifier"), QStringLiteral("modifier"));
}

Argument buttonArg()
{
    static std::atomic<const Enum *> kept{nullptr};
    return enumArg(enumOf(kept, "Qt", "MouseButton"), QStringLiteral("button"));
}

Argument actionArg()
{
    static std::atomic<const Enum *> kept{nullptr};
    return enumArg(enumOf(kept, "Qt", "DropAction"), QStringLiteral("action"));
}

Argument windowStateArg()
{
    static std::atomic<const Enum *> kept{nullptr};
    return enumArg(enumOf(kept, "WindowState", "WindowStateValue"), QStringLiteral("state"));
}

Argument voidReturn()
{
    return voidArg();
}

void addGlobalMethod(GlobalMethod *method)
{
    const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()))->addMethod(method);
}

SharedPtr<Object> failWith(const QString &text)
{
    Inspector::self()->setError(text);
    return SharedPtr<Object>();
}

SharedPtr<Object> succeeded()
{
    return Inspector::self()->voidObject();
}

SharedPtr<Object> resultOf(const FunctionCallResult<void> &result)
{
    return result.isError() ? failWith(result.errorMessage()) : succeeded();
}

SharedPtr<Object> resultOf(bool done)
{
    return done ? succeeded() : SharedPtr<Object>();
}

QString nameArgument(void *utf8Name)
{
    return QString::fromUtf8(static_cast<const char *>(utf8Name));
}

SharedPtr<Object> findObjectByName(void *utf8Name)
{
    return Inspector::self()->findObject(nameArgument(utf8Name));
}

InteractionDelegate *interactionDelegateOf(SharedPtr<Object> object)
{
    return object && object->type() ? getDelegate<InteractionDelegate>(object->type()) : nullptr;
}

QString classNameOf(SharedPtr<Object> object)
{
    return object ? object->className() : QString();
}

QString invalidTypeText(SharedPtr<Object> object, const QString &name)
{
    return QStringLiteral("invalid type (%1) for object name '%2'").arg(classNameOf(object), name);
}

} // namespace QtWrapper
} // namespace Wexel
