#include "aspectratiolabel.h"

#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QMouseEvent>

#include <cmath>

namespace Tavlo {

namespace {

// How long after the window came back a press still counts as the one
// that brought it.
const int scReactivationGraceMs = 100;

} // namespace

AspectRatioLabel::AspectRatioLabel(QWidget *parent)
    : QLabel(parent)
{
    setMinimumSize(1, 1);
    setScaledContents(false);
    setAlignment(Qt::AlignCenter);
}

void AspectRatioLabel::setPixmap(const QPixmap &pixmap)
{
    setPixmapAndUrl(pixmap, QString());
}

void AspectRatioLabel::setPixmapAndUrl(const QPixmap &pixmap, const QString &url)
{
    m_clickUrl = url;
    m_pixmap = pixmap;
    QLabel::setPixmap(scaledPixmap());
}

QPixmap AspectRatioLabel::scaledPixmap() const
{
    if (m_pixmap.isNull())
        return QPixmap();
    const qreal ratio = m_pixmap.devicePixelRatio();
    return m_pixmap.scaled(int(std::round(width() * ratio)), int(std::round(height() * ratio)),
                           Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

int AspectRatioLabel::heightForWidth(int width) const
{
    if (m_pixmap.isNull() || m_pixmap.width() == 0)
        return height();
    return int(qint64(width) * m_pixmap.height() / m_pixmap.width());
}

QSize AspectRatioLabel::sizeHint() const
{
    const int w = width();
    return QSize(w, heightForWidth(w));
}

void AspectRatioLabel::resizeEvent(QResizeEvent *event)
{
    if (!m_pixmap.isNull())
        QLabel::setPixmap(scaledPixmap());
    QLabel::resizeEvent(event);
}

bool AspectRatioLabel::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        m_discardMousePress = true;
    } else if (event->type() == QEvent::WindowActivate) {
        QTimer::singleShot(scReactivationGraceMs, this, [this] { m_discardMousePress = false; });
    }
    return QLabel::event(event);
}

void AspectRatioLabel::mousePressEvent(QMouseEvent *event)
{
    if (!m_clickUrl.isEmpty() && !m_discardMousePress)
        QDesktopServices::openUrl(QUrl(m_clickUrl, QUrl::TolerantMode));
    event->accept();
}

} // namespace Tavlo
