#ifndef WEXEL_QTWRAPPER_QTPLATFORMPLUGIN_H
#define WEXEL_QTWRAPPER_QTPLATFORMPLUGIN_H

#include "platformplugin.h"
#include "qtnativeinterface.h"

#include <memory>

namespace Wexel {

class QtWidgetHighlighter;

namespace QtWrapper {

// The plug-in "qt" of platforms without injection: input through Qt's own
// means, everything else refused with the reason.
class QtPlatformPlugin : public PlatformPlugin
{
public:
    explicit QtPlatformPlugin(const QString &reason);
    ~QtPlatformPlugin() override;

    QString name() const override;
    NativeInterface *nativeInterface() const override;
    WidgetHighlighter *widgetHighlighter() const override;

private:
    mutable QtNativeInterface m_native;
    std::unique_ptr<QtWidgetHighlighter> m_highlighter;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTPLATFORMPLUGIN_H
