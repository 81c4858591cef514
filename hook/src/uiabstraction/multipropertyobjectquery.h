#pragma once

#include "guiobjectproxy.h"
#include "objectname.h"
#include "objectquery.h"

#include <QList>
#include <QString>

namespace Wexel {

// Tests GUI objects, one after the other, against a multi-property name:
// type first, neighbours last, each property by its own match mode. It can
// count full matches for the name's occurrence, and keeps what the best
// failed candidate did not match.
class MultiPropertyObjectQuery : public ObjectQuery2
{
public:
    MultiPropertyObjectQuery(const ObjectName &name, bool countOccurrence);

    bool hasProperty(const IString &key) const override;
    IString getProperty(const IString &key) const override;
    // 0 exact, 1 wildcard, 2 regular expression; 0 for an absent key.
    int matchingMode(const IString &key) const override;
    bool matches(GUIObjectPtr candidate) override;
    IString asString() const override;
    std::vector<IString> unmatchedProperties() const override;

    virtual bool objectMatchesType(GUIObjectPtr candidate, const PropertyValue &value) const;
    virtual bool objectHasProperty(const GUIObjectProxy &proxy, const QString &key) const;
    virtual QString propertyValueForObject(const GUIObjectProxy &proxy, const QString &key) const;
    virtual bool testAndGetProperty(const GUIObjectProxy &proxy, const QString &key, QString &out) const;
    virtual MultiPropertyObjectQuery *clone(const ObjectName &name, bool countOccurrence) const;

    QList<QString> testOrder() const { return m_testOrder; }
    QList<QString> bestUnmatched() const { return m_bestUnmatched; }

private:
    void prioritizeProperties();
    void resolveRelations();

    ObjectName m_name;
    QList<QString> m_testOrder;
    bool m_countOccurrence;
    int m_occurrence = 1;
    int m_matchCount = 0;
    QList<QString> m_bestUnmatched;
    bool m_relationsResolved = false;
    GUIObjectProxy m_leftRelation;
    GUIObjectProxy m_aboveRelation;
};

} // namespace Wexel
