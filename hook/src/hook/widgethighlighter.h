#ifndef WEXEL_WIDGETHIGHLIGHTER_H
#define WEXEL_WIDGETHIGHLIGHTER_H

#include "rect.h"

#include <QtCore/QString>

namespace Wexel {

// The frame drawn around a highlighted object, with an optional tool tip.
class WidgetHighlighter
{
public:
    enum ToolTipMode { NoToolTip = 0, ToolTipAtCursor = 1, ToolTipBelowFrame = 2 };

    WidgetHighlighter() = default;
    virtual ~WidgetHighlighter();
    WidgetHighlighter(const WidgetHighlighter &) = delete;
    WidgetHighlighter &operator=(const WidgetHighlighter &) = delete;

    // Native pixels.
    virtual void setGeometry(const Rect<1> &rect) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void updateToolTip() = 0;
    virtual bool isVisible() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;

    // The current hook's plug-in's highlighter; null without either.
    static WidgetHighlighter *self();

    ToolTipMode toolTipMode() const { return m_toolTipMode; }
    // A shown frame updates its tool tip at once.
    void setToolTipMode(ToolTipMode mode);

private:
    ToolTipMode m_toolTipMode = NoToolTip;
};

// The highlighter of a platform that cannot draw one: it only remembers
// whether it is shown.
class NullWidgetHighlighter : public WidgetHighlighter
{
public:
    void setGeometry(const Rect<1> &) override {}
    void setToolTip(const QString &) override {}
    void updateToolTip() override {}
    bool isVisible() const override { return m_visible; }
    void show() override { m_visible = true; }
    void hide() override { m_visible = false; }

private:
    bool m_visible = false;
};

} // namespace Wexel

#endif // WEXEL_WIDGETHIGHLIGHTER_H
