#ifndef WEXEL_SCREENSHOT_H
#define WEXEL_SCREENSHOT_H

#include <QtCore/QPoint>
#include <QtCore/QVariant>
#include <QtGui/QImage>
#include <QtGui/QTransform>

namespace Wexel {

// An image with the mapping of its pixels to screen coordinates.
class Screenshot
{
public:
    Screenshot() = default;
    Screenshot(const QImage &image, const QPoint &origin, double scale, double pixelRatio);

    QImage image() const { return m_image; }
    QTransform transform() const { return m_transform; }
    double pixelRatio() const { return m_pixelRatio; }

    // Scaled by 1 / scale, then translated by the origin.
    static QTransform makeTransform(const QPoint &origin, double scale);

    // What the runner receives: "image" (the BMP file compressed with
    // qCompress), "transform" (m11, m12, m21, m22, dx, dy) and "density";
    // an invalid value for a null image.
    QVariant toVariant() const;

private:
    QImage m_image;
    QTransform m_transform;
    double m_pixelRatio = 1.0;
};

QVariant richImageToVariant(const QImage &image, const QPoint &origin, double scale, double pixelRatio);

} // namespace Wexel

#endif // WEXEL_SCREENSHOT_H
