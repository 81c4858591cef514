#ifndef WEXEL_QCOREPRIVATEHEADERS_H
#define WEXEL_QCOREPRIVATEHEADERS_H

class QLatin1String;
class QObject;

// What the hook reads of Qt Core's private object data.
namespace QCorePrivateHeaders {

// Whether the QML engine knows the object: its declarative data is set and
// the object is not deleting its children (the two share one field).
bool isQmlObject(QObject *object);
// objectName().startsWith(prefix) without copying the name.
bool objectNameStartsWith(const QObject *object, const QLatin1String &prefix);

} // namespace QCorePrivateHeaders

#endif // WEXEL_QCOREPRIVATEHEADERS_H
