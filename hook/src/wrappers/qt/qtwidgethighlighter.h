#ifndef WEXEL_QTWIDGETHIGHLIGHTER_H
#define WEXEL_QTWIDGETHIGHLIGHTER_H

#include "widgethighlighter.h"

#include <memory>

namespace Wexel {

class BorderWindow;
class ToolTipWindow;

// The red frame of four windows two pixels wide inside the rectangle, and a
// tool-tip window. A platform that cannot show several windows gets none:
// the highlighter then does nothing and is never visible.
class QtWidgetHighlighter : public WidgetHighlighter
{
public:
    QtWidgetHighlighter();
    ~QtWidgetHighlighter() override;

    void setGeometry(const Rect<1> &rect) override;
    void setToolTip(const QString &text) override;
    void updateToolTip() override;
    bool isVisible() const override;
    void show() override;
    void hide() override;

private:
    std::unique_ptr<BorderWindow> m_top;
    std::unique_ptr<BorderWindow> m_right;
    std::unique_ptr<BorderWindow> m_bottom;
    std::unique_ptr<BorderWindow> m_left;
    std::unique_ptr<ToolTipWindow> m_toolTip;
};

} // namespace Wexel

#endif // WEXEL_QTWIDGETHIGHLIGHTER_H
