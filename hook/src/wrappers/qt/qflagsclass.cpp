#include "qflagsclass.h"

#include "constructor.h"
#include "enum.h"
#include "inspector.h"
#include "method.h"
#include "qflagsenums.h"
#include "qtarguments.h"

#include <QtCore/QStringList>

namespace Wexel {
namespace QtWrapper {

namespace {
const Class *intClass()
{
    return Inspector::self()->type(Inspector::Int);
}

// The runner names arguments unchecked: the first must exist, hold data and
// be of the class expected, else nothing is read.
const void *firstArgument(const ObjectList &args, const Class *expected)
{
    if (args.size() < 1 || !args.at(0) || !args.at(0)->data())
        return nullptr;
    if (expected && !args.at(0)->isA(expected))
        return nullptr;
    return args.at(0)->data();
}

QString fullName(const char *scope, const char *enumName)
{
    return QStringLiteral("QFlags<%1::%2>").arg(QLatin1String(scope), QLatin1String(enumName));
}
}

QFlagClass::QFlagClass() : Class("QFlag", true)
{
    setNumConstructors(1);
    setNumMethods(0);
    setNumProperties(0);
    setNumEnums(0);
}

void QFlagClass::deleteObjectData(void *data, const ObjectAttribute &attribute) const
{
    if (attribute.isArray())
        delete[] static_cast<QFlag *>(data);
    else
        delete static_cast<QFlag *>(data);
}

Constructor *QFlagClass::createConstructor(int index) const
{
    return index == 0 ? new Constructor(this, Signature(intArg(QStringLiteral("value"))), 0) : nullptr;
}

bool QFlagClass::canCastTo(const Class *target, bool toPointer) const
{
    return target && target == intClass() && !toPointer;
}

SharedPtr<Object> QFlagClass::castTo(SharedPtr<Object> object, const Class *target, bool toPointer) const
{
    if (!canCastTo(target, toPointer) || !object || !object->data())
        return SharedPtr<Object>();
    return Inspector::self()->createPrimitive(int(*static_cast<const QFlag *>(object->data())));
}

SharedPtr<Object> QFlagClass::construct(int index, const ObjectList &args, const Constructor *) const
{
    const void *value = index == 0 ? firstArgument(args, intClass()) : nullptr;
    if (!value)
        return SharedPtr<Object>();
    // Like the flags classes, the object leaves its value to deleteObjectData.
    return wrap(new QFlag(*static_cast<const int *>(value)), ObjectAttribute::Pointer());
}

QFlagsClassBase::QFlagsClassBase(const char *scope, const char *enumName)
    : Class(fullName(scope, enumName).toLatin1().constData(), true),
      m_scope(QString::fromLatin1(scope)),
      m_enum(QString::fromLatin1(enumName))
{
    setNumConstructors(3);
    setNumMethods(1);
    setNumProperties(0);
    setNumEnums(0);
}

QFlagsClassBase::~QFlagsClassBase() = default;

const Enum *QFlagsClassBase::scopeEnum() const
{
    const Class *scope = Inspector::self()->type(m_scope);
    return scope ? scope->enumerator(m_enum) : nullptr;
}

Constructor *QFlagsClassBase::createConstructor(int index) const
{
    switch (index) {
    case 0:
        return new Constructor(this, Signature(Argument(QStringLiteral("other"), this, ObjectAttribute::Value(), nullptr)), 0);
    case 1:
        // Enum values are ints that carry their enum, as in the bound members.
        return new Constructor(
            this, Signature(Argument(QStringLiteral("flag"), intClass(), ObjectAttribute::Value(), scopeEnum())), 1);
    case 2:
        return new Constructor(this,
                               Signature(Argument(QStringLiteral("value"), Inspector::self()->type(QStringLiteral("QFlag")),
                                                  ObjectAttribute::Value(), nullptr)),
                               2);
    default:
        return nullptr;
    }
}

Method *QFlagsClassBase::createMethod(int index) const
{
    if (index != 0)
        return nullptr;
    return new Method(this, boolArg(), QStringLiteral("testFlag"),
                      Signature(Argument(QStringLiteral("flag"), intClass(), ObjectAttribute::Value(), scopeEnum())),
                      false, 0);
}

bool QFlagsClassBase::canCastTo(const Class *target, bool toPointer) const
{
    return target && target == intClass() && !toPointer;
}

SharedPtr<Object> QFlagsClassBase::castTo(SharedPtr<Object> object, const Class *target, bool toPointer) const
{
    if (!canCastTo(target, toPointer) || !object || !object->data())
        return SharedPtr<Object>();
    return Inspector::self()->createPrimitive(valueOf(object->data()));
}

SharedPtr<Object> QFlagsClassBase::invoke(int index, SharedPtr<Object> self, const ObjectList &args,
                                          const Method *) const
{
    if (index != 0 || !self || !self->data())
        return SharedPtr<Object>();
    const void *flag = firstArgument(args, intClass());
    if (!flag)
        return SharedPtr<Object>();
    const int v = valueOf(self->data());
    const int f = *static_cast<const int *>(flag);
    return Inspector::self()->createPrimitive(f ? (v & f) == f : v == 0);
}

SharedPtr<Object> QFlagsClassBase::construct(int index, const ObjectList &args, const Constructor *) const
{
    int value = 0;
    switch (index) {
    case 0:
        if (const void *other = firstArgument(args, this))
            value = valueOf(other);
        else
            return SharedPtr<Object>();
        break;
    case 1:
        if (const void *flag = firstArgument(args, intClass()))
            value = *static_cast<const int *>(flag);
        else
            return SharedPtr<Object>();
        break;
    case 2:
        if (const void *flag = firstArgument(args, Inspector::self()->type(QStringLiteral("QFlag"))))
            value = int(*static_cast<const QFlag *>(flag));
        else
            return SharedPtr<Object>();
        break;
    default:
        return SharedPtr<Object>();
    }
    // Not owned by its object: deleteObjectData frees it when asked.
    return wrap(newValue(value), ObjectAttribute::Pointer());
}

QString qflagsEnumToString(const Enum *e, int value)
{
    if (!e)
        return QString();
    const QString scope = e->enumClass() ? e->enumClass()->className() : QString();
    const auto text = [&scope](const QString &key) { return QStringLiteral("%1::%2").arg(scope, 0, QLatin1Char(' ')).arg(key, 0, QLatin1Char(' ')); };
    QStringList parts;
    if (value != 0) {
        for (int i = 0; i < e->count(); ++i) {
            const int item = e->value(i);
            if (item != 0 && (value & item) == item)
                parts << text(e->key(i));
        }
    } else {
        bool ok = false;
        const QString key = e->valueToKey(0, &ok);
        parts << (ok ? text(key) : QStringLiteral("0"));
    }
    return parts.join(QStringLiteral(" | "));
}

void initQFlagsClasses()
{
    new QFlagClass;
#define WEXEL_NEW_QFLAGS_CLASS(scope, enumName) new QFlagsClass<scope::enumName>(#scope, #enumName);
    WEXEL_QFLAGS_ENUMS(WEXEL_NEW_QFLAGS_CLASS)
#undef WEXEL_NEW_QFLAGS_CLASS
}

} // namespace QtWrapper
} // namespace Wexel
