#include "opencontextmenu.h"

#include "globalfunctions.h"
#include "guiobjectclass.h"
#include "guiobjectproxy.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "qtarguments.h"
#include "qtguiobject.h"
#include "qtinteractioninterface.h"

namespace Wexel {
namespace QtWrapper {

namespace {

// The proxy's button code for the context menu.
constexpr int ContextMenuButton = 3;

const Class *guiObjectClass()
{
    // Kept once it exists: it is made while the adapter starts.
    static const Class *cls = nullptr;
    if (!cls)
        cls = Inspector::self()->type(QString::fromLatin1(QtGUIObjectClassName));
    return cls;
}

SharedPtr<Object> openOnGUIObject(SharedPtr<Object> object, int x, int y, int modifier)
{
    const GUIObjectPtr gui = GUIObjectClass::unwrapGUIObject(object);
    if (auto *qt = iface_cast<QtInteractionInterface>(gui)) {
        if (!qt->openContextMenu(x, y, modifier))
            return failWith(QStringLiteral("QtInteractionInterface.openContextMenu failed"));
        return succeeded();
    }
    if (!GUIObjectProxy(gui).click(x, y, modifier, ContextMenuButton))
        return failWith(QStringLiteral("GUIObjectProxy.click failed"));
    return succeeded();
}

Signature contextMenuSignature(const Argument &object)
{
    return Signature(object, intArg(QStringLiteral("x")), intArg(QStringLiteral("y")), modifierArg());
}

int intAt(const ObjectList &args, int index)
{
    return index < args.size() && args[index] ? args[index]->toInteger() : 0;
}

} // namespace

SharedPtr<Object> openContextMenu(SharedPtr<Object> object, int x, int y, int modifier)
{
    if (!object || object->isNull())
        return failWith(QStringLiteral("Can't open context menu on null object of type ") + classNameOf(object));
    const Class *gui = guiObjectClass();
    if (gui && object->isA(gui))
        return openOnGUIObject(object, x, y, modifier);
    InteractionDelegate *delegate = interactionDelegateOf(object);
    if (!delegate)
        return failWith(QStringLiteral("Don't know how to click on an object of type ") + object->className());
    return resultOf(delegate->openContextMenu(object, x, y, modifier));
}

SharedPtr<Object> openContextMenuByName(void **args, const Class *)
{
    const SharedPtr<Object> object = findObjectByName(args[0]);
    if (!object)
        return SharedPtr<Object>();
    return openContextMenu(object, *static_cast<int *>(args[1]), *static_cast<int *>(args[2]),
                           *static_cast<int *>(args[3]));
}

SharedPtr<Object> openContextMenuByObject(const ObjectList &args, const Class *)
{
    return openContextMenu(args.empty() ? SharedPtr<Object>() : args[0], intAt(args, 1), intAt(args, 2),
                           intAt(args, 3));
}

GlobalMethod *openContextMenuByNameMethod()
{
    static GlobalMethod *const method =
        new GlobalMethod(&openContextMenuByName, voidReturn(), QStringLiteral("openContextMenu"),
                         contextMenuSignature(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag)), true);
    return method;
}

GlobalMethod *createOpenContextMenuByObjectMethod(const QString &className)
{
    return new GlobalMethod(
        &openContextMenuByObject, voidReturn(), QStringLiteral("openContextMenu"),
        contextMenuSignature(pointerArg(Inspector::self()->type(className), QStringLiteral("object"))));
}

} // namespace QtWrapper
} // namespace Wexel
