#ifndef WEXEL_WIDGETHIGHLIGHTER_H
#define WEXEL_WIDGETHIGHLIGHTER_H

#include "rect.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Wexel {

// The frame drawn around an object or a screen rectangle while the runner
// highlights it; each platform provides one.
class WidgetHighlighter
{
public:
    enum ToolTipMode { NoToolTip = 0, ToolTipAtCursor = 1, ToolTipBelowFrame = 2 };

    WidgetHighlighter() = default;
    virtual ~WidgetHighlighter();
    WidgetHighlighter(const WidgetHighlighter &) = delete;
    WidgetHighlighter &operator=(const WidgetHighlighter &) = delete;

    virtual void setGeometry(const Rect<1> &rectangle) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void updateToolTip() = 0;
    virtual bool isVisible() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;

    int toolTipMode() const { return m_toolTipMode; }
    void setToolTipMode(int mode);

    static WidgetHighlighter *self();

private:
    int m_toolTipMode = NoToolTip;
};

// Stand-in until the platform plug-ins bring their own highlighters: one
// process-wide highlighter that draws nothing and keeps what reached it,
// one line per call ("setGeometry 1 2 3 4", "show", "hide").
class RecordingWidgetHighlighter : public WidgetHighlighter
{
public:
    void setGeometry(const Rect<1> &rectangle) override;
    void setToolTip(const QString &text) override;
    void updateToolTip() override;
    bool isVisible() const override { return m_visible; }
    void show() override;
    void hide() override;

    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

private:
    void record(const QString &call) { m_calls.append(call); }

    bool m_visible = false;
    QStringList m_calls;
};

} // namespace Wexel

#endif // WEXEL_WIDGETHIGHLIGHTER_H
