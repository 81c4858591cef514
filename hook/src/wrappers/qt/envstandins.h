#ifndef WEXEL_ENVSTANDINS_H
#define WEXEL_ENVSTANDINS_H

// Stand-ins for the widget clicks the environment hands on, whose own code
// comes with the Qt interaction delegates. Replace them by the real ones,
// then drop this file.

class QWidget;

namespace Wexel {
namespace QtWrapper {

// Presses and releases the button at the widget-relative point; a click
// count of 2 adds the double click. False for a null widget.
bool clickImpl(QWidget *widget, int x, int y, int modifiers, int button, int clickCount);
// Sends a context-menu event at the point. False for a null widget.
bool openContextMenuImpl(QWidget *widget, int x, int y, int modifiers);
// Presses at the point, moves by (dx, dy) and releases there, on the event
// widget (a scroll area's viewport). False for a null widget.
bool dragItemImpl(QWidget *widget, int x, int y, int dx, int dy, int modifiers, int button, int last);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_ENVSTANDINS_H
