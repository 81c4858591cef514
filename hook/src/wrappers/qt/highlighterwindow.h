#ifndef WEXEL_HIGHLIGHTERWINDOW_H
#define WEXEL_HIGHLIGHTERWINDOW_H

#include <QtGui/QBackingStore>
#include <QtGui/QBrush>
#include <QtGui/QStaticText>
#include <QtGui/QWindow>

class QPaintDevice;

namespace Wexel {

// A frameless tool-tip window of its own that every input passes through,
// painted into its backing store whenever it is exposed, resized or asked
// to update. Its object name keeps the adapter's hands off its events.
class HighlighterWindow : public QWindow
{
public:
    explicit HighlighterWindow(const QString &name);
    ~HighlighterWindow() override;

protected:
    bool event(QEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    virtual void paint(QPaintDevice *device) = 0;

    // One pending update request at a time.
    void requestRender();

private:
    void render();

    QBackingStore m_backingStore;
    bool m_updatePending = false;
};

// One side of the red frame.
class BorderWindow : public HighlighterWindow
{
public:
    explicit BorderWindow(const QString &name);

protected:
    void paint(QPaintDevice *device) override;

private:
    QBrush m_brush;
};

// A yellow box with black edges and the text; the window is the text's size
// plus two pixels on each side.
class ToolTipWindow : public HighlighterWindow
{
public:
    explicit ToolTipWindow(const QString &name);

    QString text() const { return m_text.text(); }
    // A text wider than 40 % of the desktop wraps at that width.
    void setText(const QString &text);

protected:
    void paint(QPaintDevice *device) override;

private:
    QBrush m_brush;
    QStaticText m_text;
};

} // namespace Wexel

#endif // WEXEL_HIGHLIGHTERWINDOW_H
