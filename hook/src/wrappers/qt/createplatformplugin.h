#ifndef WEXEL_QTWRAPPER_CREATEPLATFORMPLUGIN_H
#define WEXEL_QTWRAPPER_CREATEPLATFORMPLUGIN_H

namespace Wexel {

class PlatformPlugin;

namespace QtWrapper {

// The plug-in of the running Qt platform; the caller owns it. No platform
// has a native layer in this program yet, so it is the null one, whose
// native calls name the platform that lacks it.
PlatformPlugin *createPlatformPlugin();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_CREATEPLATFORMPLUGIN_H
