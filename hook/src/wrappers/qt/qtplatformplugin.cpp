#include "qtplatformplugin.h"

#include "qtwrapper.h"

namespace Wexel {
namespace QtWrapper {

QtPlatformPlugin::QtPlatformPlugin(const QString &reason) : m_native(reason, Application::self())
{
}

QString QtPlatformPlugin::name() const
{
    return QStringLiteral("qt");
}

NativeInterface *QtPlatformPlugin::nativeInterface() const
{
    return &m_native;
}

WidgetHighlighter *QtPlatformPlugin::widgetHighlighter() const
{
    return &m_highlighter;
}

} // namespace QtWrapper
} // namespace Wexel
