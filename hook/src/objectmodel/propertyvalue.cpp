#include "propertyvalue.h"

#include "objectmap.h"
#include "objectname.h"

namespace Wexel {

namespace {
const QString Backslash = QStringLiteral("\\");
const QString TwoBackslashes = QStringLiteral("\\\\");

bool isRegexSpecial(QChar c)
{
    return QStringLiteral("$()+.^{|}").contains(c);
}

// A nested name compares as a name; a symbolic one through its map entry.
bool matchesExactly(const PropertyValue &value, const QString &candidate)
{
    const QString expected = value.stringValue();
    if (candidate == expected)
        return true;
    ObjectMap *map = ObjectMap::self();
    if (value.isObject()) {
        // Without a map both sides are taken as the names their texts give.
        if (!map)
            return ObjectName(expected) == ObjectName(candidate);
        return map->objectName(expected) == map->objectName(candidate);
    }
    if (expected.startsWith(QLatin1Char(':'))
        && (candidate.startsWith(QLatin1Char(':')) || isMultiPropertyName(candidate))) {
        // Without a map a symbolic value stands for nothing known.
        if (!map || !map->symbolicNames().contains(expected))
            return false;
        return map->symbolicNames().value(expected) == map->objectName(candidate);
    }
    return false;
}
}

PropertyValue::PropertyValue(const QString &value, Modifiers mode, Type type)
    : m_value(value), m_mode(mode), m_type(type)
{
    if (mode == RegularExpression)
        m_expression.setPattern(value);
    else if (mode == Wildcard)
        m_expression.setPattern(wildcard2regex(value));
}

bool PropertyValue::matches(const QString &candidate) const
{
    switch (m_mode) {
    case Exact:
        return matchesExactly(*this, candidate);
    case RegularExpression:
    case Wildcard:
        return m_expression.isValid() && m_expression.match(candidate).hasMatch();
    }
    return false;
}

QString modifierToString(PropertyValue::Modifiers mode)
{
    switch (mode) {
    case PropertyValue::Exact:
        return QStringLiteral("=");
    case PropertyValue::RegularExpression:
        return QStringLiteral("~=");
    case PropertyValue::Wildcard:
        return QStringLiteral("?=");
    }
    return QString();
}

QString escapeBackslashes(QString text)
{
    text.replace(Backslash, TwoBackslashes);
    text.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return text;
}

QString wildcard2regex(const QString &wildcard)
{
    QString out;
    out.reserve(wildcard.size() * 2);
    const qsizetype n = wildcard.size();
    bool pending = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = wildcard.at(i);
        if (c == QLatin1Char('\\')) {
            if (pending)
                out += TwoBackslashes;
            pending = true;
            if (i == n - 1) {
                out += TwoBackslashes;
                pending = false;
            }
            continue;
        }
        if (c == QLatin1Char('*')) {
            out += pending ? QStringLiteral("\\*") : QStringLiteral(".*");
        } else if (c == QLatin1Char('?')) {
            out += pending ? QStringLiteral("\\?") : QStringLiteral(".");
        } else if (c == QLatin1Char(']')) {
            out += pending ? QStringLiteral("\\]") : QStringLiteral("]");
        } else if (c == QLatin1Char('[') && pending) {
            out += QStringLiteral("\\[");
        } else if (c == QLatin1Char('[')) {
            out += c;
            ++i;
            if (i < n && wildcard.at(i) == QLatin1Char('^'))
                out += wildcard.at(i++);
            if (i < n && wildcard.at(i) == QLatin1Char(']'))
                out += wildcard.at(i++);
            while (i < n && wildcard.at(i) != QLatin1Char(']')) {
                out += wildcard.at(i);
                if (wildcard.at(i) == QLatin1Char('\\') && i + 1 < n)
                    out += wildcard.at(++i);
                ++i;
            }
            if (i < n)
                out += QLatin1Char(']');
        } else if (isRegexSpecial(c)) {
            if (pending)
                out += TwoBackslashes;
            out += Backslash;
            out += c;
        } else {
            if (pending)
                out += TwoBackslashes;
            out += c;
        }
        pending = false;
    }
    return out;
}

} // namespace Wexel
