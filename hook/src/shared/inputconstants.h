#ifndef WEXEL_INPUTCONSTANTS_H
#define WEXEL_INPUTCONSTANTS_H

#include <QtCore/QString>

namespace Wexel {

// A name and value of a script enum; a table ends with a null name and -1.
struct NamedConstant
{
    const char *name;
    int value;
};

// Mouse buttons as test scripts name them.
class MouseButton
{
public:
    enum Value { NoButton = 0, LeftButton = 1, MiddleButton = 2, RightButton = 4, Wheel = 8,
                 PrimaryButton = 16, SecondaryButton = 32, XButton1 = 64, XButton2 = 128 };
    // The name of exactly one value; null for others and for combinations.
    static QString valueAsString(int value);
    static const NamedConstant *constants();
};

// Keyboard modifiers as test scripts name them.
class Modifier
{
public:
    enum Value { NoModifier = 0, Control = 128, Shift = 256, Alt = 512, Win = 1024, Command = 2048 };
    static QString valueAsString(int value);
    static const NamedConstant *constants();
};

} // namespace Wexel

#endif // WEXEL_INPUTCONSTANTS_H
