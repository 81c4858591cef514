#include "qobjectpropertyvaluedelegate.h"

#include "qmlclassnames.h"
#include "qobjectwrapper.h"

namespace Wexel {
namespace QtWrapper {

void QObjectPropertyValueDelegate::getTypeNames(const NameGenerator *, SharedPtr<Object>, QList<QString> &) const
{
}

bool QObjectPropertyValueDelegate::getPropertyValue(const NameGenerator *, const QString &name,
                                                    SharedPtr<Object> object, bool isObjectProperty,
                                                    QString &value) const
{
    if (isObjectProperty || name != QLatin1String("type"))
        return false;
    QObject *qobject = retrieveQObject(object);
    if (!qobject || !isQmlObject(qobject))
        return false;
    value = QString::fromLatin1(firstNonQmlClassName(qobject->metaObject()));
    return true;
}

QList<QString> QObjectPropertyValueDelegate::extraObjectProperties(SharedPtr<Object>) const
{
    return QList<QString>();
}

} // namespace QtWrapper
} // namespace Wexel
