#include "inputconstants.h"

namespace Wexel {

namespace {
// "None" is an alias of the zero value; names are looked up past it.
const NamedConstant mouseButtons[] = {
    {"NoButton", 0}, {"None", 0}, {"LeftButton", 1}, {"MiddleButton", 2}, {"RightButton", 4},
    {"Wheel", 8}, {"PrimaryButton", 16}, {"SecondaryButton", 32}, {"XButton1", 64}, {"XButton2", 128},
    {nullptr, -1}};

const NamedConstant modifiers[] = {
    {"NoModifier", 0}, {"None", 0}, {"Control", 128}, {"Shift", 256}, {"Alt", 512}, {"Win", 1024},
    {"Command", 2048}, {nullptr, -1}};

// The first name of the value, so the zero value gives its canonical name.
QString nameOf(const NamedConstant *table, int value)
{
    for (const NamedConstant *c = table; c->name; ++c) {
        if (c->value == value)
            return QString::fromLatin1(c->name);
    }
    return QString();
}
}

QString MouseButton::valueAsString(int value)
{
    return nameOf(mouseButtons, value);
}

const NamedConstant *MouseButton::constants()
{
    return mouseButtons;
}

QString Modifier::valueAsString(int value)
{
    return nameOf(modifiers, value);
}

const NamedConstant *Modifier::constants()
{
    return modifiers;
}

} // namespace Wexel
