#ifndef WEXEL_WINDOWMANAGER_H
#define WEXEL_WINDOWMANAGER_H

#include "functioncallresult.h"

#include <QtCore/QRect>

namespace Wexel {

// What a compositor knows of the application's surfaces; offered by a
// platform plug-in where Qt cannot tell where a window really is.
class WindowManager
{
public:
    virtual ~WindowManager() = default;
    // The geometry of a native surface handle.
    virtual FunctionCallResult<QRect> surfaceGeometry(void *surface) = 0;
};

} // namespace Wexel

#endif // WEXEL_WINDOWMANAGER_H
