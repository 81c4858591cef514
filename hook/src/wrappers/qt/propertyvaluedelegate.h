#ifndef WEXEL_QTWRAPPER_PROPERTYVALUEDELEGATE_H
#define WEXEL_QTWRAPPER_PROPERTYVALUEDELEGATE_H

#include "genericdelegatefactory.h"
#include "object.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Wexel {

class NameGenerator;

namespace QtWrapper {

// Property values and type names for real names that an object's
// meta-object does not give, for one class and its subclasses. Registers
// itself for the class as soon as it is made.
class PropertyValueDelegate
{
public:
    explicit PropertyValueDelegate(const char *className);
    virtual ~PropertyValueDelegate();
    PropertyValueDelegate(const PropertyValueDelegate &) = delete;
    PropertyValueDelegate &operator=(const PropertyValueDelegate &) = delete;

    virtual void getTypeNames(const NameGenerator *generator, SharedPtr<Object> object,
                              QList<QString> &names) const = 0;
    // True when the delegate supplies the property; the value is written then only.
    virtual bool getPropertyValue(const NameGenerator *generator, const QString &name, SharedPtr<Object> object,
                                  bool isObjectProperty, QString &value) const = 0;
    virtual QList<QString> extraObjectProperties(SharedPtr<Object> object) const = 0;
};

void registerPropertyValueDelegate(PropertyValueDelegate *delegate, const char *className);
GenericDelegateFactory<PropertyValueDelegate> *propertyValueDelegateFactory();
// The delegate of the class or of its nearest ancestor that has one.
const PropertyValueDelegate *propertyValueDelegate(const Class *cls);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_PROPERTYVALUEDELEGATE_H
