#include "filterobject.h"

namespace Wexel {

FilterObject::FilterObject(const QString &className, ExcludeType exclude)
    : m_className(className), m_objectRule(exclude)
{
}

bool FilterObject::decide(ExcludeType FilterObject::*rule) const
{
    for (const FilterObject *f = this; f; f = f->m_base) {
        if (f->*rule != NotSpecified)
            return f->*rule == Excluded;
    }
    return false;
}

void FilterObject::setBaseFilter(FilterObject *base)
{
    m_assembled = true;
    m_base = base == this ? nullptr : base;
}

bool FilterObject::isMatchedClass(const QString &className) const
{
    if (m_className == QLatin1String("*"))
        return m_objectRule != Excluded;
    return m_className == className;
}

void FilterObject::addProperty(PropertyInfo::Type type, const QString &name, ExcludeType exclude)
{
    if (name.isEmpty())
        return;
    if (name == QLatin1String("*")) {
        m_allProperties = exclude;
        return;
    }
    const PropertyInfo info{type, exclude};
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) {
        m_exact.insert(name, info);
        return;
    }
    for (WildcardRule &rule : m_wildcards) {
        if (rule.text == name) {
            rule.info = info;
            return;
        }
    }
    m_wildcards.push_back(
        {name, QRegularExpression(QRegularExpression::wildcardToRegularExpression(name)), info});
}

bool FilterObject::isMatchedProperty(const QString &name, PropertyInfo *info)
{
    if (m_objectRule == Excluded)
        return false;
    const auto exact = m_exact.constFind(name);
    if (exact != m_exact.cend()) {
        if (info)
            *info = *exact;
        return exact->isIncluded();
    }
    PropertyInfo local;
    PropertyInfo *out = info ? info : &local;
    *out = PropertyInfo{PropertyInfo::ConcreteProperty, Excluded};
    bool answer = false;
    PropertyInfo kept{PropertyInfo::ConcreteProperty, Excluded};
    bool decided = false;
    for (const WildcardRule &rule : m_wildcards) {
        if (rule.expression.match(name).hasMatch()) {
            answer = rule.info.isIncluded();
            kept.exclude = answer ? Included : Excluded;
            decided = true;
            break;
        }
    }
    if (!decided && m_allProperties != NotSpecified) {
        answer = m_allProperties == Included;
        kept.exclude = m_allProperties;
        decided = true;
    }
    if (!decided && m_base) {
        answer = m_base->isMatchedProperty(name, out);
        kept.type = out->type;
        kept.exclude = answer ? Included : Excluded;
    }
    m_exact.insert(name, kept);
    return answer;
}

void FilterObject::mergeWith(const FilterObject *other)
{
    if (!other)
        return;
    m_objectRule = other->m_objectRule;
    for (auto it = other->m_exact.cbegin(); it != other->m_exact.cend(); ++it)
        addProperty(it->type, it.key(), it->exclude);
    for (const WildcardRule &rule : other->m_wildcards)
        addProperty(rule.info.type, rule.text, rule.info.exclude);
    const auto over = [other, this](ExcludeType FilterObject::*rule) {
        if (other->*rule != NotSpecified)
            this->*rule = other->*rule;
    };
    over(&FilterObject::m_allProperties);
    over(&FilterObject::m_childNodes);
    over(&FilterObject::m_screenshot);
    over(&FilterObject::m_screenshotIfRoot);
    over(&FilterObject::m_transparentNodes);
    over(&FilterObject::m_symbolicName);
    over(&FilterObject::m_realName);
}

} // namespace Wexel
