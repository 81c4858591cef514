#include "itemlookup.h"

#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
ItemLookup *builtIn()
{
    static ItemLookup lookup;
    return &lookup;
}

ItemLookup *&replaced()
{
    static ItemLookup *lookup = nullptr;
    return lookup;
}
}

ItemLookup *ItemLookup::current()
{
    return replaced() ? replaced() : builtIn();
}

void ItemLookup::setCurrent(ItemLookup *lookup)
{
    replaced() = lookup;
}

ItemResult activateOrCheckItem(QWidget *widget, const QString &item, bool checkOnly)
{
    return ItemLookup::current()->activateOrCheckItem(widget, item, checkOnly);
}

ItemResult clickOrCheckItem(QWidget *widget, const QString &item, int x, int y, int modifiers, int button,
                            bool doubleClick, bool contextMenu, bool checkOnly)
{
    return ItemLookup::current()->clickOrCheckItem(widget, item, x, y, modifiers, button, doubleClick, contextMenu,
                                                   checkOnly);
}

} // namespace QtWrapper
} // namespace Wexel
