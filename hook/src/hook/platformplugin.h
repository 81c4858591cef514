#ifndef WEXEL_PLATFORMPLUGIN_H
#define WEXEL_PLATFORMPLUGIN_H

#include "functioncallresult.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <map>

namespace Wexel {

class NativeInterface;
class PlatformPlugin;
class WidgetHighlighter;

// An extension of the window manager's; no plug-in of this program has one.
class WindowManager;

// Makes a plug-in from its own argument record; the caller owns the plug-in.
using PlatformPluginFactory = FunctionCallResult<PlatformPlugin *> (*)(void *arguments);

// What the "wayland" plug-in is made from; the caller keeps it alive for the
// call.
struct WaylandPluginArguments
{
    bool useDisplay = false;
    void *display = nullptr;
    const char *socketName = nullptr;
};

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
    // Owned by the plug-in.
    virtual WidgetHighlighter *widgetHighlighter() const = 0;
    // A success with null: the plug-in has no window-manager extension.
    virtual FunctionCallResult<WindowManager *> windowManager() const;

    // The factories by plug-in name, shared by the process; empty unless a
    // plug-in enters itself.
    static std::map<QByteArray, PlatformPluginFactory> &factories();
    // The factory's result unchanged, or why there is none of that name.
    static FunctionCallResult<PlatformPlugin *> load(const QByteArray &name, void *arguments);
};

// The "wayland" plug-in over an open display, which only its factory reads.
FunctionCallResult<PlatformPlugin *> tryCreateWaylandPlatformPlugin(void *display);

} // namespace Wexel

#endif // WEXEL_PLATFORMPLUGIN_H
