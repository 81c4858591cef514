#include "itemnamematcher.h"

#include "environment.h"
#include "matchtext.h"
#include "propertyvalue.h"

namespace Wexel {
namespace QtWrapper {

namespace {
// Without these the wildcard form of a name matches its own text only.
bool hasPatternCharacters(const QString &name)
{
    for (const QChar c : name) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char('\\'))
            return true;
    }
    return false;
}
}

ItemNameMatcher::ItemNameMatcher(const QString &name) : m_name(name)
{
    m_name.replace(QLatin1String("\\_"), QLatin1String("_"));
    m_plain = !hasPatternCharacters(m_name);
    if (!m_plain) {
        m_expression.setPattern(QRegularExpression::anchoredPattern(wildcard2regex(m_name)));
        m_expression.optimize();
    }
}

bool ItemNameMatcher::matches(const QString &text, QObject *context) const
{
    if (m_name == text)
        return true;
    if (matchesTranslated(text, context))
        return true;
    return !m_plain && m_expression.isValid() && m_expression.match(text).hasMatch();
}

bool ItemNameMatcher::matchesTranslated(const QString &text, QObject *context) const
{
    return translationAware() && textMatchesWithTranslation(m_name, text, context);
}

bool ItemNameMatcher::translationAware()
{
    static const bool on = Environment::getVariable("WEXEL_TRANSLATION_AWARE_LOOKUP") == "1";
    return on;
}

} // namespace QtWrapper
} // namespace Wexel
