#ifndef WEXEL_QTWRAPPER_MENUSTANDINS_H
#define WEXEL_QTWRAPPER_MENUSTANDINS_H

// Stand-ins for the widget helpers, item-text matching and real-name
// matching that the menus use and that come with other parts of the Qt
// adapter. Each is the smallest form the menus need; replace them by the
// real ones, then drop this file.

#include "argument.h"
#include "functioncallresult.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

class QObject;
class QWidget;

namespace Wexel {

class ObjectName;

namespace QtWrapper {

// Hidden (unless allowed), disabled or behind another modal widget: the
// error names the widget's qualified name.
FunctionCallResult<void> checkModalBlocked(QWidget *widget, bool hiddenAllowed);
// The viewport of a scroll area, else the widget.
QWidget *getEventWidget(QWidget *widget);
// Whether a menu entry's text is named: mnemonics dropped, shortcut cut at
// the last tab, wildcards, and "_n" for the n-th entry of one text.
bool nameMatchesItemText(const QString &name, const QString &itemText, QMap<QString, int> &occurrences,
                         QObject *context);
// Whether the object has every property of the name but its occurrence;
// the names of properties it lacks are added to unmatched.
bool qObjectMatches(QObject *object, const ObjectName &name, QList<QString> &unmatched);
// A global function's argument: an object of the named class held as a
// pointer, or a UTF-8 text.
Argument pointerArg(const QString &className, const QString &name);
Argument stringArg(const QString &name);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MENUSTANDINS_H
