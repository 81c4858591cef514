#include "activateitem.h"

#include "globalclass.h"
#include "globalfunctions.h"
#include "inspector.h"
#include "itemlookup.h"
#include "menuactivatorqueue.h"
#include "menuitem.h"
#include "qobjectwrapper.h"
#include "qtarguments.h"
#include "qtwutil.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
const GlobalMethod *s_activateItemMethod = nullptr;

QString fromUtf8(void *text)
{
    return QString::fromUtf8(static_cast<const char *>(text));
}

const Class *actionClass()
{
    static const Class *cls = Inspector::self()->type(QStringLiteral("QAction"));
    return cls;
}

QString nullOrInvalid()
{
    return QStringLiteral("activateItem() got null or invalid object");
}
}

SharedPtr<Object> activateItemImpl(QWidget *widget, const QString &item)
{
    const ItemResult result = activateOrCheckItem(widget, item, false);
    if (result.isError())
        return failWith(result.errorMessage());
    return Inspector::self()->voidObject();
}

SharedPtr<Object> activateItemByName(void **args, const Class *)
{
    const QString name = fromUtf8(args[0]);
    SharedPtr<Object> object = Inspector::self()->findObject(name);
    if (!object)
        return SharedPtr<Object>();
    if (const Class *action = actionClass(); action && object->isA(action)) {
        QMenu *submenu = QMenu::menuInAction(static_cast<QAction *>(static_cast<QObject *>(object->data())));
        if (!submenu)
            return SharedPtr<Object>();
        object = wrapAndRegisterQObject(submenu);
    }
    QWidget *widget = unwrapQObject<QWidget>(object);
    if (!widget)
        return failWith(QStringLiteral("invalid type (%1) for object name '%2'").arg(object->className(), name));
    return activateItemImpl(getEventWidget(widget), fromUtf8(args[1]));
}

SharedPtr<Object> activateItemByObject(void **args, const Class *)
{
    return activateItemImpl(static_cast<QWidget *>(args[0]), fromUtf8(args[1]));
}

SharedPtr<Object> activateItemByAction(const ObjectList &args, const Class *)
{
    SharedPtr<Object> object = args.empty() ? SharedPtr<Object>() : *args.begin();
    auto *action = object && !object->isNull() ? static_cast<QAction *>(static_cast<QObject *>(object->data()))
                                               : nullptr;
    if (!action)
        return failWith(nullOrInvalid());
    if (!action->isEnabled())
        return failWith(QStringLiteral("Cannot activate disabled menu item ") + action->text());
    QWidget *widget = menuItemWidget(object);
    if (!object->userData()) {
        // Reached some other way: the lookup by its name makes it an item.
        object = Inspector::self()->findObject(object->qualifiedName());
        widget = menuItemWidget(object);
    }
    // The action must be known as an entry of a live menu or menu bar.
    const int index = widget ? int(widget->actions().indexOf(action)) : -1;
    if (index < 0)
        return failWith(nullOrInvalid());
    queueActivateMenu(ActivateStruct{widget, index});
    return Inspector::self()->voidObject();
}

void registerActivateItemFunctions()
{
    auto *global = const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()));
    const QString name = QStringLiteral("activateItem");
    const Argument item = charArg(QStringLiteral("item"), ObjectAttribute::PointerFlag);
    global->addMethod(new GlobalMethod(&activateItemByName, voidArg(), name,
                                       Signature(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag), item), true));
    global->addMethod(new GlobalMethod(&activateItemByObject, voidArg(), name,
                                       Signature(classArg("QWidget", QStringLiteral("object"), ObjectAttribute::PointerFlag), item),
                                       true));
    auto *byAction = new GlobalMethod(&activateItemByAction, voidArg(), name,
                                      Signature(classArg("QAction", QStringLiteral("object"), ObjectAttribute::PointerFlag)));
    global->addMethod(byAction);
    s_activateItemMethod = byAction;
}

const GlobalMethod *activateItemByNameMethod()
{
    return s_activateItemMethod;
}

} // namespace QtWrapper
} // namespace Wexel
