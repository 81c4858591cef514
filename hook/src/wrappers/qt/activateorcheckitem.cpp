// Menu and menu-bar entries by their text, the built-in lookup's menu half.
#include "itemlookup.h"

#include "matchtext.h"
#include "menuactivatorqueue.h"
#include "menuitem.h"
#include "qobjectwrapper.h"
#include "qtwutil.h"

#include <QtCore/QMap>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace Wexel {
namespace QtWrapper {

namespace {
// The position of the first entry the text names, or -1.
int itemIndex(QWidget *widget, const QString &text)
{
    QMap<QString, int> occurrences;
    const QList<QAction *> actions = widget->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (nameMatchesItemText(text, actions.at(i)->text(), occurrences, widget))
            return i;
    }
    return -1;
}
}

ItemResult ItemLookup::activateOrCheckItem(QWidget *widget, const QString &item, bool checkOnly)
{
    if (!widget)
        return ItemResult::error(QStringLiteral("activateItem() got null or invalid object"));
    if (!checkOnly) {
        const FunctionCallResult<void> ready = checkModalBlocked(widget, true);
        if (ready.isError())
            return ItemResult::error(ready.errorMessage());
    }
    if (!qobject_cast<QMenu *>(widget) && !qobject_cast<QMenuBar *>(widget))
        return ItemResult::error(QStringLiteral("activateItem(): can't activate item on '%1'")
                                     .arg(QString::fromLatin1(widget->metaObject()->className())));
    if (!widget->isEnabled())
        return ItemResult::error(QStringLiteral("Menu '%1' is disabled").arg(qualifiedNameOf(widget)));
    QString text = item;
    text.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    text.replace(QStringLiteral("\\_"), QStringLiteral("_"));
    const int index = itemIndex(widget, text);
    if (index < 0)
        return ItemResult::error(
            QStringLiteral("No item '%1' in menu '%2'").arg(text, qualifiedNameOf(widget)));
    QAction *action = widget->actions().at(index);
    const SharedPtr<Object> found = wrapMenuItem(action, widget);
    if (!action->isEnabled())
        return ItemResult::error(QStringLiteral("Cannot activate disabled menu item ") + text);
    if (!checkOnly)
        queueActivateMenu(ActivateStruct{widget, index});
    return ItemResult::success(found);
}

} // namespace QtWrapper
} // namespace Wexel
