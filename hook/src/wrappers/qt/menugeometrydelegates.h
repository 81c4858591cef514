#ifndef WEXEL_QTWRAPPER_MENUGEOMETRYDELEGATES_H
#define WEXEL_QTWRAPPER_MENUGEOMETRYDELEGATES_H

#include "geometrydelegate.h"
#include "interactiondelegate.h"
#include "qwidgetgeometrydelegate.h"

#include <QtCore/QRect>

class QAction;
class QWidget;

namespace Wexel {
namespace QtWrapper {

// The action's rectangle in the menu or menu bar, in that widget's own
// coordinates; null for another widget, empty for an entry not shown.
QRect menuItemRect(QAction *action, QWidget *widget);

// The entry under a point of the bar; edges count.
class MenuBarGeometryDelegate : public QWidgetGeometryDelegate
{
public:
    MenuBarGeometryDelegate();
    SharedPtr<Object> childAt(SharedPtr<Object> object, int x, int y) override;
};

class MenuGeometryDelegate : public QWidgetGeometryDelegate
{
public:
    MenuGeometryDelegate();
    SharedPtr<Object> childAt(SharedPtr<Object> object, int x, int y) override;
};

// An item is measured in the widget its record names, and only while that
// widget is shown.
class MenuItemGeometryDelegate : public GeometryDelegate
{
public:
    explicit MenuItemGeometryDelegate(const QString &className);

    Rect<> globalBounds(SharedPtr<Object> object) override;
    Rect<> nativeGlobalBounds(SharedPtr<Object> object) override;
    Point<> relativeToNative(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> childAt(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> focusProxy(SharedPtr<Object> object) override;
};

// An item is clicked in the widget its record names, shown or not; the
// path to it must already be open.
class MenuItemInteractionDelegate : public InteractionDelegate
{
public:
    explicit MenuItemInteractionDelegate(const QString &className);

    bool click(SharedPtr<Object> object) override;
    bool click(SharedPtr<Object> object, int x, int y, int button, int modifiers) override;
    bool openContextMenu(SharedPtr<Object> object, int x, int y, int modifiers) override;
    FunctionCallResult<void> ensureReady(SharedPtr<Object> object) override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MENUGEOMETRYDELEGATES_H
