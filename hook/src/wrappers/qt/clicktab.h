#ifndef WEXEL_QTWRAPPER_CLICKTAB_H
#define WEXEL_QTWRAPPER_CLICKTAB_H

// clickTab: clicks the first tab of a tab bar or tab widget whose text
// matches a name, at the tab's centre.

#include "globalclass.h"

class QTabBar;
class QWidget;

namespace Wexel {
namespace QtWrapper {

// A doubled backslash in the name stands for one; -1 when no tab matches.
int tabIndexForName(QTabBar *tabBar, QString name);
SharedPtr<Object> clickTabBarTab(QTabBar *tabBar, const QString &name);
SharedPtr<Object> clickTabImpl(QWidget *widget, const QString &name);

SharedPtr<Object> clickTabByName(void **args, const Class *);
SharedPtr<Object> clickTabByObject(void **args, const Class *);

GlobalMethod *clickTabByNameMethod();
// Both forms, on the global class.
void registerClickTabFunctions();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_CLICKTAB_H
