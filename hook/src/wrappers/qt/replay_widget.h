#ifndef WEXEL_QTWRAPPER_REPLAY_WIDGET_H
#define WEXEL_QTWRAPPER_REPLAY_WIDGET_H

// Clicks, drags and context menus on widgets: the pointer goes to the
// target first, then native input steps (UseNativeMouseEvents) or posted
// Qt mouse events do the rest; drags and context menus are always posted.
// Points are in the widget's own coordinates, modifiers Qt's bits, the
// button one Qt button. False means the script error is set, except for a
// point that maps to no screen position.

class QAbstractButton;
class QWidget;

namespace Wexel {
namespace QtWrapper {

bool clickImpl(QWidget *widget, int x, int y, int modifiers, int button, int clickCount);
bool clickButton(QAbstractButton *button);
bool dragItemImpl(QWidget *widget, int x, int y, int dx, int dy, int modifiers, int button, int steps);
bool openContextMenuImpl(QWidget *widget, int x, int y, int modifiers);

// Native button numbering of a Qt button: left 1, right 4, middle 2; 0
// for any other.
int nativeButtonOf(int qtButton);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_REPLAY_WIDGET_H
