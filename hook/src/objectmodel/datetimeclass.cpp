#include "datetimeclass.h"

#include "argument.h"
#include "constructor.h"
#include "inspector.h"
#include "intmember.h"
#include "namespace.h"
#include "property.h"

#include <cstdio>

namespace Wexel {

namespace {
const char *const fieldNames[] = {"year", "month", "day", "hour", "minute", "second"};
constexpr int FieldCount = 6;

int *field(DateTime *value, int index)
{
    int *const fields[] = {&value->year, &value->month, &value->day, &value->hour, &value->minute, &value->second};
    return value && index >= 0 && index < FieldCount ? fields[index] : nullptr;
}

DateTime *valueOf(const SharedPtr<Object> &object)
{
    return object ? static_cast<DateTime *>(object->data()) : nullptr;
}

bool isDateOnly(const DateTime &v)
{
    return v.hour == -1 && v.minute == -1 && v.second == -1;
}

bool isMidnight(const DateTime &v)
{
    return v.hour == 0 && v.minute == 0 && v.second == 0;
}
}

DateTime_class::DateTime_class(Namespace *ns) : Class("DateTime", ns, true)
{
    setNumMethods(0);
    setNumConstructors(4);
    setNumProperties(FieldCount);
    setNumEvents(0);
    setNumEnums(0);
}

DateTime_class::~DateTime_class() = default;

void DateTime_class::deleteObjectData(void *data, const ObjectAttribute &) const
{
    delete static_cast<DateTime *>(data);
}

// Only to text; the tolerant check, trying each way of holding, finds it.
bool DateTime_class::canConvertTo(const Class *target, bool fromPointer, bool toPointer, void **) const
{
    return target && target == Inspector::self()->type(Inspector::Char) && toPointer && !fromPointer;
}

SharedPtr<Object> DateTime_class::convertTo(SharedPtr<Object> object, const Class *target, bool) const
{
    const DateTime *value = valueOf(object);
    if (!value || !target || target != Inspector::self()->type(Inspector::Char))
        return SharedPtr<Object>();
    return Inspector::self()->createPrimitive(value->toString().toUtf8().constData());
}

// A date without a time equals the same date at midnight.
bool DateTime_class::compare(SharedPtr<Object> a, SharedPtr<Object> b) const
{
    if (!b || b->type() != this || !a || a->type() != this)
        return Class::compare(a, b);
    const DateTime *x = valueOf(a);
    const DateTime *y = valueOf(b);
    if (x && y && ((isDateOnly(*x) && isMidnight(*y)) || (isMidnight(*x) && isDateOnly(*y))))
        return x->year == y->year && x->month == y->month && x->day == y->day;
    return Class::compare(a, b);
}

Constructor *DateTime_class::createConstructor(int index) const
{
    switch (index) {
    case 0:
        return new Constructor(this, Signature(), 0);
    case 1:
        return new Constructor(this, Signature(intArgument("year"), intArgument("month"), intArgument("day")), 1);
    case 2:
        return new Constructor(this,
                               Signature(intArgument("year"), intArgument("month"), intArgument("day"),
                                         intArgument("hour"), intArgument("minute"), intArgument("second")),
                               2);
    case 3:
        return new Constructor(
            this, Signature(Argument(QStringLiteral("date"), this, ObjectAttribute::Value(), nullptr)), 3);
    default:
        return nullptr;
    }
}

Property *DateTime_class::createProperty(int index) const
{
    return index >= 0 && index < FieldCount ? createIntProperty(this, fieldNames[index], index) : nullptr;
}

bool DateTime_class::setProperty(int index, SharedPtr<Object> object, SharedPtr<Object> value,
                                 const Property *) const
{
    int *target = field(valueOf(object), index);
    if (!target || !value)
        return false;
    *target = value->toInteger();
    return true;
}

SharedPtr<Object> DateTime_class::getProperty(int index, SharedPtr<Object> object, const Property *) const
{
    const int *source = field(valueOf(object), index);
    return source ? Inspector::self()->createPrimitive(*source) : SharedPtr<Object>();
}

SharedPtr<Object> DateTime_class::construct(int index, const ObjectList &args, const Constructor *) const
{
    if (index < 0 || index > 3) {
        std::fprintf(stderr, "Unknown DateTime constructor called:%d\n", index);
        return SharedPtr<Object>();
    }
    const int wanted = index == 1 ? 3 : index == 2 ? 6 : index == 3 ? 1 : 0;
    if (args.size() != wanted)
        return SharedPtr<Object>();
    for (int k = 0; k < wanted; ++k) {
        if (!args.at(k))
            return SharedPtr<Object>();
    }
    const auto number = [&args](int k) { return args.at(k)->toInteger(); };
    switch (index) {
    case 1:
        return wrapDateTime(DateTime(number(0), number(1), number(2)));
    case 2:
        return wrapDateTime(DateTime(number(0), number(1), number(2), number(3), number(4), number(5)));
    case 3: {
        const DateTime *source = args.at(0)->isA(this) ? valueOf(args.at(0)) : nullptr;
        return source ? wrapDateTime(*source) : SharedPtr<Object>();
    }
    default:
        return wrapDateTime(DateTime());
    }
}

const Class *objectModelDateTimeClass()
{
    Namespace *ns = Inspector::self()->nameSpace(QStringLiteral("UiTypes"));
    return ns ? ns->getClass(QStringLiteral("DateTime")) : nullptr;
}

SharedPtr<Object> wrapDateTime(const DateTime &value)
{
    const Class *cls = objectModelDateTimeClass();
    if (!cls)
        return SharedPtr<Object>();
    SharedPtr<Object> object = cls->wrap(new DateTime(value), ObjectAttribute::Value());
    object->setAutoDelete(true);
    return object;
}

} // namespace Wexel
