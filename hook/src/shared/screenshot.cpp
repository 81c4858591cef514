#include "screenshot.h"

#include <QtCore/QBuffer>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

namespace Wexel {

Screenshot::Screenshot(const QImage &image, const QPoint &origin, double scale, double pixelRatio)
    : m_image(image), m_transform(makeTransform(origin, scale)), m_pixelRatio(pixelRatio)
{
}

Screenshot::Screenshot(const QImage &image, const QTransform &transform, double pixelRatio)
    : m_image(image), m_transform(transform), m_pixelRatio(pixelRatio)
{
}

QTransform Screenshot::rotation(int index)
{
    // The turns follow the degrees of the display rotation, so that a
    // screenshot of a turned display comes out upright.
    static const QTransform table[4] = {QTransform(1, 0, 0, 1, 0, 0), QTransform(0, -1, 1, 0, 0, 0),
                                        QTransform(-1, 0, 0, -1, 0, 0), QTransform(0, 1, -1, 0, 0, 0)};
    return table[((index % 4) + 4) % 4];
}

Screenshot Screenshot::copy(const QRect &rect) const
{
    QTransform transform = m_transform;
    if (rect.isValid())
        transform.translate(rect.left(), rect.top());
    return Screenshot(m_image.copy(rect), transform, m_pixelRatio);
}

Screenshot Screenshot::rotated(int index) const
{
    const QTransform turn = rotation(index);
    const QPoint corner = turn.map(QPoint(m_image.width() - 1, m_image.height() - 1));
    QTransform back = turn.inverted();
    back.translate(qMin(corner.x(), 0), qMin(corner.y(), 0));
    // A turned pixel goes back to the unturned one first, then to the screen.
    return Screenshot(m_image.transformed(turn, Qt::FastTransformation), back * m_transform, m_pixelRatio);
}

QImage Screenshot::rotated(const QImage &image, int index)
{
    return image.transformed(rotation(index), Qt::FastTransformation);
}

QPixmap Screenshot::rotated(const QPixmap &pixmap, int index)
{
    return pixmap.transformed(rotation(index), Qt::FastTransformation);
}

Screenshot Screenshot::fromVariant(const QVariant &value)
{
    if (!value.isValid())
        return Screenshot();
    const QVariantMap map = value.toMap();
    QTransform transform;
    const QVariantList terms = map.value(QStringLiteral("transform")).toList();
    if (terms.size() >= 6)
        transform = QTransform(terms[0].toDouble(), terms[1].toDouble(), terms[2].toDouble(), terms[3].toDouble(),
                               terms[4].toDouble(), terms[5].toDouble());
    const double density = map.contains(QStringLiteral("density")) ? map.value(QStringLiteral("density")).toDouble() : 1.0;
    return fromBmpZipData(map.value(QStringLiteral("image")).toByteArray(), transform, density);
}

Screenshot Screenshot::fromBmpData(const QByteArray &data, const QPoint &origin, double scale, double pixelRatio)
{
    return fromBmpData(data, makeTransform(origin, scale), pixelRatio);
}

Screenshot Screenshot::fromBmpData(const QByteArray &data, const QTransform &transform, double pixelRatio)
{
    QImage image;
    if (!data.isEmpty())
        image.loadFromData(data, "BMP");
    return Screenshot(image, transform, pixelRatio);
}

Screenshot Screenshot::fromBmpData(const unsigned char *data, int length, const QPoint &origin, double scale,
                                   double pixelRatio)
{
    return fromBmpData(QByteArray(reinterpret_cast<const char *>(data), length), origin, scale, pixelRatio);
}

Screenshot Screenshot::fromBmpZipData(const QByteArray &data, const QPoint &origin, double scale, double pixelRatio)
{
    return fromBmpZipData(data, makeTransform(origin, scale), pixelRatio);
}

Screenshot Screenshot::fromBmpZipData(const QByteArray &data, const QTransform &transform, double pixelRatio)
{
    return fromBmpData(data.isEmpty() ? QByteArray() : qUncompress(data), transform, pixelRatio);
}

QByteArray Screenshot::raw(const QVariant &value, QPoint *origin, double *scale, double *pixelRatio)
{
    if (!value.isValid())
        return QByteArray();
    const QVariantMap map = value.toMap();
    if (origin && map.contains(QStringLiteral("origin")))
        *origin = map.value(QStringLiteral("origin")).toPoint();
    if (scale && map.contains(QStringLiteral("scale")))
        *scale = map.value(QStringLiteral("scale")).toDouble();
    if (pixelRatio && map.contains(QStringLiteral("density")))
        *pixelRatio = map.value(QStringLiteral("density")).toDouble();
    return map.value(QStringLiteral("image")).toByteArray();
}

QTransform Screenshot::makeTransform(const QPoint &origin, double scale)
{
    QTransform transform;
    transform.scale(1.0 / scale, 1.0 / scale);
    transform.translate(origin.x(), origin.y());
    return transform;
}

QVariant Screenshot::toVariant() const
{
    if (m_image.isNull())
        return QVariant();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "BMP", 100);
    buffer.close();
    QVariantMap map;
    map.insert(QStringLiteral("image"), qCompress(buffer.data(), 1));
    map.insert(QStringLiteral("transform"),
               QVariantList{m_transform.m11(), m_transform.m12(), m_transform.m21(), m_transform.m22(),
                            m_transform.dx(), m_transform.dy()});
    map.insert(QStringLiteral("density"), m_pixelRatio);
    return map;
}

QVariant richImageToVariant(const QImage &image, const QPoint &origin, double scale, double pixelRatio)
{
    return Screenshot(image, origin, scale, pixelRatio).toVariant();
}

} // namespace Wexel
