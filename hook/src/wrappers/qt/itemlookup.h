#ifndef WEXEL_QTWRAPPER_ITEMLOOKUP_H
#define WEXEL_QTWRAPPER_ITEMLOOKUP_H

#include "functioncallresult.h"
#include "object.h"

#include <QtCore/QString>

class QWidget;

namespace Wexel {
namespace QtWrapper {

using ItemResult = FunctionCallResult<SharedPtr<Object>>;

// Finds a named item inside a widget: a menu's or menu bar's action, or an
// entry of an item container (combo box, item view, tab bar). With checkOnly
// the item is only looked up, never activated or clicked. The current lookup
// can be replaced; the built-in one knows menus, menu bars, item views and combo boxes.
class ItemLookup
{
public:
    virtual ~ItemLookup() = default;

    virtual ItemResult activateOrCheckItem(QWidget *widget, const QString &item, bool checkOnly);
    // An item of an item view or combo box by its path (clickorcheckitem.cpp);
    // x and y are relative to the item, values past its size become 5.
    virtual ItemResult clickOrCheckItem(QWidget *widget, const QString &item, int x, int y, int modifiers,
                                        int button, bool doubleClick, bool contextMenu, bool checkOnly);

    static ItemLookup *current();
    // Null restores the built-in lookup; the caller keeps the one it sets.
    static void setCurrent(ItemLookup *lookup);
};

ItemResult activateOrCheckItem(QWidget *widget, const QString &item, bool checkOnly);
ItemResult clickOrCheckItem(QWidget *widget, const QString &item, int x, int y, int modifiers, int button,
                            bool doubleClick, bool contextMenu, bool checkOnly);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_ITEMLOOKUP_H
