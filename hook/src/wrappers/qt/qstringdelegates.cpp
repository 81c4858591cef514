#include "qstringdelegates.h"

#include "class.h"
#include "inspector.h"

namespace Wexel {
namespace QtWrapper {

namespace {
QString *stringOf(const SharedPtr<Object> &object)
{
    return object ? static_cast<QString *>(object->data()) : nullptr;
}

const Class *stringClass()
{
    return Inspector::self()->type(Inspector::Char);
}
}

QString QStringConversionDelegate::toString(SharedPtr<Object> object)
{
    const QString *s = stringOf(object);
    return s ? *s : QString();
}

void QStringConversionDelegate::fromString(const QString &value, SharedPtr<Object> object)
{
    if (QString *s = stringOf(object))
        *s = value;
}

bool QStringCastDelegate::canCastTo(const Class *target)
{
    return target && target == stringClass();
}

bool QStringCastDelegate::canCastFrom(const Class *source)
{
    return source && source == stringClass();
}

SharedPtr<Object> QStringCastDelegate::castTo(SharedPtr<Object> object, const Class *target)
{
    if (!canCastTo(target))
        return object;
    const QString *s = stringOf(object);
    return Inspector::self()->createPrimitive(s ? s->toUtf8().constData() : "");
}

SharedPtr<Object> QStringCastDelegate::castFrom(SharedPtr<Object> object, const Class *source)
{
    if (!canCastFrom(source) || !object)
        return object;
    const Class *cls = Inspector::self()->type(QStringLiteral("QString"));
    if (!cls)
        return object;
    auto *copy = new QString(QString::fromUtf8(static_cast<const char *>(object->data())));
    SharedPtr<Object> result = cls->wrap(copy, ObjectAttribute::Value());
    result->setAutoDelete(true);
    return result;
}

bool QStringComparisonDelegate::compare(SharedPtr<Object> a, SharedPtr<Object> b)
{
    const QString *x = stringOf(a);
    const QString *y = stringOf(b);
    const bool xEmpty = !x || x->isEmpty();
    const bool yEmpty = !y || y->isEmpty();
    if (xEmpty || yEmpty)
        return xEmpty && yEmpty;
    return *x == *y;
}

bool QStringComparisonDelegate::sameObjects(SharedPtr<Object> a, SharedPtr<Object> b)
{
    return compare(a, b);
}

} // namespace QtWrapper
} // namespace Wexel
