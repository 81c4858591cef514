#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QRect>
#include <QtCore/QString>

class QDataStream;

namespace Wexel {
namespace UIAbstraction {

// A toolkit-neutral element type; a null name is the unknown type.
class StandardType
{
public:
    StandardType();
    explicit StandardType(const QString &name);

    QString name() const { return m_name; }
    bool isKnown() const { return !m_name.isNull(); }
    QString toString() const;
    void serialize(QDataStream &stream) const;

    bool operator==(const StandardType &other) const { return m_name == other.m_name; }
    bool operator!=(const StandardType &other) const { return !(*this == other); }

private:
    QString m_name;
};

// A named kind of user interaction counted on elements.
class UIEvent
{
public:
    UIEvent();
    explicit UIEvent(const QString &name);

    QString name() const { return m_name; }
    void serialize(QDataStream &stream) const;

    bool operator==(const UIEvent &other) const { return m_name == other.m_name; }
    bool operator!=(const UIEvent &other) const { return !(*this == other); }
    // By UTF-16 code units, case-sensitive: the order usages are written in.
    bool operator<(const UIEvent &other) const { return m_name < other.m_name; }

private:
    QString m_name;
};

// An element's screen rectangle, maybe relative to another element.
class ElementGeometry
{
public:
    ElementGeometry();
    ElementGeometry(const QRect &rect, bool relative);

    QRect rect() const { return m_rect; }
    bool isRelative() const { return m_relative; }
    void setRelative(bool relative) { m_relative = relative; }

    bool operator==(const ElementGeometry &other) const
    {
        return m_rect == other.m_rect && m_relative == other.m_relative;
    }
    bool operator!=(const ElementGeometry &other) const { return !(*this == other); }

private:
    friend QDataStream &operator>>(QDataStream &stream, ElementGeometry &geometry);
    QRect m_rect;
    bool m_relative = false;
};

QDataStream &operator<<(QDataStream &stream, const ElementGeometry &geometry);
QDataStream &operator>>(QDataStream &stream, ElementGeometry &geometry);

} // namespace UIAbstraction
} // namespace Wexel

Q_DECLARE_METATYPE(Wexel::UIAbstraction::StandardType)
Q_DECLARE_METATYPE(Wexel::UIAbstraction::UIEvent)
Q_DECLARE_METATYPE(Wexel::UIAbstraction::ElementGeometry)
