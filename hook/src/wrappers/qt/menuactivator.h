#ifndef WEXEL_QTWRAPPER_MENUACTIVATOR_H
#define WEXEL_QTWRAPPER_MENUACTIVATOR_H

#include "point.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>

class QMenu;
class QMenuBar;
class QWidget;

namespace Wexel {
namespace QtWrapper {

// Clicks one entry of a menu or menu bar with synthetic pointer events sent
// straight to the widget, after the real pointer jumped there.
class MenuActivatorBase
{
public:
    virtual ~MenuActivatorBase() = default;

    // False after "Menu deleted during click" was set on the inspector.
    virtual bool clickMenu();
    virtual QPoint screenPoint() const = 0;
    virtual QPoint relativePoint() const = 0;
    virtual Point<1> nativePoint() const = 0;
    virtual QWidget *widget() const = 0;
    virtual bool hasSubmenus() const;
};

class MenuActivator : public MenuActivatorBase
{
public:
    MenuActivator(QMenu *menu, int index);

    // Makes an entry outside the menu's geometry active first.
    bool clickMenu() override;
    // Shows the menu; the centre of the entry.
    QPoint screenPoint() const override;
    QPoint relativePoint() const override;
    Point<1> nativePoint() const override;
    QWidget *widget() const override;
    bool hasSubmenus() const override;

private:
    QPointer<QMenu> m_menu;
    int m_index;
};

class MenuBarActivator : public MenuActivatorBase
{
public:
    MenuBarActivator(QMenuBar *bar, int index);

    QPoint screenPoint() const override;
    // The centre of the entry, or (2, 2) when the bar has none there.
    QPoint relativePoint() const override;
    Point<1> nativePoint() const override;
    QWidget *widget() const override;

private:
    QPointer<QMenuBar> m_bar;
    int m_index;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MENUACTIVATOR_H
