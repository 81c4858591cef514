#ifndef WEXEL_QTWRAPPER_QPAPLATFORMPLUGIN_H
#define WEXEL_QTWRAPPER_QPAPLATFORMPLUGIN_H

#include "platformplugin.h"
#include "qpanativeinterface.h"

#include <QtCore/QScopedPointer>

namespace Wexel {

class QtWidgetHighlighter;

namespace QtWrapper {

// The plug-in "qpa" of framebuffer-type platforms, which inject input into
// Qt's own window-system queue.
class QPAPlatformPlugin : public PlatformPlugin
{
public:
    QPAPlatformPlugin();
    ~QPAPlatformPlugin() override;

    QString name() const override;
    NativeInterface *nativeInterface() const override;
    // Made on the first request and kept.
    WidgetHighlighter *widgetHighlighter() const override;

private:
    mutable QScopedPointer<QtWidgetHighlighter> m_highlighter;
    mutable QPANativeInterface m_native;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QPAPLATFORMPLUGIN_H
