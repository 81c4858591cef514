#pragma once

#include "propertyvalue.h"

#include <QMap>
#include <QString>

namespace Wexel {

using PropertyMap = QMap<QString, PropertyValue>;

// The name of an application object: a symbolic name (":Dialog.OK"), a
// multi-property name ({type='QPushButton' text='OK'}) or a dotted path.
// The text and the property form are each made from the other on first use.
class ObjectName
{
public:
    ObjectName();
    explicit ObjectName(const QString &text);
    explicit ObjectName(const PropertyMap &properties);

    bool isEmpty() const;
    const PropertyMap &properties() const;
    const QString &qualifiedName() const;
    QString errorMessage() const;
    bool isValid() const;
    bool isMultiProperty() const;
    PropertyValue property(const QString &key) const;
    void setProperty(const QString &key, const PropertyValue &value);
    void removeProperty(const QString &key);
    // The "occurrence" property: 1 when absent, -1 when not a positive number.
    int occurrenceValue() const;

    bool operator==(const ObjectName &other) const;
    bool operator!=(const ObjectName &other) const { return !(*this == other); }

private:
    enum Form { TextForm = 1, PropertiesForm = 2 };

    mutable QString m_text;
    mutable PropertyMap m_properties;
    mutable unsigned m_forms;
    mutable QString m_errorMessage;
};

bool isMultiPropertyName(const QString &text);
PropertyMap parseNameByProperties(const QString &name, QString *error);
QString qualifiedNameFromProperties(const PropertyMap &properties);
bool qualifiedNamesEqual(const QString &a, const QString &b);
// Same keys, value texts and matching modes; types do not count.
bool samePropertySets(const PropertyMap &a, const PropertyMap &b);

} // namespace Wexel
