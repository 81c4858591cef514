#ifndef WEXEL_STANDARDSCREEN_H
#define WEXEL_STANDARDSCREEN_H

#include "functioncallresult.h"
#include "screenrectangleclass.h"

#include <QtCore/qnamespace.h>

namespace Wexel {

// The screens the script sees, through the hook's screen provider.
class Screen
{
public:
    // Scripts pass plain ints, any of which may arrive.
    enum Orientation : int { Landscape = 1, Portrait = 2 };

    Screen() = default;
    virtual ~Screen() = default;
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    virtual FunctionCallResult<int> screenCount() const = 0;
    virtual FunctionCallResult<ScreenRectangle> screenGeometry(int screenIndex) const = 0;
    virtual FunctionCallResult<Orientation> screenOrientation(int screenIndex) const = 0;
    virtual FunctionCallResult<void> setScreenOrientation(int screenIndex, Orientation orientation) const = 0;
};

// Portrait and inverted portrait are portrait; every other is landscape.
Screen::Orientation screenOrientationOf(Qt::ScreenOrientation orientation);

// Reads the current screens of the Qt GUI application on every query.
class StandardScreen : public Screen
{
public:
    FunctionCallResult<int> screenCount() const override;
    FunctionCallResult<ScreenRectangle> screenGeometry(int screenIndex) const override;
    FunctionCallResult<Orientation> screenOrientation(int screenIndex) const override;
    FunctionCallResult<void> setScreenOrientation(int screenIndex, Orientation orientation) const override;
};

// Adds the script's four screen functions, once per process.
void initScreenFunctions();

} // namespace Wexel

#endif // WEXEL_STANDARDSCREEN_H
