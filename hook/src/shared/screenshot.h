#ifndef WEXEL_SCREENSHOT_H
#define WEXEL_SCREENSHOT_H

#include <QtCore/QPoint>
#include <QtCore/QVariant>
#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QTransform>

namespace Wexel {

// An image with the mapping of its pixels to screen coordinates.
class Screenshot
{
public:
    Screenshot() = default;
    Screenshot(const QImage &image, const QPoint &origin, double scale, double pixelRatio);
    Screenshot(const QImage &image, const QTransform &transform, double pixelRatio);

    QImage image() const { return m_image; }
    QTransform transform() const { return m_transform; }
    double pixelRatio() const { return m_pixelRatio; }

    // Image pixels to native screen coordinates and back.
    QPoint imageToNative(const QPoint &point) const { return m_transform.map(point); }
    QRect imageToNative(const QRect &rect) const { return m_transform.mapRect(rect); }
    QPoint nativeToImage(const QPoint &point) const { return m_transform.inverted().map(point); }
    QRect nativeToImage(const QRect &rect) const { return m_transform.inverted().mapRect(rect); }

    // The cut-out keeps mapping its pixels to where they were; a null
    // rectangle copies the whole image.
    Screenshot copy(const QRect &rect) const;
    // Turned by a display rotation: 0 none, 1 a quarter turn
    // counter-clockwise, 2 a half turn, 3 a quarter turn clockwise; other
    // indexes count modulo 4. The turned pixels still map to their screen
    // coordinates.
    Screenshot rotated(int index) const;
    static QImage rotated(const QImage &image, int index);
    static QPixmap rotated(const QPixmap &pixmap, int index);
    static QTransform rotation(int index);

    // Scaled by 1 / scale, then translated by the origin.
    static QTransform makeTransform(const QPoint &origin, double scale);

    // What the runner receives: "image" (the BMP file compressed with
    // qCompress), "transform" (m11, m12, m21, m22, dx, dy) and "density";
    // an invalid value for a null image.
    QVariant toVariant() const;
    // Missing keys give the identity, density 1.0 and a null image; a
    // transform of fewer than six terms the identity.
    static Screenshot fromVariant(const QVariant &value);
    // Unreadable data gives a null image with the other values kept.
    static Screenshot fromBmpData(const QByteArray &data, const QPoint &origin, double scale, double pixelRatio);
    static Screenshot fromBmpData(const QByteArray &data, const QTransform &transform, double pixelRatio);
    static Screenshot fromBmpData(const unsigned char *data, int length, const QPoint &origin, double scale,
                                  double pixelRatio);
    static Screenshot fromBmpZipData(const QByteArray &data, const QPoint &origin, double scale, double pixelRatio);
    static Screenshot fromBmpZipData(const QByteArray &data, const QTransform &transform, double pixelRatio);
    // The older form: "image" still compressed, and "origin", "scale" and
    // "density" written to the outputs given whose keys are present.
    static QByteArray raw(const QVariant &value, QPoint *origin, double *scale, double *pixelRatio);

private:
    QImage m_image;
    QTransform m_transform;
    double m_pixelRatio = 1.0;
};

QVariant richImageToVariant(const QImage &image, const QPoint &origin, double scale, double pixelRatio);

} // namespace Wexel

#endif // WEXEL_SCREENSHOT_H
