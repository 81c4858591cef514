#include "qobjectdumpobjecttreedelegate.h"

#include "qmlclassnames.h"
#include "qobjectwrapper.h"

namespace Wexel {
namespace QtWrapper {

QObjectDumpObjectTreeDelegate::QObjectDumpObjectTreeDelegate() : DumpObjectTreeDelegate(QStringLiteral("QObject")) {}

bool QObjectDumpObjectTreeDelegate::simplifiedType(SharedPtr<Object> object, QString *type)
{
    const QObject *q = unwrapQObject<QObject>(object);
    if (!q)
        return false;
    const QByteArray name = q->metaObject()->className();
    const QByteArray clean = cleanQmlClassName(name);
    if (clean == name)
        return false;
    *type = QString::fromUtf8(clean);
    return true;
}

} // namespace QtWrapper
} // namespace Wexel
