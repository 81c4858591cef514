#include "screenshot.h"

#include <QtCore/QBuffer>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

namespace Wexel {

Screenshot::Screenshot(const QImage &image, const QPoint &origin, double scale, double pixelRatio)
    : m_image(image), m_transform(makeTransform(origin, scale)), m_pixelRatio(pixelRatio)
{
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
