#include "clicktab.h"

#include "globalfunctions.h"
#include "matchtext.h"
#include "qobjectwrapper.h"
#include "qtarguments.h"
#include "qtwutil.h"
#include "replay_widget.h"

#include <QtCore/QMap>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

namespace Wexel {
namespace QtWrapper {

namespace {

Signature clickTabSignature(const Argument &object)
{
    return Signature(object, charArg(QStringLiteral("tab"), ObjectAttribute::PointerFlag));
}

} // namespace

int tabIndexForName(QTabBar *tabBar, QString name)
{
    name.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    QMap<QString, int> occurrences;
    for (int index = 0; index < tabBar->count(); ++index) {
        if (nameMatchesItemText(name, tabBar->tabText(index), occurrences, tabBar))
            return index;
    }
    return -1;
}

SharedPtr<Object> clickTabBarTab(QTabBar *tabBar, const QString &name)
{
    const int index = tabIndexForName(tabBar, name);
    if (index < 0)
        return failWith(QStringLiteral("clickTab(): can't find tab '%1'").arg(name));
    const QPoint centre = tabBar->tabRect(index).center();
    clickImpl(tabBar, centre.x(), centre.y(), 0, Qt::LeftButton, 1);
    return succeeded();
}

SharedPtr<Object> clickTabImpl(QWidget *widget, const QString &name)
{
    if (!widget)
        return failWith(QStringLiteral("clickTab() got null or invalid object"));
    if (blockedByModal(widget, false))
        return SharedPtr<Object>();
    if (auto *tabBar = qobject_cast<QTabBar *>(widget))
        return clickTabBarTab(tabBar, name);
    if (auto *tabWidget = qobject_cast<QTabWidget *>(widget))
        return clickTabBarTab(tabWidget->tabBar(), name);
    return failWith(QStringLiteral("clickTab(): can't click tab on '") + QLatin1String(widget->metaObject()->className())
                    + QLatin1Char('\''));
}

SharedPtr<Object> clickTabByName(void **args, const Class *)
{
    QWidget *widget = findQObjectByName<QWidget>(args[0]);
    if (!widget)
        return SharedPtr<Object>();
    return clickTabImpl(getEventWidget(widget), nameArgument(args[1]));
}

SharedPtr<Object> clickTabByObject(void **args, const Class *)
{
    return clickTabImpl(static_cast<QWidget *>(args[0]), nameArgument(args[1]));
}

GlobalMethod *clickTabByNameMethod()
{
    static GlobalMethod *const method =
        new GlobalMethod(&clickTabByName, voidReturn(), QStringLiteral("clickTab"),
                         clickTabSignature(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag)), true);
    return method;
}

void registerClickTabFunctions()
{
    addGlobalMethod(clickTabByNameMethod());
    addGlobalMethod(new GlobalMethod(
        &clickTabByObject, voidReturn(), QStringLiteral("clickTab"),
        clickTabSignature(classArg("QWidget", QStringLiteral("object"), ObjectAttribute::PointerFlag)), true));
}

} // namespace QtWrapper
} // namespace Wexel
