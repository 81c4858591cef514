#include "recordstream.h"

#include "class.h"
#include "inspector.h"
#include "namespace.h"

#include <QDataStream>

namespace Wexel {
namespace RecordStream {

bool more(const QDataStream &stream)
{
    return stream.status() == QDataStream::Ok && !stream.atEnd();
}

const Class *classIn(int namespaceId, const QString &name)
{
    const Namespace *ns = Inspector::self()->nameSpace(namespaceId);
    return ns ? ns->getClass(name) : nullptr;
}

int namespaceIdOf(const Class *cls)
{
    const Namespace *ns = cls ? cls->nameSpace() : nullptr;
    return ns ? ns->id() : 0;
}

QString classNameOf(const Class *cls)
{
    return cls ? cls->className() : QString();
}

void writeFlag(QDataStream &stream, bool on)
{
    stream << qint32(on ? 1 : 0);
}

bool readFlag(QDataStream &stream)
{
    qint32 value = 0;
    stream >> value;
    return value != 0;
}

} // namespace RecordStream
} // namespace Wexel
