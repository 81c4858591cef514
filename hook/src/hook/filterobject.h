#pragma once

#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <vector>

namespace Wexel {

// The snapshot rules for the objects of one class ("*" for every class).
// A question this filter's text said nothing about goes on to its base
// filter: the nearest superclass's filter, then the set's default one.
class FilterObject
{
public:
    enum ExcludeType : qint32 { NotSpecified = 0, Excluded = 1, Included = 2 };

    struct PropertyInfo
    {
        enum Type : qint32 { ConcreteProperty = 0, IdentifyingProperty = 1 };
        Type type = ConcreteProperty;
        ExcludeType exclude = NotSpecified;
        bool isIncluded() const { return exclude == Included; }
    };

    FilterObject(const QString &className, ExcludeType exclude);
    FilterObject(const FilterObject &) = delete;
    FilterObject &operator=(const FilterObject &) = delete;

    QString className() const { return m_className; }
    ExcludeType objectRule() const { return m_objectRule; }

    void setChildNodesExcluded(ExcludeType value) { m_childNodes = value; }
    void setScreenshotExcluded(ExcludeType value) { m_screenshot = value; }
    void setScreenshotIfRootExcluded(ExcludeType value) { m_screenshotIfRoot = value; }
    void setTransparentNodesExcluded(ExcludeType value) { m_transparentNodes = value; }
    void setRealNameExcluded(ExcludeType value) { m_realName = value; }
    void setSymbolicNameExcluded(ExcludeType value) { m_symbolicName = value; }
    bool isChildNodesExcluded() const { return decide(&FilterObject::m_childNodes); }
    bool isScreenshotExcluded() const { return decide(&FilterObject::m_screenshot); }
    bool isScreenshotIfRootExcluded() const { return decide(&FilterObject::m_screenshotIfRoot); }
    bool areTransparentNodesExcluded() const { return decide(&FilterObject::m_transparentNodes); }
    bool isRealNameExcluded() const { return decide(&FilterObject::m_realName); }
    bool isSymbolicNameExcluded() const { return decide(&FilterObject::m_symbolicName); }
    bool isObjectExcluded() const { return m_objectRule == Excluded; }

    bool isAssembled() const { return m_assembled; }
    FilterObject *baseFilter() const { return m_base; }
    // Fixes the base chain; this filter itself as base means none.
    void setBaseFilter(FilterObject *base);
    bool isMatchedClass(const QString &className) const;

    void addProperty(PropertyInfo::Type type, const QString &name, ExcludeType exclude);
    // Whether the property is recorded, and as what in info (may be null).
    // The outcome is kept as an exact rule for the next question.
    bool isMatchedProperty(const QString &name, PropertyInfo *info);
    // Lays another filter for the same class over this one.
    void mergeWith(const FilterObject *other);

private:
    struct WildcardRule
    {
        QString text;
        QRegularExpression expression;
        PropertyInfo info;
    };

    bool decide(ExcludeType FilterObject::*rule) const;

    QString m_className;
    QMap<QString, PropertyInfo> m_exact;
    std::vector<WildcardRule> m_wildcards;
    ExcludeType m_allProperties = NotSpecified;
    ExcludeType m_childNodes = NotSpecified;
    ExcludeType m_screenshot = NotSpecified;
    ExcludeType m_screenshotIfRoot = NotSpecified;
    ExcludeType m_transparentNodes = NotSpecified;
    ExcludeType m_realName = NotSpecified;
    ExcludeType m_symbolicName = NotSpecified;
    ExcludeType m_objectRule;
    bool m_assembled = false;
    FilterObject *m_base = nullptr;
};

} // namespace Wexel
