#include "horizontalruler.h"

#include <QtGui/QPainter>

namespace Tavlo {

HorizontalRuler::HorizontalRuler(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String("HorizontalRuler"));
    setFixedHeight(4);
}

void HorizontalRuler::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // A dark line over a light one; the two upper rows stay empty.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, h - 2, w - 2, h - 2);
    painter.setPen(palette().color(QPalette::Base));
    painter.drawPoint(w - 1, h - 2);
    painter.drawLine(0, h - 1, w - 1, h - 1);
}

} // namespace Tavlo
