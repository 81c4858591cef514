#ifndef WEXEL_STANDARDSCREEN_H
#define WEXEL_STANDARDSCREEN_H

namespace Wexel {

// The screens the script sees. The standard screen adds nothing yet; its
// count, geometry and orientation come with the script's screen functions.
class Screen
{
public:
    Screen() = default;
    virtual ~Screen() = default;
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;
};

class StandardScreen : public Screen
{
};

// Registers the script's screen functions; there are none yet.
inline void initScreenFunctions()
{
}

} // namespace Wexel

#endif // WEXEL_STANDARDSCREEN_H
