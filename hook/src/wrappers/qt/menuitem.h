#ifndef WEXEL_QTWRAPPER_MENUITEM_H
#define WEXEL_QTWRAPPER_MENUITEM_H

#include "object.h"
#include "userdata.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QAction;
class QMenu;
class QMenuBar;

namespace Wexel {
namespace QtWrapper {

// The menu or menu bar through which a script reached an action: there the
// item is measured and clicked. Names no widget once that one is gone.
class MenuBarItemData : public UserData
{
public:
    explicit MenuBarItemData(QWidget *widget) : m_widget(widget) {}
    UserData *copy() const override { return new MenuBarItemData(m_widget.data()); }

    QWidget *widget() const { return m_widget.data(); }

private:
    QPointer<QWidget> m_widget;
};

// The action's one script object, its record now naming the widget.
SharedPtr<Object> wrapMenuItem(QAction *action, QWidget *widget);
// The qualified name of the object's script object, for messages.
QString qualifiedNameOf(QObject *object);
// The widget the item's record names; null without record or once gone.
QWidget *menuItemWidget(SharedPtr<Object> item);
// The menu that shows the action, else the menu bar; with onlyActive only
// one that has it highlighted.
QWidget *parentForAction(QAction *action, bool onlyActive);
// The position of the highlighted entry, or -1; without allowSubmenu also
// -1 while that entry opens a submenu.
int activeMenuItemIndex(const QMenu *menu, bool allowSubmenu);
int activeMenuItemIndex(const QMenuBar *bar);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MENUITEM_H
