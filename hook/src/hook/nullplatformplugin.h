#ifndef WEXEL_NULLPLATFORMPLUGIN_H
#define WEXEL_NULLPLATFORMPLUGIN_H

#include "platformplugin.h"

#include <QtCore/QScopedPointer>

namespace Wexel {

class NullNativeInterface;
class NullWidgetHighlighter;

// The plug-in that stands in when no real one can be had: its native
// interface answers every operation with the reason.
class NullPlatformPlugin : public PlatformPlugin
{
public:
    explicit NullPlatformPlugin(const QString &reason);
    ~NullPlatformPlugin() override;

    QString name() const override;
    NativeInterface *nativeInterface() const override;
    WidgetHighlighter *widgetHighlighter() const override;

private:
    QScopedPointer<NullNativeInterface> m_native;
    QScopedPointer<NullWidgetHighlighter> m_highlighter;
};

} // namespace Wexel

#endif // WEXEL_NULLPLATFORMPLUGIN_H
