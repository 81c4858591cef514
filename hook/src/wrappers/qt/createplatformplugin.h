#ifndef WEXEL_QTWRAPPER_CREATEPLATFORMPLUGIN_H
#define WEXEL_QTWRAPPER_CREATEPLATFORMPLUGIN_H

#include <QtCore/QString>

namespace Wexel {

class PlatformPlugin;

namespace QtWrapper {

// The plug-in of the running Qt platform; the caller owns it. A terminal
// program gets the null one; framebuffer-type platforms inject into Qt's
// queue; the others act through Qt and say why they cannot do more.
PlatformPlugin *createPlatformPlugin();
// Framebuffer-type platforms, by the beginning of their lower-case name.
bool isQPAPlatform(const QString &name);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_CREATEPLATFORMPLUGIN_H
