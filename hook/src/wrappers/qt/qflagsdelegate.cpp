#include "qflagsdelegate.h"

#include "class.h"
#include "enum.h"
#include "inspector.h"
#include "qflagsclass.h"
#include "qflagsenums.h"

namespace Wexel {
namespace QtWrapper {

namespace {
QString delegateName(const Enum *e)
{
    const QString scope = e && e->enumClass() ? e->enumClass()->className() : QString();
    return QStringLiteral("QFlags<%1::%2>").arg(scope, e ? e->name() : QString());
}
}

QFlagsCastDelegateBase::QFlagsCastDelegateBase(const Enum *e) : CastDelegate(delegateName(e)), m_enum(e) {}

bool QFlagsCastDelegateBase::canCastTo(const Class *target)
{
    Inspector *inspector = Inspector::self();
    return target && (target == inspector->type(Inspector::Char) || target == inspector->type(Inspector::Int));
}

SharedPtr<Object> QFlagsCastDelegateBase::castTo(SharedPtr<Object> object, const Class *target)
{
    if (!object || !object->data() || !target)
        return SharedPtr<Object>();
    Inspector *inspector = Inspector::self();
    const int v = valueOf(object->data());
    if (target == inspector->type(Inspector::Char))
        return inspector->createPrimitive(qflagsEnumToString(m_enum, v).toUtf8().constData());
    if (target == inspector->type(Inspector::Int))
        return inspector->createPrimitive(v);
    return SharedPtr<Object>();
}

void initQFlagsDelegates()
{
    Inspector *inspector = Inspector::self();
    const auto enumOf = [inspector](const char *scope, const char *name) -> const Enum * {
        const Class *cls = inspector->type(QString::fromLatin1(scope));
        return cls ? cls->enumerator(QString::fromLatin1(name)) : nullptr;
    };
    // A scope the bindings lack gets no delegate rather than a misnamed one.
#define WEXEL_NEW_QFLAGS_DELEGATE(scope, enumName)                                                                \
    if (const Enum *e = enumOf(#scope, #enumName))                                                                 \
        new QFlagsCastDelegate<scope::enumName>(e);
    WEXEL_QFLAGS_ENUMS(WEXEL_NEW_QFLAGS_DELEGATE)
#undef WEXEL_NEW_QFLAGS_DELEGATE
}

} // namespace QtWrapper
} // namespace Wexel
