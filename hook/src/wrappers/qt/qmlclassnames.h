#ifndef WEXEL_QMLCLASSNAMES_H
#define WEXEL_QMLCLASSNAMES_H

#include <QtCore/QByteArray>

struct QMetaObject;
class QObject;

namespace Wexel {

class PropertyValue;

namespace QtWrapper {

// Names the QML engine gives to the types it generates ("_QMLTYPE_", "_QML_").
bool isCustomQmlTypeName(const QByteArray &name);
// The short name scripts write: without the Qt Quick or declarative prefix
// and without a generated suffix.
QByteArray cleanQmlClassName(const QByteArray &name);
QByteArray cleanQmlClassName(const QMetaObject *metaObject);
// The first class name of the chain that is not generated; empty when none.
QByteArray firstNonQmlClassName(const QMetaObject *metaObject);
bool isQmlObject(QObject *object);
// Whether a "type" value matches the cleaned name of the object's class or
// of one of its ancestors.
bool qmlMatchesTypeProperty(QObject *object, const PropertyValue &value);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QMLCLASSNAMES_H
