#include "uielementtypes.h"

#include <QtCore/QDataStream>

namespace Wexel {
namespace UIAbstraction {

// The meta-types are registered by the first value made, so signals and
// variants can carry them from then on.
StandardType::StandardType()
{
    static const int id = qRegisterMetaType<StandardType>();
    Q_UNUSED(id)
}

StandardType::StandardType(const QString &name) : StandardType()
{
    m_name = name;
}

QString StandardType::toString() const
{
    return m_name.isNull() ? QStringLiteral("unknown") : m_name;
}

void StandardType::serialize(QDataStream &stream) const
{
    stream << m_name;
}

UIEvent::UIEvent()
{
    static const int id = qRegisterMetaType<UIEvent>();
    Q_UNUSED(id)
}

UIEvent::UIEvent(const QString &name) : UIEvent()
{
    m_name = name;
}

void UIEvent::serialize(QDataStream &stream) const
{
    stream << m_name;
}

ElementGeometry::ElementGeometry()
{
    static const int id = qRegisterMetaType<ElementGeometry>();
    Q_UNUSED(id)
}

ElementGeometry::ElementGeometry(const QRect &rect, bool relative) : ElementGeometry()
{
    m_rect = rect;
    m_relative = relative;
}

QDataStream &operator<<(QDataStream &stream, const ElementGeometry &geometry)
{
    return stream << geometry.rect() << geometry.isRelative();
}

QDataStream &operator>>(QDataStream &stream, ElementGeometry &geometry)
{
    return stream >> geometry.m_rect >> geometry.m_relative;
}

} // namespace UIAbstraction
} // namespace Wexel
