#include "widgethighlighter.h"

#include "hook.h"
#include "platformplugin.h"

namespace Wexel {

WidgetHighlighter::~WidgetHighlighter() = default;

// Asked each time: a hook and its plug-in may go while the process lives on.
WidgetHighlighter *WidgetHighlighter::self()
{
    Hook *hook = Hook::instance();
    PlatformPlugin *plugin = hook ? hook->platformPlugin() : nullptr;
    return plugin ? plugin->widgetHighlighter() : nullptr;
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
