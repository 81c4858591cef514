#ifndef WEXEL_QTWRAPPER_WINDOWSTATE_H
#define WEXEL_QTWRAPPER_WINDOWSTATE_H

#include "class.h"

namespace Wexel {
namespace QtWrapper {

// The states scripts pass to setWindowState.
class WindowState
{
public:
    // Fixed underlying type: scripts pass any int.
    enum Value : int { None = 0, Normal = 1, Maximize = 2, Minimize = 3, Fullscreen = 4 };
    // Ended by -1.
    static const int *values();
    // Null for any other value.
    static const char *valueAsString(Value value);
};

// The script class "WindowState" with its one enum "WindowStateValue".
class WindowStateClass : public Class
{
public:
    WindowStateClass();
    ~WindowStateClass() override;
    Enum *createEnum(int index) const override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_WINDOWSTATE_H
