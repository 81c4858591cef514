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

QString typeName(QWidget *widget)
{
    return widget ? QString::fromLatin1(widget->metaObject()->className()) : QStringLiteral("null");
}
}

ItemResult ItemLookup::clickOrCheckItem(QWidget *widget, const QString &item, int, int, int, int, bool, bool,
                                        bool)
{
    return ItemResult::error(QStringLiteral("No item '%1' in an object of type %2").arg(item, typeName(widget)));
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

ItemResult clickOrCheckItem(QWidget *widget, const QString &item, int x, int y, int button, int modifiers,
                            bool atPosition, bool doubleClick, bool checkOnly)
{
    return ItemLookup::current()->clickOrCheckItem(widget, item, x, y, button, modifiers, atPosition, doubleClick,
                                                   checkOnly);
}

} // namespace QtWrapper
} // namespace Wexel
