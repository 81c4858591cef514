#include "objectname.h"

namespace Wexel {

namespace {
// Nested names deeper than this are refused: every level recurses once here
// and again wherever nested names are printed or compared.
constexpr int MaximumNesting = 100;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QChar latin1(QChar c)
{
    return c.unicode() > 0xff ? QChar(0) : c;
}

class Parser
{
public:
    Parser(const QString &text, unsigned &pos, QString *error) : m_text(text), m_pos(pos), m_error(error) {}

    // Reads one brace-enclosed name starting at pos; on success pos is on
    // its closing brace.
    bool parse(PropertyMap *result, int depth)
    {
        enum State { Start, Between, Key, Value, Quoted } state = Start;
        QString key;
        QString value;
        PropertyValue::Modifiers mode = PropertyValue::Exact;
        const unsigned length = unsigned(m_text.size());
        while (m_pos < length) {
            const QChar c = m_text.at(m_pos);
            switch (state) {
            case Start:
                if (c != QLatin1Char('{'))
                    return unexpected("{");
                if (depth >= MaximumNesting)
                    return fail(QStringLiteral("Object name '%1' is nested too deeply at column %2")
                                    .arg(m_text).arg(m_pos + 1));
                key.clear();
                state = Between;
                ++m_pos;
                break;
            case Between:
                if (c == QLatin1Char('}'))
                    return true;
                if (!isBlank(c)) {
                    key = c;
                    state = Key;
                }
                ++m_pos;
                break;
            case Key:
                if (c == QLatin1Char('=')) {
                    mode = PropertyValue::Exact;
                    state = Value;
                    ++m_pos;
                } else if (c == QLatin1Char('~') || c == QLatin1Char('?')) {
                    if (m_pos + 1 >= length || m_text.at(m_pos + 1) != QLatin1Char('='))
                        return unexpected("=");
                    mode = c == QLatin1Char('~') ? PropertyValue::RegularExpression : PropertyValue::Wildcard;
                    state = Value;
                    m_pos += 2;
                } else {
                    if (!isBlank(c))
                        key += c;
                    ++m_pos;
                }
                break;
            case Value:
                if (isBlank(c)) {
                    ++m_pos;
                } else if (c == QLatin1Char('\'')) {
                    value.clear();
                    state = Quoted;
                    ++m_pos;
                } else if (c == QLatin1Char('{')) {
                    const unsigned start = m_pos;
                    if (!parse(nullptr, depth + 1))
                        return false;
                    if (result)
                        result->insert(key, PropertyValue(m_text.mid(start, m_pos - start + 1), mode,
                                                          PropertyValue::ObjectValue));
                    ++m_pos;
                    state = Between;
                } else {
                    return unexpected("either ' or { or whitespace");
                }
                break;
            case Quoted:
                if (c == QLatin1Char('\'')) {
                    if (result)
                        result->insert(key, PropertyValue(value, mode, PropertyValue::TextValue));
                    state = Between;
                    ++m_pos;
                } else if (c == QLatin1Char('\\')) {
                    if (m_pos + 1 >= length)
                        return fail(QStringLiteral("Object name %1 unexpectedly ends in backslash at column %2")
                                        .arg(m_text).arg(m_pos));
                    value += m_text.at(m_pos + 1);
                    m_pos += 2;
                } else {
                    value += c;
                    ++m_pos;
                }
                break;
            }
        }
        if (m_error && m_error->isEmpty())
            *m_error = QStringLiteral("Object name '%1' ended unexpectedly at column %2").arg(m_text).arg(length);
        return false;
    }

private:
    bool unexpected(const char *expected)
    {
        return fail(QStringLiteral("Parse error while parsing '%1': at column %2: expected %3, got %4\n")
                        .arg(m_text)
                        .arg(m_pos + 1)
                        .arg(QLatin1String(expected))
                        .arg(latin1(m_text.at(m_pos))));
    }
    bool fail(const QString &message)
    {
        if (m_error)
            *m_error = message;
        return false;
    }

    const QString &m_text;
    unsigned &m_pos;
    QString *m_error;
};
}

bool isMultiPropertyName(const QString &text)
{
    return text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'));
}

PropertyMap parseNameByProperties(const QString &name, QString *error)
{
    const QString trimmed = name.trimmed();
    if (!isMultiPropertyName(trimmed)) {
        if (error)
            *error = QStringLiteral("Not a multi-property string: %1").arg(trimmed);
        return PropertyMap();
    }
    unsigned pos = 0;
    PropertyMap properties;
    if (!Parser(trimmed, pos, error).parse(&properties, 0))
        properties.clear();
    const unsigned length = unsigned(trimmed.size());
    if (pos + 1 >= length)
        return properties;
    if (error && error->isEmpty()) {
        *error = QStringLiteral("Error parsing object name %1 (trimmed: %2). Parsed %3 characters, but name still "
                                "has %4 more to parse")
                     .arg(name, trimmed)
                     .arg(pos)
                     .arg(length - pos - 1);
    }
    return PropertyMap();
}

QString qualifiedNameFromProperties(const PropertyMap &properties)
{
    QString text = QStringLiteral("{");
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it != properties.cbegin())
            text += QLatin1Char(' ');
        text += it.key();
        text += modifierToString(it.value().matchingMode());
        if (it.value().isObject())
            text += it.value().stringValue();
        else
            text += QLatin1Char('\'') + escapeBackslashes(it.value().stringValue()) + QLatin1Char('\'');
    }
    text += QLatin1Char('}');
    return text;
}

bool samePropertySets(const PropertyMap &a, const PropertyMap &b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend() || other.value() != it.value())
            return false;
    }
    return true;
}

bool qualifiedNamesEqual(const QString &a, const QString &b)
{
    if (isMultiPropertyName(a) && isMultiPropertyName(b))
        return samePropertySets(parseNameByProperties(a, nullptr), parseNameByProperties(b, nullptr));
    return a == b;
}

ObjectName::ObjectName() : m_forms(TextForm | PropertiesForm) {}

ObjectName::ObjectName(const QString &text) : m_text(text), m_forms(TextForm)
{
    if (text.isEmpty())
        m_errorMessage = QStringLiteral("Empty string is not a valid object name.");
}

ObjectName::ObjectName(const PropertyMap &properties) : m_properties(properties), m_forms(PropertiesForm) {}

bool ObjectName::isEmpty() const
{
    if (m_forms & PropertiesForm)
        return m_properties.isEmpty();
    return m_text.isEmpty();
}

const PropertyMap &ObjectName::properties() const
{
    if (!(m_forms & PropertiesForm)) {
        if (isMultiPropertyName(m_text)) {
            m_properties = parseNameByProperties(m_text, &m_errorMessage);
        } else if (m_text.startsWith(QLatin1Char('{')) || m_text.endsWith(QLatin1Char('}'))) {
            m_errorMessage = QStringLiteral("Hierarchical names must not start with '{' or end in '}': ") + m_text;
        }
        m_forms |= PropertiesForm;
    }
    return m_properties;
}

const QString &ObjectName::qualifiedName() const
{
    if (!(m_forms & TextForm)) {
        m_text = qualifiedNameFromProperties(m_properties);
        m_forms |= TextForm;
    }
    return m_text;
}

QString ObjectName::errorMessage() const
{
    properties();
    return m_errorMessage;
}

bool ObjectName::isValid() const
{
    properties();
    return m_errorMessage.isEmpty();
}

bool ObjectName::isMultiProperty() const
{
    if (!isValid())
        return false;
    if (!m_properties.isEmpty())
        return true;
    return isMultiPropertyName(qualifiedName());
}

PropertyValue ObjectName::property(const QString &key) const
{
    return properties().value(key);
}

void ObjectName::setProperty(const QString &key, const PropertyValue &value)
{
    properties();
    m_properties.insert(key, value);
    m_forms = PropertiesForm;
}

void ObjectName::removeProperty(const QString &key)
{
    properties();
    m_properties.remove(key);
    m_forms = PropertiesForm;
}

int ObjectName::occurrenceValue() const
{
    const QString text = property(QStringLiteral("occurrence")).stringValue();
    if (text.isEmpty())
        return 1;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value > 0 ? value : -1;
}

bool ObjectName::operator==(const ObjectName &other) const
{
    if (qualifiedName() == other.qualifiedName())
        return true;
    return isMultiProperty() && other.isMultiProperty() && samePropertySets(properties(), other.properties());
}

} // namespace Wexel
