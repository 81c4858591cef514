#pragma once

#include <QRegularExpression>
#include <QString>

namespace Wexel {

// One property of a multi-property object name: the expected text (or a
// nested name) and how a candidate is compared with it.
class PropertyValue
{
public:
    enum Modifiers { Exact = 0, RegularExpression = 1, Wildcard = 2 };
    enum Type { TextValue = 0, ObjectValue = 1 };

    PropertyValue() = default;
    PropertyValue(const QString &value, Modifiers mode, Type type);

    QString stringValue() const { return m_value; }
    Modifiers matchingMode() const { return m_mode; }
    bool isObject() const { return m_type == ObjectValue; }

    bool operator==(const PropertyValue &other) const
    {
        return m_value == other.m_value && m_mode == other.m_mode;
    }
    bool operator!=(const PropertyValue &other) const { return !(*this == other); }

    bool matches(const QString &candidate) const;

private:
    QRegularExpression m_expression;
    QString m_value;
    Modifiers m_mode = Exact;
    Type m_type = TextValue;
};

QString modifierToString(PropertyValue::Modifiers mode);
QString escapeBackslashes(QString text);
QString wildcard2regex(const QString &wildcard);

} // namespace Wexel
