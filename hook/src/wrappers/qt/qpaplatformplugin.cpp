#include "qpaplatformplugin.h"

#include "qtwidgethighlighter.h"

namespace Wexel {
namespace QtWrapper {

QPAPlatformPlugin::QPAPlatformPlugin() = default;

QPAPlatformPlugin::~QPAPlatformPlugin() = default;

QString QPAPlatformPlugin::name() const
{
    return QStringLiteral("qpa");
}

NativeInterface *QPAPlatformPlugin::nativeInterface() const
{
    return &m_native;
}

WidgetHighlighter *QPAPlatformPlugin::widgetHighlighter() const
{
    if (!m_highlighter)
        m_highlighter.reset(new QtWidgetHighlighter);
    return m_highlighter.data();
}

} // namespace QtWrapper
} // namespace Wexel
