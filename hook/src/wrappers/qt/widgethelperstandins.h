#ifndef WEXEL_QTWRAPPER_WIDGETHELPERSTANDINS_H
#define WEXEL_QTWRAPPER_WIDGETHELPERSTANDINS_H

// Stand-ins for the widget helpers of replay (modal check, event widget,
// focus and popups before a click, a button's click area), whose own code
// comes with the widget helpers. Each does what the replay needs of it.
// Replace them by the real ones, then drop this file.

#include "functioncallresult.h"

#include <QtCore/QRect>

class QAbstractButton;
class QWidget;

namespace Wexel {
namespace QtWrapper {

// Hidden (unless allowed), disabled or blocked by a modal window.
FunctionCallResult<void> checkModalBlocked(QWidget *widget, bool hiddenAllowed);
// True, with the script error set, when checkModalBlocked fails.
bool blockedByModal(QWidget *widget, bool hiddenAllowed);
// The viewport of a scroll area, else the widget.
QWidget *getEventWidget(QWidget *widget);
void setFocusForClick(QWidget *widget);
void closePopup(QWidget *widget, int x, int y);
void disableFileDialogCompleter(QWidget *widget);
QRect buttonRect(QAbstractButton *button);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_WIDGETHELPERSTANDINS_H
