#include "windowinteractiondelegate.h"

#include "delegatefactory.h"
#include "globalclass.h"
#include "inspector.h"

#include <functional>

namespace Wexel {

namespace {
QString typeOf(SharedPtr<Object> object)
{
    return object ? object->className() : QString();
}

using Action = std::function<FunctionCallResult<void>(SharedPtr<Object>, const ObjectList &,
                                                      WindowInteractionDelegate *)>;

SharedPtr<Object> fail(const QString &message)
{
    Inspector::self()->setError(message);
    return SharedPtr<Object>();
}

WindowInteractionDelegate *delegateFor(const SharedPtr<Object> &object)
{
    return getDelegate<WindowInteractionDelegate>(object->type());
}

SharedPtr<Object> interactWithWindow(const ObjectList &args, const QString &verb, const Action &action)
{
    const SharedPtr<Object> object = args.empty() ? SharedPtr<Object>() : args.at(0);
    if (!object || object->isNull())
        return fail(QStringLiteral("Can't %1 null object.").arg(verb));
    WindowInteractionDelegate *delegate = delegateFor(object);
    if (!delegate)
        return fail(QStringLiteral("Don't know how to %1 object of type %2").arg(verb, object->className()));
    ObjectList rest = args;
    rest.erase(rest.begin());
    const FunctionCallResult<void> result = action(object, rest, delegate);
    return result.isError() ? fail(result.errorMessage()) : Inspector::self()->voidObject();
}

// The two ints after the window, in order.
QPair<int, int> twoInts(const ObjectList &rest)
{
    const auto number = [&rest](int k) { return rest.size() > k && rest.at(k) ? rest.at(k)->toInteger() : 0; };
    return qMakePair(number(0), number(1));
}

template<FunctionCallResult<void> (WindowInteractionDelegate::*Operation)(SharedPtr<Object>)>
SharedPtr<Object> simple(const ObjectList &args, const QString &verb)
{
    return interactWithWindow(args, verb, [](SharedPtr<Object> object, const ObjectList &, WindowInteractionDelegate *d) {
        return (d->*Operation)(object);
    });
}

SharedPtr<Object> closeWindowByObject(const ObjectList &args, const Class *)
{
    return simple<&WindowInteractionDelegate::closeWindow>(args, QStringLiteral("close"));
}

SharedPtr<Object> maximizeWindowByObject(const ObjectList &args, const Class *)
{
    return simple<&WindowInteractionDelegate::maximizeWindow>(args, QStringLiteral("maximize"));
}

SharedPtr<Object> minimizeWindowByObject(const ObjectList &args, const Class *)
{
    return simple<&WindowInteractionDelegate::minimizeWindow>(args, QStringLiteral("minimize"));
}

SharedPtr<Object> moveWindowToByObject(const ObjectList &args, const Class *)
{
    return interactWithWindow(args, QStringLiteral("move"),
                              [](SharedPtr<Object> object, const ObjectList &rest, WindowInteractionDelegate *d) {
                                  const QPair<int, int> at = twoInts(rest);
                                  return d->moveWindowTo(object, at.first, at.second);
                              });
}

SharedPtr<Object> resizeWindowToByObject(const ObjectList &args, const Class *)
{
    return interactWithWindow(args, QStringLiteral("resize"),
                              [](SharedPtr<Object> object, const ObjectList &rest, WindowInteractionDelegate *d) {
                                  const QPair<int, int> size = twoInts(rest);
                                  return d->resizeWindowTo(object, size.first, size.second);
                              });
}

SharedPtr<Object> restoreWindowByObject(const ObjectList &args, const Class *)
{
    return simple<&WindowInteractionDelegate::restoreWindow>(args, QStringLiteral("restore"));
}

SharedPtr<Object> setFullscreenWindowByObject(const ObjectList &args, const Class *)
{
    return simple<&WindowInteractionDelegate::setFullscreenWindow>(args, QStringLiteral("set fullscreen"));
}

SharedPtr<Object> setForegroundWindowByObject(const ObjectList &args, const Class *)
{
    return simple<&WindowInteractionDelegate::setForegroundWindow>(args, QStringLiteral("set foreground"));
}

SharedPtr<Object> setFocusedWindowByObject(const ObjectList &args, const Class *)
{
    return simple<&WindowInteractionDelegate::setFocusedWindow>(args, QStringLiteral("set focused"));
}

SharedPtr<Object> getWindowGeometryByObject(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = args.empty() ? SharedPtr<Object>() : args.at(0);
    if (!object || object->isNull())
        return fail(QStringLiteral("Can't fetch geometry for null object."));
    WindowInteractionDelegate *delegate = delegateFor(object);
    if (!delegate)
        return fail(QStringLiteral("Don't know how to fetch geometry for object of type %2").arg(object->className()));
    const FunctionCallResult<ScreenRectangle> geometry = delegate->windowGeometry(object);
    return geometry.isError() ? fail(geometry.errorMessage()) : wrapScreenRectangle(geometry.value());
}

// Delegates come ordered by class name; the first error or window ends the
// search. A delegate without its own answer finds nothing and is passed over.
SharedPtr<Object> focusedWindowOfAny(const ObjectList &, const Class *)
{
    for (Delegate *delegate : DelegateFactory::self()->delegatesForType(Delegate::WindowInteraction)) {
        const FunctionCallResult<SharedPtr<Object>> found =
            static_cast<WindowInteractionDelegate *>(delegate)->focusedWindow();
        if (found.isError())
            return fail(found.errorMessage());
        if (found.value())
            return found.value();
    }
    return fail(QStringLiteral("No focused window found"));
}

Argument primitive(int id, const char *name = nullptr)
{
    const Class *cls = Inspector::self()->type(id);
    return name ? Argument(QString::fromLatin1(name), cls, ObjectAttribute::Value(), nullptr)
                : Argument(cls, ObjectAttribute::Value());
}

bool addedFocusedWindow = false;
}

WindowInteractionDelegate::WindowInteractionDelegate(const QString &className)
    : Delegate(className, WindowInteraction)
{
    registerWindowInteractionMethods(Inspector::self()->type(className));
}

void WindowInteractionDelegate::registerWindowInteractionMethods(const Class *cls)
{
    auto *global = const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()));
    const Argument object(QStringLiteral("object"), cls ? cls : Inspector::self()->type(Inspector::Undefined),
                          ObjectAttribute::Pointer(), nullptr);
    const Argument none = primitive(Inspector::Void);
    const Signature one(object);
    const Signature at(object, primitive(Inspector::Int, "x"), primitive(Inspector::Int, "y"));
    const Signature size(object, primitive(Inspector::Int, "w"), primitive(Inspector::Int, "h"));
    const auto add = [global](GlobalMethod::ListFunction function, const Argument &result, const char *name,
                              const Signature &signature) {
        global->addMethod(new GlobalMethod(function, result, QString::fromLatin1(name), signature));
    };
    add(&closeWindowByObject, none, "_wexel_window_close", one);
    add(&maximizeWindowByObject, none, "_wexel_window_maximize", one);
    add(&minimizeWindowByObject, none, "_wexel_window_minimize", one);
    add(&moveWindowToByObject, none, "_wexel_window_moveto", at);
    add(&resizeWindowToByObject, none, "_wexel_window_resizeto", size);
    add(&restoreWindowByObject, none, "_wexel_window_restore", one);
    add(&setFullscreenWindowByObject, none, "_wexel_window_fullscreen_set", one);
    add(&setForegroundWindowByObject, none, "_wexel_window_foreground_set", one);
    add(&setFocusedWindowByObject, none, "_wexel_window_focus_set", one);
    add(&getWindowGeometryByObject, Argument(objectModelScreenRectangleClass(), ObjectAttribute::Pointer()),
        "_wexel_window_geometry_get", one);
    if (!addedFocusedWindow) {
        addedFocusedWindow = true;
        add(&focusedWindowOfAny, none, "_wexel_window_focused", Signature());
    }
}

FunctionCallResult<void> WindowInteractionDelegate::setFullscreenWindow(SharedPtr<Object> object)
{
    return FunctionCallResult<void>::error(
        QStringLiteral("Setting fullscreen state on objects of type %1 is not supported.").arg(typeOf(object)));
}

FunctionCallResult<void> WindowInteractionDelegate::setForegroundWindow(SharedPtr<Object> object)
{
    return FunctionCallResult<void>::error(
        QStringLiteral("Setting foreground state on objects of type %1 is not supported.").arg(typeOf(object)));
}

FunctionCallResult<void> WindowInteractionDelegate::setFocusedWindow(SharedPtr<Object> object)
{
    return FunctionCallResult<void>::error(
        QStringLiteral("Focusing objects of type %1 is not supported.").arg(typeOf(object)));
}

FunctionCallResult<SharedPtr<Object>> WindowInteractionDelegate::focusedWindow()
{
    return FunctionCallResult<SharedPtr<Object>>::success(SharedPtr<Object>());
}

FunctionCallResult<ScreenRectangle> WindowInteractionDelegate::windowGeometry(SharedPtr<Object> object)
{
    return FunctionCallResult<ScreenRectangle>::error(
        QStringLiteral("Fetching window geometry for objects of type %1 is not supported.").arg(typeOf(object)));
}

} // namespace Wexel
