#ifndef WEXEL_PLATFORMPLUGIN_H
#define WEXEL_PLATFORMPLUGIN_H

#include "functioncallresult.h"

#include <QtCore/QString>

namespace Wexel {

class NativeInterface;
class WindowManager;

// The native layer of one windowing platform, chosen once at start-up and
// kept for the life of the process.
class PlatformPlugin
{
public:
    PlatformPlugin() = default;
    virtual ~PlatformPlugin();
    PlatformPlugin(const PlatformPlugin &) = delete;
    PlatformPlugin &operator=(const PlatformPlugin &) = delete;

    virtual QString name() const = 0;
    // Owned by the plug-in.
    virtual NativeInterface *nativeInterface() const = 0;
    // The compositor extension, owned by the plug-in; none by default.
    virtual FunctionCallResult<WindowManager *> windowManager() const;
};

} // namespace Wexel

#endif // WEXEL_PLATFORMPLUGIN_H
