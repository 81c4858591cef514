#include "clickitem.h"

#include "globalfunctions.h"
#include "guiobjectclass.h"
#include "inspector.h"
#include "itemlookup.h"
#include "qtarguments.h"
#include "qtguiobject.h"
#include "qtinteractioninterface.h"
#include "qtwutil.h"

#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
int intAt(void **args, int index)
{
    return *static_cast<int *>(args[index]);
}

QString textAt(void **args, int index)
{
    return QString::fromUtf8(static_cast<const char *>(args[index]));
}

SharedPtr<Object> clickGUIObjectItem(GUIObject *object, const QString &item, int x, int y, int modifier, int button)
{
    auto *interaction = iface_cast<QtInteractionInterface>(object);
    if (!interaction)
        return failWith(QStringLiteral("Could not find QtInteractionInterface"));
    // A refusal keeps whatever error was set before.
    return interaction->clickItem(item, x, y, modifier, button) ? succeeded() : SharedPtr<Object>();
}

const Class *guiObjectClass()
{
    static const Class *cls = Inspector::self()->type(QString::fromLatin1(QtGUIObjectClassName));
    return cls;
}

// The named object's event widget; null once an error is set. clickItem
// also takes extension objects, which go to *guiObject.
QWidget *namedWidget(void *utf8Name, GUIObjectPtr *guiObject = nullptr)
{
    const SharedPtr<Object> object = findObjectByName(utf8Name);
    if (!object)
        return nullptr;
    if (guiObject && guiObjectClass() && object->isA(guiObjectClass())) {
        *guiObject = GUIObjectClass::unwrapGUIObject(object);
        return nullptr;
    }
    QWidget *widget = unwrapQObject<QWidget>(object);
    if (!widget) {
        failWith(invalidTypeText(object, nameArgument(utf8Name)));
        return nullptr;
    }
    return getEventWidget(widget);
}

GlobalMethod *byName(GlobalMethod::RawFunction function, const char *name, bool withButton)
{
    const Argument object = charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag);
    const Argument item = charArg(QStringLiteral("item"), ObjectAttribute::PointerFlag);
    const Argument x = intArg(QStringLiteral("x"));
    const Argument y = intArg(QStringLiteral("y"));
    const Signature signature = withButton ? Signature(object, item, x, y, modifierArg(), buttonArg())
                                           : Signature(object, item, x, y, modifierArg());
    return new GlobalMethod(function, voidReturn(), QLatin1String(name), signature, true);
}

Signature objectSignature(const char *className, bool withButton)
{
    const Argument object = classArg(className, QStringLiteral("object"), ObjectAttribute::PointerFlag);
    const Argument item = charArg(QStringLiteral("item"), ObjectAttribute::PointerFlag);
    const Argument x = intArg(QStringLiteral("x"));
    const Argument y = intArg(QStringLiteral("y"));
    return withButton ? Signature(object, item, x, y, modifierArg(), buttonArg())
                      : Signature(object, item, x, y, modifierArg());
}
}

SharedPtr<Object> clickItemImpl(QWidget *widget, const QString &item, int x, int y, int modifier, int button,
                                bool doubleClick, bool contextMenu)
{
    const ItemResult result = clickOrCheckItem(widget, item, x, y, modifier, button, doubleClick, contextMenu, false);
    if (result.isError())
        return failWith(result.errorMessage());
    return succeeded();
}

SharedPtr<Object> clickItemByName(void **args, const Class *)
{
    GUIObjectPtr guiObject;
    QWidget *widget = namedWidget(args[0], &guiObject);
    if (guiObject)
        return clickGUIObjectItem(guiObject.object(), textAt(args, 1), intAt(args, 2), intAt(args, 3),
                                  intAt(args, 4), intAt(args, 5));
    if (!widget)
        return SharedPtr<Object>();
    return clickItemImpl(widget, textAt(args, 1), intAt(args, 2), intAt(args, 3), intAt(args, 4), intAt(args, 5),
                         false, false);
}

SharedPtr<Object> clickItemByObject(const ObjectList &args, const Class *)
{
    QWidget *widget = args.empty() ? nullptr : unwrapQObject<QWidget>(args.at(0));
    if (!widget)
        return failWith(QStringLiteral("Tried to click invalid QWidget"));
    auto intOf = [&args](int index) { return index < args.size() && args.at(index) ? args.at(index)->toInteger() : 0; };
    const QString item = args.size() > 1 && args.at(1) ? args.at(1)->toString() : QString();
    return clickItemImpl(widget, item, intOf(2), intOf(3), intOf(4), intOf(5), false, false);
}

SharedPtr<Object> clickItemByGUIObject(void **args, const Class *)
{
    return clickGUIObjectItem(static_cast<GUIObject *>(args[0]), textAt(args, 1), intAt(args, 2), intAt(args, 3),
                              intAt(args, 4), intAt(args, 5));
}

SharedPtr<Object> doubleClickItemByName(void **args, const Class *)
{
    QWidget *widget = namedWidget(args[0]);
    if (!widget)
        return SharedPtr<Object>();
    return clickItemImpl(widget, textAt(args, 1), intAt(args, 2), intAt(args, 3), intAt(args, 4), intAt(args, 5),
                         true, false);
}

SharedPtr<Object> doubleClickItemByObject(void **args, const Class *)
{
    auto *widget = static_cast<QWidget *>(args[0]);
    if (!widget)
        return failWith(QStringLiteral("Tried to double click invalid QWidget"));
    return clickItemImpl(widget, textAt(args, 1), intAt(args, 2), intAt(args, 3), intAt(args, 4), intAt(args, 5),
                         true, false);
}

SharedPtr<Object> openItemContextMenuByName(void **args, const Class *)
{
    QWidget *widget = namedWidget(args[0]);
    if (!widget || blockedByModal(widget, false))
        return SharedPtr<Object>();
    return clickItemImpl(widget, textAt(args, 1), intAt(args, 2), intAt(args, 3), intAt(args, 4), Qt::RightButton,
                         false, true);
}

SharedPtr<Object> openItemContextMenuByObject(void **args, const Class *)
{
    auto *widget = static_cast<QWidget *>(args[0]);
    if (!widget)
        return failWith(QStringLiteral("Can't open context menu on null object"));
    if (blockedByModal(widget, false))
        return SharedPtr<Object>();
    return clickItemImpl(widget, textAt(args, 1), intAt(args, 2), intAt(args, 3), intAt(args, 4), Qt::RightButton,
                         false, true);
}

GlobalMethod *clickItemByNameMethod()
{
    static GlobalMethod *const s_clickItemByNameMethod = byName(&clickItemByName, "clickItem", true);
    return s_clickItemByNameMethod;
}

GlobalMethod *doubleClickItemByNameMethod()
{
    static GlobalMethod *const s_doubleClickItemByNameMethod = byName(&doubleClickItemByName, "doubleClickItem", true);
    return s_doubleClickItemByNameMethod;
}

GlobalMethod *openItemContextMenuByNameMethod()
{
    static GlobalMethod *const s_openItemContextMenuByNameMethod =
        byName(&openItemContextMenuByName, "openItemContextMenu", false);
    return s_openItemContextMenuByNameMethod;
}

void registerClickItemFunctions()
{
    addGlobalMethod(clickItemByNameMethod());
    addGlobalMethod(new GlobalMethod(&clickItemByObject, voidReturn(), QStringLiteral("clickItem"),
                                     objectSignature("QWidget", true)));
    addGlobalMethod(new GlobalMethod(&clickItemByGUIObject, voidReturn(), QStringLiteral("clickItem"),
                                     objectSignature(QtGUIObjectClassName, true), true));
    addGlobalMethod(doubleClickItemByNameMethod());
    addGlobalMethod(new GlobalMethod(&doubleClickItemByObject, voidReturn(), QStringLiteral("doubleClickItem"),
                                     objectSignature("QWidget", true), true));
    addGlobalMethod(openItemContextMenuByNameMethod());
    addGlobalMethod(new GlobalMethod(&openItemContextMenuByObject, voidReturn(), QStringLiteral("openItemContextMenu"),
                                     objectSignature("QWidget", false), true));
}

} // namespace QtWrapper
} // namespace Wexel
