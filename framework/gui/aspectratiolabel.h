#ifndef TAVLO_ASPECTRATIOLABEL_H
#define TAVLO_ASPECTRATIOLABEL_H

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

namespace Tavlo {

// A slide of the run page: the picture scaled to the label keeping its
// aspect ratio, and a link opened on a click. A click that only brings the
// window back to the front opens nothing.
class AspectRatioLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(AspectRatioLabel)

public:
    explicit AspectRatioLabel(QWidget *parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QString clickUrl() const { return m_clickUrl; }

public Q_SLOTS:
    void setPixmap(const QPixmap &pixmap);
    void setPixmapAndUrl(const QPixmap &pixmap, const QString &url);
    void resizeEvent(QResizeEvent *event) override;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap scaledPixmap() const;

    QPixmap m_pixmap;
    QString m_clickUrl;
    bool m_discardMousePress = false;
};

} // namespace Tavlo

#endif // TAVLO_ASPECTRATIOLABEL_H
