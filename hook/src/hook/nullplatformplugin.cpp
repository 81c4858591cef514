#include "nullplatformplugin.h"

#include "nullnativeinterface.h"
#include "widgethighlighter.h"

namespace Wexel {

NullPlatformPlugin::NullPlatformPlugin(const QString &reason)
    : m_native(new NullNativeInterface(reason)), m_highlighter(new NullWidgetHighlighter)
{
}

NullPlatformPlugin::~NullPlatformPlugin()
{
    m_highlighter.reset();
    m_native.reset();
}

QString NullPlatformPlugin::name() const
{
    return QStringLiteral("null");
}

NativeInterface *NullPlatformPlugin::nativeInterface() const
{
    return m_native.data();
}

WidgetHighlighter *NullPlatformPlugin::widgetHighlighter() const
{
    return m_highlighter.data();
}

} // namespace Wexel
