#include "widgethighlighter.h"

#include "hook.h"
#include "platformplugin.h"

namespace Wexel {

WidgetHighlighter *WidgetHighlighter::sHighlighter = nullptr;

WidgetHighlighter::~WidgetHighlighter()
{
    if (sHighlighter == this)
        sHighlighter = nullptr;
}

WidgetHighlighter *WidgetHighlighter::self()
{
    if (!sHighlighter) {
        Hook *hook = Hook::instance();
        PlatformPlugin *plugin = hook ? hook->platformPlugin() : nullptr;
        sHighlighter = plugin ? plugin->widgetHighlighter() : nullptr;
    }
    return sHighlighter;
}

void WidgetHighlighter::setToolTipMode(ToolTipMode mode)
{
    if (mode == m_toolTipMode)
        return;
    m_toolTipMode = mode;
    if (isVisible())
        updateToolTip();
}

} // namespace Wexel
