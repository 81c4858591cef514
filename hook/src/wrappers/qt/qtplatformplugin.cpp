#include "qtplatformplugin.h"

#include "qtwidgethighlighter.h"
#include "qtwrapper.h"

namespace Wexel {
namespace QtWrapper {

QtPlatformPlugin::QtPlatformPlugin(const QString &reason)
    : m_native(reason, Application::self()), m_highlighter(std::make_unique<QtWidgetHighlighter>())
{
}

QtPlatformPlugin::~QtPlatformPlugin() = default;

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
    return m_highlighter.get();
}

} // namespace QtWrapper
} // namespace Wexel
