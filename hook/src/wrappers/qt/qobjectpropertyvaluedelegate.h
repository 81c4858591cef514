#ifndef WEXEL_QTWRAPPER_QOBJECTPROPERTYVALUEDELEGATE_H
#define WEXEL_QTWRAPPER_QOBJECTPROPERTYVALUEDELEGATE_H

#include "propertyvaluedelegate.h"

namespace Wexel {
namespace QtWrapper {

// The "type" of a QML object is its first class not made by the engine.
class QObjectPropertyValueDelegate : public PropertyValueDelegate
{
public:
    QObjectPropertyValueDelegate() : PropertyValueDelegate("QObject") {}

    void getTypeNames(const NameGenerator *generator, SharedPtr<Object> object, QList<QString> &names) const override;
    bool getPropertyValue(const NameGenerator *generator, const QString &name, SharedPtr<Object> object,
                          bool isObjectProperty, QString &value) const override;
    QList<QString> extraObjectProperties(SharedPtr<Object> object) const override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QOBJECTPROPERTYVALUEDELEGATE_H
