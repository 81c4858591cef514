#include "highlighterwindow.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

namespace Wexel {

HighlighterWindow::HighlighterWindow(const QString &name) : m_backingStore(this)
{
    setObjectName(name);
    setSurfaceType(QSurface::RasterSurface);
    setFlags(Qt::ToolTip | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
}

HighlighterWindow::~HighlighterWindow() = default;

bool HighlighterWindow::event(QEvent *event)
{
    if (event->type() != QEvent::UpdateRequest)
        return QWindow::event(event);
    event->accept();
    render();
    return true;
}

void HighlighterWindow::exposeEvent(QExposeEvent *)
{
    render();
}

void HighlighterWindow::resizeEvent(QResizeEvent *)
{
    render();
}

void HighlighterWindow::requestRender()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
}

void HighlighterWindow::render()
{
    // An unexposed window renders on its next expose.
    if (!isExposed())
        return;
    m_updatePending = false;
    if (m_backingStore.size() != size())
        m_backingStore.resize(size());
    const QRect area(0, 0, width(), height());
    m_backingStore.beginPaint(area);
    paint(m_backingStore.paintDevice());
    m_backingStore.endPaint();
    m_backingStore.flush(area);
}

BorderWindow::BorderWindow(const QString &name) : HighlighterWindow(name), m_brush(QColor(255, 0, 0))
{
}

void BorderWindow::paint(QPaintDevice *device)
{
    QPainter painter(device);
    painter.fillRect(QRect(0, 0, width(), height()), m_brush);
}

ToolTipWindow::ToolTipWindow(const QString &name) : HighlighterWindow(name), m_brush(QColor(250, 250, 0))
{
    m_text.setTextFormat(Qt::PlainText);
}

void ToolTipWindow::setText(const QString &text)
{
    if (text == m_text.text())
        return;
    m_text.setText(text);
    m_text.setTextWidth(-1);
    if (const QScreen *desktop = screen()) {
        const int limit = int(desktop->availableVirtualSize().width() * 0.4);
        if (m_text.size().width() > limit)
            m_text.setTextWidth(limit);
    }
    const QSizeF textSize = m_text.size();
    const QSize wanted(qRound(textSize.width()) + 4, qRound(textSize.height()) + 4);
    if (size() == wanted)
        requestRender();
    else
        resize(wanted);
}

void ToolTipWindow::paint(QPaintDevice *device)
{
    QPainter painter(device);
    painter.setPen(Qt::black);
    painter.setBrush(m_brush);
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.drawStaticText(2, 2, m_text);
}

} // namespace Wexel
