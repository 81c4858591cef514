// Reads arbitrary bytes as each record the runner can send back: members,
// enums, namespaces, objects and recorded events. The first byte picks the
// reader. Nothing may crash, leak, recurse without bound or allocate by a
// count it read; each record read is written out again.
#include "argument.h"
#include "constructor.h"
#include "enum.h"
#include "event.h"
#include "eventdata.h"
#include "eventdataarg.h"
#include "inspector.h"
#include "method.h"
#include "namespace.h"
#include "property.h"
#include "signature.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace Wexel;

namespace {

void readAndWrite(Serializable &record, const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(3);
    record.readObject(in);
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(3);
    record.writeObject(stream);
}

// Namespaces live for the process, as the registry keeps them: one is
// read into again and again.
Namespace *reusedNamespace()
{
    static Namespace *ns = new Namespace;
    return ns;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    Inspector *inspector = Inspector::self();
    switch (data[0] % 11) {
    case 0: {
        Argument a;
        readAndWrite(a, bytes);
        a.parameterText();
        break;
    }
    case 1: {
        Signature s(Argument(QStringLiteral("kept"), inspector->type(Inspector::Int), 0, 0));
        readAndWrite(s, bytes);
        s.toString();
        break;
    }
    case 2: {
        Method m(inspector->globalClass(), Argument(), QString(), Signature(), false, 0);
        readAndWrite(m, bytes);
        m.toString();
        break;
    }
    case 3: {
        Constructor c(inspector->globalClass());
        readAndWrite(c, bytes);
        break;
    }
    case 4: {
        Property p(nullptr, Argument(), QString(), 0, 0);
        readAndWrite(p, bytes);
        p.toString();
        break;
    }
    case 5: {
        Enum e(inspector->globalClass());
        readAndWrite(e, bytes);
        readAndWrite(e, bytes);
        e.detectIsMask();
        e.key(e.count() - 1);
        break;
    }
    case 6: {
        Event e(nullptr, QString(), Signature(), false, 0);
        readAndWrite(e, bytes);
        break;
    }
    case 7: {
        Namespace *ns = reusedNamespace();
        readAndWrite(*ns, bytes);
        ns->fullyQualifiedName();
        break;
    }
    case 8: {
        SharedPtr<Object> object = inspector->createPrimitive(0);
        readAndWrite(*object, bytes);
        break;
    }
    case 9: {
        EventData record;
        readAndWrite(record, bytes);
        record.toDebugString();
        break;
    }
    default: {
        EventDataArg arg;
        readAndWrite(arg, bytes);
        break;
    }
    }
    return 0;
}
