#include "qtarguments.h"

#include "inspector.h"
#include "objectattribute.h"

namespace Wexel {

namespace {
Argument primitive(const QString &name, int id)
{
    return Argument(name, Inspector::self()->type(id), ObjectAttribute::Value(), nullptr);
}

// Looked up once: the classes never change while the hook runs.
const Class *stringClass()
{
    static const Class *const cls = Inspector::self()->type(Inspector::Char);
    return cls;
}
const Class *qcharClass()
{
    static const Class *const cls = Inspector::self()->type(QStringLiteral("QChar"));
    return cls;
}
const Class *qstringClass()
{
    static const Class *const cls = Inspector::self()->type(QStringLiteral("QString"));
    return cls;
}
}

Argument shortArg(const QString &name) { return primitive(name, Inspector::Short); }
Argument intArg(const QString &name) { return primitive(name, Inspector::Int); }
Argument longArg(const QString &name) { return primitive(name, Inspector::Long); }
Argument int64Arg(const QString &name) { return primitive(name, Inspector::Int64); }
Argument boolArg(const QString &name) { return primitive(name, Inspector::Bool); }
Argument doubleArg(const QString &name) { return primitive(name, Inspector::Double); }
Argument voidArg() { return primitive(QString(), Inspector::Void); }

namespace QtWrapper {

Argument charArg(const QString &name, unsigned flags)
{
    return Argument(name, stringClass(), ObjectAttribute(flags, 0), nullptr);
}

Argument qcharArg(const QString &name, unsigned flags)
{
    return Argument(name, qcharClass(), ObjectAttribute(flags, 0), nullptr);
}

Argument qstringArg(const QString &name, unsigned flags)
{
    return Argument(name, qstringClass(), ObjectAttribute(flags, 0), nullptr);
}

Argument qstringConstRefArg(const QString &name)
{
    return qstringArg(name, ObjectAttribute::Const | ObjectAttribute::Reference);
}

Argument classArg(const char *className, const QString &name, unsigned flags)
{
    return Argument(name, Inspector::self()->type(QString::fromLatin1(className)), ObjectAttribute(flags, 0), nullptr);
}

} // namespace QtWrapper
} // namespace Wexel
