#include "multipropertyobjectquery.h"

#include "guiobjectclass.h"
#include "hook.h"
#include "inspector.h"
#include "objectmap.h"

namespace Wexel {

namespace {
QString fromIString(const IString &text)
{
    return QString::fromUtf8(text.utf8());
}

IString toIString(const QString &text)
{
    return IString::fromUtf8(text.toUtf8().constData());
}

// The object a relation property names, symbolic or real.
GUIObjectProxy lookupObject(const QString &text)
{
    if (text.isEmpty())
        return GUIObjectProxy();
    const QString real = ObjectMap::self() ? ObjectMap::self()->realName(text) : text;
    const SharedPtr<Object> object = Inspector::self()->findObject(real);
    if (!object)
        return GUIObjectProxy();
    return GUIObjectProxy(GUIObjectClass::unwrapGUIObject(object));
}

bool collectingStopped()
{
    if (Inspector::self()->isEventRecordingEnabled())
        return true;
    const Hook *hook = Hook::instance();
    return hook && hook->spyGui();
}
}

MultiPropertyObjectQuery::MultiPropertyObjectQuery(const ObjectName &name, bool countOccurrence)
    : m_name(name), m_countOccurrence(countOccurrence)
{
    const QString occurrence = QStringLiteral("occurrence");
    if (countOccurrence && m_name.properties().contains(occurrence))
        m_occurrence = m_name.property(occurrence).stringValue().toInt(nullptr, 10);
    prioritizeProperties();
}

void MultiPropertyObjectQuery::prioritizeProperties()
{
    QList<QString> main;
    QList<QString> tail;
    const PropertyMap &properties = m_name.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QString k = it.key().toLower();
        if (k == QLatin1String("occurrence") || k == QLatin1String("container") || k == QLatin1String("parentobject"))
            continue;
        if (k == QLatin1String("type"))
            main.prepend(it.key());
        else if (k == QLatin1String("aboveobject") || k == QLatin1String("leftobject"))
            tail.append(it.key());
        else
            main.append(it.key());
    }
    m_testOrder = main + tail;
}

bool MultiPropertyObjectQuery::hasProperty(const IString &key) const
{
    return m_name.properties().contains(fromIString(key));
}

IString MultiPropertyObjectQuery::getProperty(const IString &key) const
{
    const PropertyMap &properties = m_name.properties();
    const auto it = properties.constFind(fromIString(key));
    return it == properties.cend() ? IString() : toIString(it.value().stringValue());
}

int MultiPropertyObjectQuery::matchingMode(const IString &key) const
{
    switch (m_name.property(fromIString(key)).matchingMode()) {
    case PropertyValue::Wildcard:
        return 1;
    case PropertyValue::RegularExpression:
        return 2;
    default:
        return 0;
    }
}

void MultiPropertyObjectQuery::resolveRelations()
{
    const PropertyMap &properties = m_name.properties();
    const auto left = properties.constFind(QStringLiteral("leftObject"));
    if (left != properties.cend())
        m_leftRelation = lookupObject(left.value().stringValue());
    const auto above = properties.constFind(QStringLiteral("aboveObject"));
    if (above != properties.cend())
        m_aboveRelation = lookupObject(above.value().stringValue());
    m_relationsResolved = true;
}

bool MultiPropertyObjectQuery::matches(GUIObjectPtr candidate)
{
    if (!m_relationsResolved)
        resolveRelations();
    if (m_occurrence <= 0)
        return false;
    const GUIObjectProxy proxy(candidate);
    const PropertyMap &properties = m_name.properties();
    QList<QString> unmatched;
    for (const QString &key : std::as_const(m_testOrder)) {
        const QString k = key.toLower();
        const PropertyValue value = properties.value(key);
        bool passed = false;
        if (k == QLatin1String("type")) {
            passed = objectMatchesType(candidate, value);
        } else if (k == QLatin1String("leftobject")) {
            passed = proxy.getLeftObject().sameAs(m_leftRelation);
        } else if (k == QLatin1String("aboveobject")) {
            passed = proxy.getAboveObject().sameAs(m_aboveRelation);
        } else {
            QString actual;
            if (testAndGetProperty(proxy, key, actual))
                passed = (actual.isEmpty() && value.stringValue().isEmpty()) || value.matches(actual);
        }
        if (passed)
            continue;
        unmatched.append(k);
        if (!m_bestUnmatched.isEmpty() && unmatched.size() == m_bestUnmatched.size())
            return false;
        if (collectingStopped())
            return false;
        if (k == QLatin1String("type")) {
            unmatched = {k};
            break;
        }
    }
    if (unmatched.isEmpty() && m_countOccurrence) {
        ++m_matchCount;
        if (m_matchCount < m_occurrence)
            unmatched.append(QStringLiteral("occurrence"));
    }
    if (unmatched.isEmpty())
        return true;
    if (m_bestUnmatched.isEmpty() || unmatched.size() < m_bestUnmatched.size())
        m_bestUnmatched = unmatched;
    return false;
}

IString MultiPropertyObjectQuery::asString() const
{
    return toIString(m_name.qualifiedName());
}

std::vector<IString> MultiPropertyObjectQuery::unmatchedProperties() const
{
    std::vector<IString> list;
    for (const QString &key : m_bestUnmatched)
        list.push_back(toIString(key));
    return list;
}

bool MultiPropertyObjectQuery::objectMatchesType(GUIObjectPtr candidate, const PropertyValue &value) const
{
    const char *type = candidate ? candidate->type() : nullptr;
    return value.matches(QString::fromUtf8(type ? type : ""));
}

bool MultiPropertyObjectQuery::objectHasProperty(const GUIObjectProxy &proxy, const QString &key) const
{
    const std::string wanted = key.toUtf8().toStdString();
    for (const PropertyInterface::Property &property : proxy.properties()) {
        if (property.name == wanted)
            return true;
    }
    return false;
}

QString MultiPropertyObjectQuery::propertyValueForObject(const GUIObjectProxy &proxy, const QString &key) const
{
    return fromIString(proxy.property(key.toUtf8().toStdString()));
}

bool MultiPropertyObjectQuery::testAndGetProperty(const GUIObjectProxy &proxy, const QString &key, QString &out) const
{
    if (!objectHasProperty(proxy, key))
        return false;
    out = propertyValueForObject(proxy, key);
    return true;
}

MultiPropertyObjectQuery *MultiPropertyObjectQuery::clone(const ObjectName &name, bool countOccurrence) const
{
    return new MultiPropertyObjectQuery(name, countOccurrence);
}

} // namespace Wexel
