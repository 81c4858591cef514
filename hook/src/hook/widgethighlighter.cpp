#include "widgethighlighter.h"

namespace Wexel {

WidgetHighlighter::~WidgetHighlighter() = default;

void WidgetHighlighter::setToolTipMode(int mode)
{
    if (mode == m_toolTipMode)
        return;
    m_toolTipMode = mode;
    if (isVisible())
        updateToolTip();
}

// Stand-in: the one recording highlighter, until the platform plug-in
// hands out its own.
WidgetHighlighter *WidgetHighlighter::self()
{
    static RecordingWidgetHighlighter *highlighter = new RecordingWidgetHighlighter;
    return highlighter;
}

void RecordingWidgetHighlighter::setGeometry(const Rect<1> &rectangle)
{
    record(QStringLiteral("setGeometry %1 %2 %3 %4")
               .arg(rectangle.x)
               .arg(rectangle.y)
               .arg(rectangle.width)
               .arg(rectangle.height));
}

void RecordingWidgetHighlighter::setToolTip(const QString &text)
{
    record(QStringLiteral("setToolTip ") + text);
}

void RecordingWidgetHighlighter::updateToolTip()
{
    record(QStringLiteral("updateToolTip"));
}

void RecordingWidgetHighlighter::show()
{
    m_visible = true;
    record(QStringLiteral("show"));
}

void RecordingWidgetHighlighter::hide()
{
    m_visible = false;
    record(QStringLiteral("hide"));
}

} // namespace Wexel
