#include "menuitem.h"

#include "qobjectwrapper.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace Wexel {
namespace QtWrapper {

SharedPtr<Object> wrapMenuItem(QAction *action, QWidget *widget)
{
    SharedPtr<Object> item = wrapAndRegisterQObject(action);
    if (!item)
        return item;
    UserData *old = item->userData();
    item->setUserData(new MenuBarItemData(widget));
    delete old;
    return item;
}

QString qualifiedNameOf(QObject *object)
{
    const SharedPtr<Object> wrapped = wrapQObject(object);
    return wrapped ? wrapped->qualifiedName() : QString();
}

QWidget *menuItemWidget(SharedPtr<Object> item)
{
    const auto *record = item ? dynamic_cast<const MenuBarItemData *>(item->userData()) : nullptr;
    return record ? record->widget() : nullptr;
}

QWidget *parentForAction(QAction *action, bool onlyActive)
{
    if (!action)
        return nullptr;
    const QList<QObject *> shown = action->associatedObjects();
    for (QObject *object : shown) {
        if (auto *menu = qobject_cast<QMenu *>(object); menu && (!onlyActive || menu->activeAction() == action))
            return menu;
    }
    for (QObject *object : shown) {
        if (auto *bar = qobject_cast<QMenuBar *>(object); bar && (!onlyActive || bar->activeAction() == action))
            return bar;
    }
    return nullptr;
}

int activeMenuItemIndex(const QMenu *menu, bool allowSubmenu)
{
    if (!menu)
        return -1;
    QAction *active = menu->activeAction();
    const int index = active ? int(menu->actions().indexOf(active)) : -1;
    if (index != -1 && !allowSubmenu && QMenu::menuInAction(active))
        return -1;
    return index;
}

int activeMenuItemIndex(const QMenuBar *bar)
{
    if (!bar)
        return -1;
    QAction *active = bar->activeAction();
    return active ? int(bar->actions().indexOf(active)) : -1;
}

} // namespace QtWrapper
} // namespace Wexel
