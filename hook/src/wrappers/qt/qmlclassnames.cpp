#include "qmlclassnames.h"

#include "propertyvalue.h"
#include "qcoreprivateheaders.h"

#include <QtCore/QMetaObject>
#include <QtCore/QString>

namespace Wexel {
namespace QtWrapper {

namespace {
// A marker at position 0 is not a suffix.
QByteArray beforeMarker(const QByteArray &name, const char *marker)
{
    const int at = int(name.indexOf(marker, 1));
    return at >= 1 ? name.left(at) : name;
}
}

bool isCustomQmlTypeName(const QByteArray &name)
{
    return name.contains("_QMLTYPE_") || name.contains("_QML_");
}

QByteArray cleanQmlClassName(const QByteArray &name)
{
    QByteArray cleaned;
    if (name.startsWith("QQuick"))
        cleaned = name.mid(6);
    else if (name.startsWith("QDeclarative"))
        cleaned = name.mid(12);
    else
        cleaned = beforeMarker(name, "_QMLTYPE_");
    return beforeMarker(cleaned, "_QML_");
}

QByteArray cleanQmlClassName(const QMetaObject *metaObject)
{
    return metaObject ? cleanQmlClassName(QByteArray(metaObject->className())) : QByteArray();
}

QByteArray firstNonQmlClassName(const QMetaObject *metaObject)
{
    for (const QMetaObject *m = metaObject; m; m = m->superClass()) {
        if (!isCustomQmlTypeName(m->className()))
            return QByteArray(m->className());
    }
    return QByteArray();
}

bool isQmlObject(QObject *object)
{
    return QCorePrivateHeaders::isQmlObject(object);
}

bool qmlMatchesTypeProperty(QObject *object, const PropertyValue &value)
{
    for (const QMetaObject *m = object ? object->metaObject() : nullptr; m; m = m->superClass()) {
        if (value.matches(QString::fromUtf8(cleanQmlClassName(m))))
            return true;
    }
    return false;
}

} // namespace QtWrapper
} // namespace Wexel
